#!/usr/bin/env bash
# The test command: installs what is missing, builds, builds again with
# AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer in a build
# folder of their own, starts the test servers and the Secret Service, runs the
# fuzz targets and every test of both builds, stops everything and exits with
# the tests' status.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/step.sh

step "installing the packages Vorn needs"
scripts/install-deps.sh
step "checking include directions"
scripts/check-includes.sh
step "checking the code layout"
scripts/check-format.sh
build=${VORN_BUILD_DIR:-build}
step "configuring the build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
step "building"
cmake --build "$build"
step "building with the sanitizers"
sanitize_build=${VORN_SANITIZE_BUILD_DIR:-build-sanitize}
cmake -S . -B "$sanitize_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=ON >/dev/null
cmake --build "$sanitize_build"

step "starting the test servers"
servers=$(mktemp -d /tmp/vorn-servers.XXXXXX)
chmod 0755 "$servers"
trap 'scripts/test-servers.sh stop "$servers"; rm -rf "$servers"' EXIT
if ! scripts/test-servers.sh start "$servers"; then
  echo "The test servers did not start." >&2
  [[ ${CI:-} == true ]] && exit 1
fi
[[ -f $servers/env.sh ]] && source "$servers/env.sh"

status=0
scripts/fuzz.sh || { status=1; echo "test.sh: the fuzzing failed" >&2; }
scripts/with-keyring.sh ctest --test-dir "$build" --output-on-failure -j "$(nproc)" \
  || { status=$?; echo "test.sh: the tests failed" >&2; }

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/tests/support/leak-suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scripts/with-keyring.sh ctest --test-dir "$sanitize_build" --output-on-failure -j "$(nproc)" \
  || { status=$?; echo "test.sh: the tests under the sanitizers failed" >&2; }
exit $status
