#!/usr/bin/env bash
# The run command: installs what is missing, builds, makes a small demo
# SQLite database when there is none and opens it in Vorn.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/step.sh

step "installing the packages Vorn needs"
scripts/install-deps.sh
step "configuring the build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
step "building vorn"
cmake --build build --target vorn

demo=$PWD/build/demo/vorn-demo.db
step "making the demo database $demo"
python3 scripts/make-demo-db.py "$demo"
echo "Opening the demo database $demo"
exec build/vorn "$demo"
