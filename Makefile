# The two ways in: `make play` sets up, builds and starts the game; `make test` sets up, builds and
# runs every test twice, once in the normal build and once under AddressSanitizer and UBSan, then
# every parser's fuzzer for FUZZ_SECONDS each (clang's libFuzzer, in build-fuzz).
BUILD       ?= build
ASAN_BUILD  ?= build-asan
TIDY_BUILD  ?= build-tidy
FUZZ_BUILD  ?= build-fuzz
# Seconds per fuzzer: a short run in `make test`, a long one in `make fuzz`.
FUZZ_SECONDS ?= 10
FUZZ_LONG_SECONDS ?= 600
JOBS        ?= $(shell nproc)
ARGS        ?=

.PHONY: setup build play test test-release test-sanitize test-fuzz fuzz bench tidy format clean

setup:
	./tools/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRV_WERROR=ON
	cmake --build $(BUILD) -j$(JOBS)

play: build
	./$(BUILD)/rushvale $(ARGS)

test: test-release test-sanitize test-fuzz

test-release: build
	cd $(BUILD) && ctest -j$(JOBS) --output-on-failure

test-sanitize: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRV_SANITIZE=ON -DRV_BUILD_BENCH=OFF -DRV_WERROR=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest -j$(JOBS) --output-on-failure

test-fuzz: setup
	./tools/fuzz.sh --build-dir $(FUZZ_BUILD) --seconds $(FUZZ_SECONDS) --jobs $(JOBS)

# Every fuzzer for FUZZ_LONG_SECONDS (ten minutes) each, JOBS at a time; new inputs land in
# $(FUZZ_BUILD)/found, faults in $(FUZZ_BUILD)/artifacts.
fuzz: setup
	./tools/fuzz.sh --build-dir $(FUZZ_BUILD) --seconds $(FUZZ_LONG_SECONDS) --jobs $(JOBS)

# Pinned to one core so that figures compare between runs.
bench: build
	for b in $(BUILD)/bench/bench_*; do taskset -c 2 $$b --benchmark_repetitions=10 --benchmark_report_aggregates_only=true; done

tidy: setup
	cmake -S . -B $(TIDY_BUILD) -G Ninja -DRV_CLANG_TIDY=ON -DRV_BUILD_BENCH=OFF -DRV_WERROR=ON
	cmake --build $(TIDY_BUILD) -j$(JOBS)

format:
	find src tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TIDY_BUILD) $(FUZZ_BUILD)
