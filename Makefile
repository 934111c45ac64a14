# Entry points; see README.md. Each target installs the Debian packages it needs first.
BUILD := build/release
BENCH_BUILD := build/bench
PACKAGE_BUILD := build/package
JOBS := $(shell nproc)

.PHONY: run test demo screenshots bench build format package fuzz

build:
	scripts/install-deps.sh
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target quorvane quorvane-cli

run: build
	$(BUILD)/src/app/quorvane

test:
	scripts/test.sh

# The Debian package of both programs, in $(PACKAGE_BUILD)/quorvane_*.deb.
package:
	scripts/install-deps.sh
	scripts/package.sh $(PACKAGE_BUILD)

demo:
	scripts/demo.sh

screenshots:
	scripts/demo.sh --screenshots

bench:
	scripts/install-deps.sh
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_APP=OFF \
		-DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=ON >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/process_bench $(BENCH_BUILD)/src/cli/quorvane-cli $(BENCH_BUILD)/bench/bare_parse

# Runs every libFuzzer target for FUZZ_SECONDS (default 60) each; see docs/fuzzing.md.
fuzz:
	scripts/install-deps.sh
	scripts/fuzz.sh

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
