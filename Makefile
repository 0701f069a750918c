# SPDX-License-Identifier: GPL-3.0-or-later
# Thin wrappers around the CMake presets. `make play` and `make test` are the quick start.
JOBS ?= $(shell nproc)
CTEST_ARGS ?=
FUZZ_SECONDS ?= 60

.PHONY: deps deps-play deps-test deps-package deps-fuzz deps-web configure build test play web bench-web bench bench-desktop bench-portal asan-test fuzz assets-sheet format format-check clean package package-test

# Each target installs the packages of its own use (scripts/install-deps names the sets).
deps: deps-test
deps-play deps-test deps-package deps-fuzz deps-web:
	./scripts/install-deps $(@:deps-%=%)

configure: deps-test
	cmake --preset default

build: configure
	cmake --build --preset default -j $(JOBS)

# A handful of tests measure deadlines of a second or so against real sockets; on a machine
# that runs the whole suite at once such a test may miss one, so a failed test gets one more
# run, and only a second failure fails the suite.
test: build
	ctest --preset default -j $(JOBS) --repeat until-pass:2 $(CTEST_ARGS)

# The game for the browser, WebAssembly by Debian's Emscripten, into build-web/ (the default
# build also makes it, in build/wasm, when Emscripten is there). Emscripten's optimizer finds
# its JavaScript modules under Debian's NODE_PATH even when another Node is first on PATH.
web: deps-web
	NODE_PATH=/usr/share/nodejs cmake --preset web
	NODE_PATH=/usr/share/nodejs cmake --build --preset web -j $(JOBS)

# Only the game and what it is built from: no portal, tests or benchmarks.
play: deps-play
	cmake --preset play
	cmake --build --preset play -j $(JOBS) --target tankrusch
	./build/bin/tankrusch

bench: build
	./build/bin/tankrusch-bench
	./build/bin/tankrusch-bench-pacing
	./build/bin/tankrusch-bench-present

# The portal under load: the submissions benchmark (1, 16 and 64 game clients on SQLite and
# PostgreSQL, next to the argon2id floor), a record's replay and video, what kept videos cost
# a serving portal, then wrk on loopback (submissions, the list page).
bench-portal: build
	./build/bin/tankrusch-bench-portal
	./build/bin/tankrusch-bench-front
	./build/bin/tankrusch-bench-lists
	./build/bin/tankrusch-bench-replay-portal
	./build/bin/tankrusch-bench-videos
	./build/bin/tankrusch-bench-enumeration
	./build/bin/tankrusch-bench-replay
	/usr/bin/python3 bench/portal-load/load.py --portal build/bin/tankrusch-portal

# The game in the browser: its first frame, what /spela transfers, Chromium's CPU while
# playing against the desktop game's, and the WebAssembly replay against the native one.
bench-web: build
	/usr/bin/python3 bench/web/measure.py --portal build/bin/tankrusch-portal \
	  --native-sim build/bin/tankrusch-sim --wasm-sim build/wasm/bin/tankrusch-sim.js \
	  --desktop build/bin/tankrusch

# The real program's CPU share while playing and while minimised, under a virtual X server.
# The share of a core varies by a fifth from one run to the next on a virtual machine, so each
# mode runs BENCH_RUNS times.
BENCH_RUNS ?= 3
bench-desktop: build
	for run in $$(seq $(BENCH_RUNS)); do \
	  for mode in play minimised; do \
	    xvfb-run -a -s "-screen 0 1024x768x24" bench/desktop/measure-cpu build/bin/tankrusch $$mode 20 || exit 1; \
	  done; \
	done

asan-test: deps-test
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS) --repeat until-pass:2 $(CTEST_ARGS)

# Every reader of outside bytes under libFuzzer for FUZZ_SECONDS each (clang); crashes are
# kept in build-fuzz/crashes/.
fuzz: deps-fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) ./scripts/fuzz

assets-sheet: build
	./build/bin/tankrusch-assetgen --sheet build/assets-sheet.png

# The Debian packages of the game and the portal, into build-package/, checked by lintian.
# PORTAL_URL=https://HOST[:PORT] FIELD_KEY=HEX build the game for that portal and key.
PORTAL_URL ?=
FIELD_KEY ?=
package: deps-package
	JOBS=$(JOBS) TANKRUSCH_PORTAL_URL='$(PORTAL_URL)' TANKRUSCH_FIELD_KEY='$(FIELD_KEY)' \
	  ./scripts/build-package

# Installs the packages on this machine, tries them as a player and an operator would, and
# purges them again (as root; CI runs it).
package-test: package
	./scripts/package-test build-package

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails, naming file and line, on any tracked source that clang-format would change.
format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

clean:
	rm -rf build build-debug build-asan build-fuzz build-package build-web
