# Thin wrapper over CMake. `make play` and `make test` do all the set-up.
JOBS ?= $(shell nproc)
BUILD ?= build
GAME ?= $(BUILD)/demo
# Where `make install` puts the programs, their man pages and the documents.
PREFIX ?= $(HOME)/.local

.PHONY: all deps configure build install play test test-asan test-tsan fuzz fuzz-build bench demo clean format

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

demo: build
	@scripts/build-demo.sh $(BUILD) $(GAME)

play: deps
	$(MAKE) demo
	$(BUILD)/bin/tsukimi $(GAME)

test: deps
	$(MAKE) build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

test-asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTSUKIMI_SANITIZE=ON -DTSUKIMI_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		ctest --output-on-failure -j $(JOBS) --timeout 600

# The suites with threads (the sound layer's refill thread, the devices).
TSAN_FLAGS = -fsanitize=thread -fno-omit-frame-pointer
test-tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSUKIMI_BENCH=OFF \
		-DCMAKE_C_FLAGS="$(TSAN_FLAGS)" -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
	cmake --build build-tsan -j $(JOBS) --target test_sound test_platform
	cd build-tsan && export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" && \
		tests/test_sound && tests/test_platform

FUZZ_CONFIGURE = CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DTSUKIMI_FUZZ=ON -DTSUKIMI_SANITIZE=ON -DTSUKIMI_BENCH=OFF
fuzz: deps
	$(FUZZ_CONFIGURE)
	cmake --build build-fuzz -j $(JOBS)

# What CI builds with clang: the libFuzzer binaries, the program and the
# tools, not the tests (no fuzzing is run).
fuzz-build: deps
	$(FUZZ_CONFIGURE)
	cmake --build build-fuzz -j $(JOBS) --target fuzz_build

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSUKIMI_TESTS=OFF
	cmake --build build-bench -j $(JOBS)

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz build-bench

format:
	find src tests tools bench fuzz app -name '*.cpp' -o -name '*.h' | xargs clang-format -i
