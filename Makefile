# zorvik: `make run` plays the demo game, `make test` runs every test.
JOBS ?= 2
BUILD_DIR ?= build
TEST_DIR ?= build-test

.PHONY: all deps build run test fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

# The two programs land at build/zorvik and build/zorvik-tool.
build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_TESTS=OFF >/dev/null
	@cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	@bash scripts/run-demo.sh $(BUILD_DIR)

# Tests build with AddressSanitizer and UndefinedBehaviorSanitizer in their own tree.
test: deps
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DZORVIK_SANITIZE=ON -DZORVIK_TESTS=ON >/dev/null
	@cmake --build $(TEST_DIR) -j$(JOBS)
	@cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j$(JOBS)

# libFuzzer builds of the fuzz targets (clang): build-fuzz/fuzz/fuzz_<name>.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_FUZZ=ON -DZORVIK_TESTS=OFF >/dev/null
	@cmake --build build-fuzz -j$(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) build-fuzz
