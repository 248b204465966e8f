# The two everyday commands: `make run` and `make test`.
BUILD_DIR ?= build
BENCH_DIR ?= build-release
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
# WERROR=ON builds with warnings as errors, as CI does.
WERROR ?= OFF
ATLAS ?=

.PHONY: all setup configure build test bench fuzz run clean

all: build

setup:
	@bash scripts/setup

# The test tree builds what `make test` runs: the benchmarks live in the
# Release tree of `make bench`.
configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Asan -DAMBREL_BENCHMARKS=OFF -DAMBREL_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench:
	@bash scripts/setup --bench
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMBREL_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target benchmarks ambrel ambrel-dev osm-read
	@for b in $(BENCH_DIR)/bench/*_bench; do echo "== $$b"; $$b; done
	@echo "== bench/start_bench.py"; /usr/bin/python3 bench/start_bench.py $(BENCH_DIR)
	@echo "== bench/atlas_compile_bench.py"; /usr/bin/python3 bench/atlas_compile_bench.py $(BENCH_DIR)
	@echo "== bench/atlas_vs_maptool.py"; /usr/bin/python3 bench/atlas_vs_maptool.py $(BENCH_DIR)

# Runs every fuzz target for FUZZ_SECONDS from the seeds the fixture writers
# generate; what a target finds is minimised into tests/fuzz/corpus/<reader>/.
fuzz: setup
	@FUZZ_DIR=$(FUZZ_DIR) FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash scripts/fuzz

# Builds the program in the Release tree and starts it on the sample atlas,
# or on the compiled atlas in the folder ATLAS (make run ATLAS=DIR) (scripts/run:
# a window with a display, else one headless map picture).
run: setup
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMBREL_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target ambrel program_resources sample_atlas sample_journey
	@echo "Map data © OpenStreetMap contributors, ODbL 1.0"
	@bash scripts/run $(BENCH_DIR) "$(ATLAS)"

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR) $(FUZZ_DIR)
