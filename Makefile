# The two commands a new user needs: `make play` and `make test`.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
DATA_DIR ?= build/demo-data

.PHONY: all deps build play test bench clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

$(DATA_DIR): build
	@scripts/make-play-data $(BUILD_DIR) $(DATA_DIR)

play: build
	@scripts/make-play-data $(BUILD_DIR) $(DATA_DIR)
	$(BUILD_DIR)/morvantis --data $(DATA_DIR) $(ARGS)

test: build
	@ctest --preset $(PRESET)

bench:
	@scripts/install-deps --bench
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench
	@build/bench/bench/morvantis_bench

clean:
	rm -rf build
