# The two commands a player or developer needs: `make play` and `make test`.
BUILD ?= build
TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
# `make install PREFIX=... DESTDIR=...`
PREFIX ?= /usr/local

.PHONY: deps configure build play test bench soak install package clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/timberfit

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@bench/run-all $(BUILD)

soak: build
	./$(BUILD)/timberfit --headless --bot greedy --games 10000 --seed 1
	./$(BUILD)/timberfit --headless --bot greedy --games 10000 --seed 2 --test-config '{"game_model":2}'

# The executable, its data, menu entry, icons, metainfo and man page under PREFIX (staged under
# DESTDIR when given); the .deb in the build folder.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD)
