# Quarvex: the targets (plain `make` lists them).
#   make run     - install what is missing, build the release, start the standalone program
#   make test    - install what is missing, build with sanitizers, run every test
#   make tsan    - build everything with ThreadSanitizer (build/tsan) and run the tests there
#   make bench   - build the release and run the engine benchmark, then the host benchmark
#   make vst3    - build the release VST3 and install it into ~/.vst3
#   make gallery - paint the controls in their states into build/test/gallery/*.png
#   make clean   - remove the build folder

.DEFAULT_GOAL := help

JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test
TSAN_DIR := build/tsan
STANDALONE := $(RELEASE_DIR)/Quarvex_artefacts/Release/Standalone/Quarvex
VST3_BUNDLE := $(RELEASE_DIR)/Quarvex_artefacts/Release/VST3/Quarvex.vst3

.PHONY: help deps run build test tsan bench vst3 gallery clean

help:
	@sed -n 's/^#   //p' $(firstword $(MAKEFILE_LIST))

deps:
	@./scripts/install-deps.sh

$(RELEASE_DIR)/CMakeCache.txt:
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DQUARVEX_TESTS=OFF

build: deps $(RELEASE_DIR)/CMakeCache.txt
	cmake --build $(RELEASE_DIR) --target Quarvex_Standalone Quarvex_VST3 -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "No display: run it under a virtual one with 'xvfb-run -a $(STANDALONE)'."; \
	else \
		$(STANDALONE); \
	fi

$(TEST_DIR)/CMakeCache.txt:
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEX_SANITIZE=ON

test: deps $(TEST_DIR)/CMakeCache.txt
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

# Not part of `make test`: ThreadSanitizer slows the tests down several times. TSAN_TESTS picks
# the tests by name (a ctest regular expression), e.g. TSAN_TESTS=Threads.
TSAN_TESTS ?= .

$(TSAN_DIR)/CMakeCache.txt:
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEX_SANITIZE=thread

tsan: deps $(TSAN_DIR)/CMakeCache.txt
	cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

bench: deps $(RELEASE_DIR)/CMakeCache.txt
	cmake --build $(RELEASE_DIR) --target quarvex_bench Quarvex_VST3 quarvex_host_bench -j $(JOBS)
	$(RELEASE_DIR)/bench/quarvex_bench
	@echo
	$(RELEASE_DIR)/bench/quarvex_host_bench

gallery: deps $(TEST_DIR)/CMakeCache.txt
	cmake --build $(TEST_DIR) --target quarvex_gallery -j $(JOBS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer-suppressions.txt $(TEST_DIR)/tests/quarvex_gallery $(TEST_DIR)/gallery

vst3: build
	mkdir -p $(HOME)/.vst3
	rm -rf $(HOME)/.vst3/Quarvex.vst3
	cp -r $(VST3_BUNDLE) $(HOME)/.vst3/

clean:
	rm -rf build
