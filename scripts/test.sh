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

# hardened BINARY: the protections of Debian's hardening flags are in the binary.
hardened() {
    local elf
    elf=$(readelf -hldW --dyn-syms "$1")
    grep -q 'DYN (Position-Independent' <<<"$elf" && grep -q GNU_RELRO <<<"$elf" &&
        grep -q BIND_NOW <<<"$elf" && grep -q __stack_chk_fail <<<"$elf" &&
        grep -qE '__[a-z]+_chk\b' <<<"$elf"
}

# package_test DIR: packages the build in DIR, unpacks the .deb into a temporary root and
# starts both programs from there, without the source tree.
package_test() {
    echo "=== $1: package, unpack and start"
    local deb root
    deb=$(JOBS=$jobs scripts/package.sh "$1")
    root=$(mktemp -d)
    dpkg -x "$deb" "$root"
    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    grep -q libqt6widgets6 <<<"$depends"
    # libcurl and SQLite are opened when first needed, not linked: listed by hand, never NEEDED.
    grep -q 'libcurl4 (>= ' <<<"$depends" && grep -q 'libsqlite3-0 (>= ' <<<"$depends"
    # Qt's own buttons and dialogs in French.
    dpkg-deb -f "$deb" Recommends | grep -q qt6-translations-l10n
    desktop-file-validate "$root/usr/share/applications/quorvane.desktop"
    local man_warnings
    man_warnings=$(zcat "$root/usr/share/man/man1/quorvane-cli.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$man_warnings" ] || { echo "$man_warnings" >&2; return 1; }
    for program in quorvane quorvane-cli; do
        hardened "$root/usr/bin/$program" || { echo "$program: not hardened" >&2; return 1; }
        if readelf -d "$root/usr/bin/$program" | grep -qE 'NEEDED.*(libcurl|libsqlite3)'; then
            echo "$program: links libcurl or SQLite, which slows every start" >&2
            return 1
        fi
    done
    (
        cd "$root"
        export XDG_RUNTIME_DIR=$root QUORVANE_EXIT_WHEN_SHOWN=1
        usr/bin/quorvane-cli --help >/dev/null
        usr/bin/quorvane
        # Without its installed configuration it must stop: it did read that one.
        mv usr/share/quorvane/config.json usr/share/quorvane/config.away
        if usr/bin/quorvane 2>/dev/null; then
            echo "quorvane started without its configuration" >&2
            exit 1
        fi
    )
    rm -rf "$root"
}

configure_and_test build/release "" all -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_BENCH=ON
package_test build/release
configure_and_test build/asan "" all -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=address,undefined
configure_and_test build/tsan "-L concurrency" concurrency_tests -DCMAKE_BUILD_TYPE=Debug \
    -DQUORVANE_SANITIZE=thread -DQUORVANE_BUILD_APP=OFF
# Each fuzz target briefly, to prove that they build and run; `make fuzz` runs them longer.
FUZZ_SECONDS=20 scripts/fuzz.sh
echo "=== all test builds passed"
