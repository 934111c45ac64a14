# Entry points; see README.md. Each target installs the Debian packages it needs first.
BUILD := build/release
JOBS := $(shell nproc)

.PHONY: run test demo bench build format

build:
	scripts/install-deps.sh
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/cli/quorvane-cli classify < docs/sample-texts.jsonl

test:
	scripts/test.sh

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
