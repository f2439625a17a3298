# The two commands a player or developer needs: `make play` and `make test`.
BUILD ?= build
TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
# `make install PREFIX=... DESTDIR=...`
PREFIX ?= /usr/local

WEB_BUILD ?= build-web
WEB_PORT ?= 8080

.PHONY: deps configure build play test bench soak install package fuzz clean web serve-web

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) -DTIMBERFIT_WEB_DIR=$(abspath $(WEB_BUILD)) \
		$(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/timberfit

# Everything: the desktop build's tests with the browser tests (Chromium on the page that `make web`
# writes), then the engine's and the game's unit tests compiled to wasm, run by node in the
# browser build's folder.
test: build web
	@NODE_PATH=/usr/share/nodejs cmake -S . -B $(WEB_BUILD) -DTIMBERFIT_WASM_TESTS=ON >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS) --target timberfit_wasm_tests
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS)

bench: build web
	@bench/run-all $(BUILD) --web $(WEB_BUILD)

soak: build
	./$(BUILD)/timberfit --headless --bot greedy --games 10000 --seed 1
	./$(BUILD)/timberfit --headless --bot greedy --games 10000 --seed 2 --test-config '{"game_model":2}'

# The executable, its data, menu entry, icons, metainfo and man page under PREFIX (staged under
# DESTDIR when given); the .deb in the build folder.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	cmake --build $(BUILD) --target package

# Every reader's libFuzzer target for FUZZ_SECONDS each, several at once (fuzz/run), from a clang
# build of its own that holds only what the targets need. Line tables are all a report reads.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_CXX ?= clang++-14

fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" -DTIMBERFIT_FUZZ=ON -DTIMBERFIT_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) --target fuzz -j $(JOBS)
	@fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The browser build: the page (index.html, the script, the wasm) in $(WEB_BUILD)/. emcc -O1 and up
# need acorn, which Debian installs for node under /usr/share/nodejs.
web: deps
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_CROSSCOMPILING_EMULATOR="node;--no-experimental-fetch" >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

serve-web: web
	@echo "Timberfit at http://127.0.0.1:$(WEB_PORT)/"
	@cd $(WEB_BUILD) && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

clean:
	rm -rf $(BUILD) $(WEB_BUILD)
