#!/usr/bin/env bash
# Runs a test program on its own Xvfb screen of 1920 x 1080 with openbox as window manager, for
# the tests of what the window manager sees. Usage: with_window_manager.sh PROGRAM [ARGS...]
set -euo pipefail
runtime_dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-wm-test.XXXXXX")
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR="$runtime_dir" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24 -nolisten tcp" bash -c '
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    "$@"
    status=$?
    kill "$wm" 2>/dev/null
    exit $status' run "$@"
