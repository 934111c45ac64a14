#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three times over:
# a normal build, an address+undefined sanitizer build, and a thread sanitizer build of the
# engine's concurrency tests (Qt's libraries are not instrumented, so the desktop program is
# left out of that one); then runs each fuzz target for 20 seconds.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

# configure_and_test DIR "CTEST ARGS" "BUILD TARGET" CMAKE-OPTIONS...
configure_and_test() {
    local dir=$1 ctest_args=$2 target=$3
    shift 3
    echo "=== $dir: configure and build"
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs" --target "$target"
    echo "=== $dir: tests"
    # shellcheck disable=SC2086
    ctest --test-dir "$dir" -j "$jobs" --timeout 300 $ctest_args
}

configure_and_test build/release "" all -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_BENCH=ON
configure_and_test build/asan "" all -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=address,undefined
configure_and_test build/tsan "-L concurrency" concurrency_tests -DCMAKE_BUILD_TYPE=Debug \
    -DQUORVANE_SANITIZE=thread -DQUORVANE_BUILD_APP=OFF
echo "=== all test builds passed"
# Each fuzz target briefly, to prove that they build and run; `make fuzz` runs them longer.
FUZZ_SECONDS=20 scripts/fuzz.sh
