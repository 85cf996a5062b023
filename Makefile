# The two commands a new user needs: `make play` and `make test`.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
DATA_DIR ?= build/demo-data
PREFIX ?= /usr/local

.PHONY: all deps build play test bench web install clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

# Playing needs the game and the demo comic's data (built by the kit), not the test suite.
play: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) --target morvantis
	@scripts/make-play-data $(BUILD_DIR) $(DATA_DIR)
	$(BUILD_DIR)/morvantis --data $(DATA_DIR) $(ARGS)

test: build
	@ctest --preset $(PRESET)

# The programs, the demo comic, the manual pages and the desktop files under $(PREFIX) (DESTDIR is
# honoured for staging).
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

bench:
	@scripts/install-deps --bench
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench
	@build/bench/bench/morvantis_bench

# The comic in a browser: the engine built to WebAssembly (and the headless runner for node), with the
# demo comic published into build/web; `python3 -m http.server` there plays it.
web:
	@scripts/install-deps --web
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) --target morvantis morvantis-demo-comic
	@cmake --preset web >/dev/null
	@cmake --build --preset web
	@$(BUILD_DIR)/morvantis-tool publish $(BUILD_DIR)/demo-comic build/web --engine build/wasm >/dev/null
	@echo "build/web: the demo comic's page (cd build/web && python3 -m http.server)"

clean:
	rm -rf build
