#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang++-14 and runs each for FUZZ_SECONDS
# (default 60). Seeds: the fake web's pages, fuzz/corpus/<target> (inputs of past findings),
# and for the HTML target the folders of pages that FUZZ_HTML_SEEDS names, colon-separated
# (read in place, never copied).
# New inputs go to build/fuzz/corpus/<target>; a finding stops the run with its input saved
# as build/fuzz/findings/<target>-crash-*.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${FUZZ_SECONDS:-60}
build=build/fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DQUORVANE_FUZZ=ON -DQUORVANE_BUILD_APP=OFF -DQUORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_text fuzz_url fuzz_charset fuzz_html \
    fuzz_cookies fuzz_config

# run TARGET EXTRA-OPTIONS... : runs one target on its corpus and seeds.
run() {
    local target=$1
    shift
    local corpus=$build/corpus/$target
    mkdir -p "$corpus" "$build/findings"
    local seeds=()
    [[ -d fuzz/corpus/$target ]] && seeds+=("fuzz/corpus/$target")
    echo "=== $target: $seconds s"
    # Only the figures and what a finding reports are shown; libFuzzer's status is what counts.
    set +e
    "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target-" "$@" "$corpus" "${seeds[@]}" \
        "${EXTRA_SEEDS[@]}" 2>&1 |
        grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==|SUMMARY|property)"
    local status=${PIPESTATUS[0]}
    set -e
    if [[ $status -ne 0 ]]; then
        echo "=== $target found a fault; its input is in $build/findings" >&2
        exit "$status"
    fi
}

EXTRA_SEEDS=()
run fuzz_text -max_len=4096
run fuzz_url -max_len=2048
run fuzz_charset -max_len=8192
EXTRA_SEEDS=(tests/fakeweb/pages)
if [[ -n ${FUZZ_HTML_SEEDS:-} ]]; then
    IFS=: read -r -a more_seeds <<<"$FUZZ_HTML_SEEDS"
    EXTRA_SEEDS+=("${more_seeds[@]}")
fi
run fuzz_html -max_len=65536 -timeout=10 -rss_limit_mb=4096 -dict=fuzz/html.dict
EXTRA_SEEDS=()
run fuzz_cookies -max_len=4096
run fuzz_config -max_len=4096
echo "=== every fuzz target ran $seconds s without a finding"
