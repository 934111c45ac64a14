#!/usr/bin/env bash
# Takes the screenshots with the capture program, on an Xvfb screen of 1400 x 900, into
# <build>/screenshots, or into docs/screenshots with --update-docs (or QUORVANE_UPDATE_DOCS=1):
# a plain run leaves the work tree as it was. It needs the demo environment (the fake web's
# proxy and CA), so when started on its own it goes through scripts/demo.sh, which builds
# everything, starts the fake web and calls back here.
# Usage: screenshots.sh [--update-docs] [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "${1:-}" = --update-docs ]; then
    export QUORVANE_UPDATE_DOCS=1
    shift
fi
if [ -z "${QUORVANE_DEMO:-}" ]; then
    exec "$root/scripts/demo.sh" --screenshots
fi
build=${1:-$root/build/release}
if [ -n "${QUORVANE_UPDATE_DOCS:-}" ]; then
    out="$root/docs/screenshots"
else
    out="$build/screenshots"
fi
mkdir -p "$out"
unset WAYLAND_DISPLAY
runtime_dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-screenshots.XXXXXX")
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR="$runtime_dir"
# A window manager draws the title bars, so the window titles show in the pictures.
xvfb-run --auto-servernum --server-args="-screen 0 1400x900x24 -nolisten tcp" bash -c '
    wm=""
    if command -v openbox >/dev/null; then
        openbox --sm-disable >/dev/null 2>&1 & wm=$!
        sleep 1
    fi
    QT_QPA_PLATFORM=xcb "$1" "$2"
    status=$?
    [ -n "$wm" ] && kill "$wm"
    exit $status' capture "$build/tools/screenshots/quorvane-screenshots" "$out"
echo "Screenshots saved in $out"
