# The two commands for users: `make run` and `make test`.
BUILD      ?= build
BUILD_ASAN ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60

.PHONY: run test setup configure build asan fuzz bench clean

setup:
	@bash scripts/setup.sh

configure: setup
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD) && ./quarnel --rompath roms/ --game ffight

asan: setup
	@test -f $(BUILD_ASAN)/build.ninja || cmake -S . -B $(BUILD_ASAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEL_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)

test: build asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS) -LE no-sanitize

fuzz: setup
	@test -f build-fuzz/build.ninja || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEL_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@# Each fuzzer runs FUZZ_SECONDS on its corpus, seeded from fuzz/seeds/NAME when that exists.
	@for f in build-fuzz/fuzz-*; do n=$${f##*fuzz-}; c=$(CURDIR)/build-fuzz/corpus-fuzz-$$n; mkdir -p $$c; \
	  s=$(CURDIR)/fuzz/seeds/$$n; [ -d $$s ] || s=; log=build-fuzz/log-$$n; echo "== $$f"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=0 $$c $$s > $$log 2>&1 || { tail -40 $$log; exit 1; }; \
	  tail -1 $$log; done

bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && { echo "== $$b"; "$$b"; }; done

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) build-fuzz
