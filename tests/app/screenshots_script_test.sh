#!/usr/bin/env bash
# scripts/screenshots.sh with a stand-in capture program: a plain run writes into the build
# folder and leaves docs/ alone; --update-docs writes into docs/screenshots.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-screenshots-test.XXXXXX")
picture="screenshots-script-test-$$.png"
trap 'rm -rf "$build"; rm -f "$root/docs/screenshots/$picture"' EXIT
mkdir -p "$build/tools/screenshots"
printf '#!/bin/sh\ntouch "$1/%s"\n' "$picture" >"$build/tools/screenshots/quorvane-screenshots"
chmod +x "$build/tools/screenshots/quorvane-screenshots"

QUORVANE_DEMO=1 "$root/scripts/screenshots.sh" "$build" >/dev/null
[ -f "$build/screenshots/$picture" ] || { echo "FAIL: nothing in the build folder"; exit 1; }
[ ! -e "$root/docs/screenshots/$picture" ] || { echo "FAIL: docs/ was written"; exit 1; }

QUORVANE_DEMO=1 "$root/scripts/screenshots.sh" --update-docs "$build" >/dev/null
[ -f "$root/docs/screenshots/$picture" ] || { echo "FAIL: --update-docs wrote no docs"; exit 1; }
echo PASS
