#!/usr/bin/env bash
# The run command: installs what is missing, builds, makes a small demo
# SQLite database when there is none and opens it in Vorn.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target vorn

demo=build/demo/vorn-demo.db
python3 scripts/make-demo-db.py "$demo"
exec build/vorn "$demo"
