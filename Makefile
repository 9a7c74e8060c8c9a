# The two ways in: `make play` sets up, builds and starts the game; `make test` sets up, builds and
# runs every test twice, once in the normal build and once under AddressSanitizer and UBSan, then
# every parser's fuzzer for FUZZ_SECONDS each (clang's libFuzzer, in build-fuzz).
BUILD       ?= build
ASAN_BUILD  ?= build-asan
TIDY_BUILD  ?= build-tidy
CLANG_BUILD ?= build-clang
WEB_BUILD   ?= build-web
# Debian's source packages and the browser build's libraries and node modules, kept between builds.
WEB_CACHE   ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/rushvale-web
WEB_PORT    ?= 8022
FUZZ_BUILD  ?= build-fuzz
# Seconds per fuzzer: a short run in `make test`, a long one in `make fuzz`.
FUZZ_SECONDS ?= 10
FUZZ_LONG_SECONDS ?= 600
JOBS        ?= $(shell nproc)
ARGS        ?=
# Debian's emscripten finds its JavaScript parser (node-acorn) only through NODE_PATH.
EMSDK_ENV   = NODE_PATH=/usr/share/nodejs

.PHONY: setup build play test test-release test-sanitize test-fuzz fuzz test-clang test-web web serve-web bench tidy format clean

setup:
	./tools/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRV_WERROR=ON
	cmake --build $(BUILD) -j$(JOBS)

play: build
	./$(BUILD)/rushvale $(ARGS)

test: test-release test-sanitize test-fuzz test-clang test-web

test-release: build
	cd $(BUILD) && ctest -j$(JOBS) --output-on-failure

test-sanitize: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRV_SANITIZE=ON -DRV_BUILD_BENCH=OFF -DRV_WERROR=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest -j$(JOBS) --output-on-failure

# The same tree with Debian's clang, warnings as errors, and the same tests: the compiler a phone's
# toolchain has.
test-clang: setup
	cmake -S . -B $(CLANG_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DRV_WERROR=ON -DRV_BUILD_BENCH=OFF
	cmake --build $(CLANG_BUILD) -j$(JOBS)
	cd $(CLANG_BUILD) && ctest -j$(JOBS) --output-on-failure

# The browser build: its libraries from Debian's source packages (tools/web_deps.sh), then the same
# CMakeLists through emcmake; the deployable folder is $(WEB_BUILD)/site.
web: setup
	JOBS=$(JOBS) ./tools/web_deps.sh $(WEB_CACHE)
	$(EMSDK_ENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DRV_WERROR=ON \
		-DRV_WEB_PREFIX=$(WEB_CACHE)/prefix -DRV_WEB_NODE_MODULES=$(WEB_CACHE)/node/node_modules \
		-DRV_WEB_NATIVE_GAME=$(abspath $(BUILD))/rushvale
	$(EMSDK_ENV) cmake --build $(WEB_BUILD) -j$(JOBS)
	@echo "web: the page is in $(WEB_BUILD)/site (make serve-web serves it)"

serve-web:
	@test -f $(WEB_BUILD)/site/index.html || { echo "serve-web: no $(WEB_BUILD)/site: run make web first" >&2; exit 1; }
	node web/serve.mjs $(WEB_BUILD)/site $(WEB_PORT)

# The unit tests under node and the whole game in headless Chromium (the desktop build checks that
# recordings do not cross between the two).
test-web: web build
	cd $(WEB_BUILD) && status=0 && { ctest -j$(JOBS) --output-on-failure || status=$$?; } && \
		{ cat browser-test/report.txt 2>/dev/null || echo "test-web: the browser test left no report"; } && exit $$status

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
	rm -rf $(BUILD) $(ASAN_BUILD) $(TIDY_BUILD) $(FUZZ_BUILD) $(CLANG_BUILD) $(WEB_BUILD)
