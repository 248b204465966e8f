# The two everyday commands: `make run` and `make test`.
BUILD_DIR ?= build
BENCH_DIR ?= build-release
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

.PHONY: all setup configure build test bench fuzz run clean

all: build

setup:
	@bash scripts/setup

# The test tree builds what `make test` runs: the benchmarks live in the
# Release tree of `make bench`.
configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Asan -DAMBREL_BENCHMARKS=OFF >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench:
	@bash scripts/setup --bench
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMBREL_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target benchmarks
	@for b in $(BENCH_DIR)/bench/*_bench; do echo "== $$b"; $$b; done

# Runs every fuzz target for FUZZ_SECONDS from the seeds the fixture writers
# generate; what a target finds is minimised into tests/fuzz/corpus/<reader>/.
fuzz: setup
	@FUZZ_DIR=$(FUZZ_DIR) FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash scripts/fuzz

# Until the screens exist: Vaduz from the sample atlas, drawn into a PNG.
SAMPLE_DIR = $(BUILD_DIR)/sample/liechtenstein
run: build
	@mkdir -p $(BUILD_DIR)/pictures
	@$(BUILD_DIR)/tools/ambrel-dev/ambrel-dev map-render --atlas $(SAMPLE_DIR)/atlas.xml \
		--style $(SAMPLE_DIR)/style.xml --size 800x480 --centre 34282066,169701430 --zoom 4000 \
		--out $(BUILD_DIR)/pictures/vaduz.png >/dev/null
	@echo "$(abspath $(BUILD_DIR))/pictures/vaduz.png"
	@echo "Map data © OpenStreetMap contributors, ODbL 1.0"

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR) $(FUZZ_DIR)
