#!/usr/bin/env bash
# Offline demo: builds quorvane, starts the local fake web with the demo scenario and runs the
# program through it, so every platform answers from canned pages and nothing reaches the
# internet. Without a display (or with --screenshots) it takes the screenshots under Xvfb
# instead of opening the window, into the build folder, or into docs/screenshots with
# --screenshots --update-docs. QUORVANE_DEMO_BUILD_DIR names another build folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${QUORVANE_DEMO_BUILD_DIR:-$root/build/release}"

mode=window
case "${1:-} ${2:-}" in
    "--screenshots ") mode=screenshots ;;
    "--screenshots --update-docs") mode=screenshots; export QUORVANE_UPDATE_DOCS=1 ;;
    " ") [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || mode=screenshots ;;
    *) echo "usage: scripts/demo.sh [--screenshots [--update-docs]]" >&2; exit 2 ;;
esac

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_APP=ON >/dev/null
targets=(quorvane)
[ "$mode" = screenshots ] && targets+=(quorvane-screenshots)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

state=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-demo.XXXXXX")
fakeweb_pid=""
stop_fakeweb() {
    if [ -n "$fakeweb_pid" ]; then
        kill "$fakeweb_pid" 2>/dev/null || true
        wait "$fakeweb_pid" 2>/dev/null || true
    fi
    rm -rf "$state"
}
trap stop_fakeweb EXIT
trap 'exit 130' INT TERM

python3 "$root/tests/fakeweb/fakeweb.py" "$root/tests/fakeweb/demo-scenario.json" \
    --state-dir "$state" >"$state/fakeweb.log" 2>&1 &
fakeweb_pid=$!
for _ in $(seq 100); do
    [ -s "$state/port" ] && break
    kill -0 "$fakeweb_pid" 2>/dev/null || { cat "$state/fakeweb.log" >&2; exit 1; }
    sleep 0.1
done
[ -s "$state/port" ] || { echo "the fake web did not start" >&2; exit 1; }

# The program reaches the platforms only through the fake web's proxy and trusts its CA.
proxy="http://127.0.0.1:$(cat "$state/port")"
export https_proxy="$proxy" HTTPS_PROXY="$proxy" no_proxy="" NO_PROXY="" QUORVANE_DEMO=1
export QUORVANE_CA_BUNDLE="$state/ca.pem"

if [ "$mode" = screenshots ]; then
    "$root/scripts/screenshots.sh" "$build"
else
    "$build/src/app/quorvane"
fi
