# The two quick-start commands: `make run` plays the game, `make test` runs every test.
.PHONY: run test deps build-release build-dev build-asan build-tsan bench fuzz package assets clean

deps:
	@bash scripts/install-deps.sh

# Phony targets take no pattern rules, so each build is spelled out.
build-dev build-asan: build-%: deps
	@cmake --preset $* >/dev/null
	@cmake --build --preset $*

# Playing needs only the game itself.
build-release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release --target busline

# The thread-sanitizer build only needs the suite of cross-thread tests.
build-tsan: deps
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan --target test_threads

run: build-release
	@bash scripts/run-game.sh

# The libFuzzer targets, with clang (for the reliability suite).
build-fuzz:
	@bash scripts/install-deps.sh --with-fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz --target $(patsubst fuzz/%.cpp,fuzz_%,$(wildcard fuzz/*.cpp))

test: build-dev build-asan build-tsan build-fuzz
	ctest --preset dev
	ctest --preset asan
	ctest --preset tsan
	bash scripts/reliability.sh

# Only the reliability suite: kill loop, exit paths, damaged files, hostile input, the ad thread
# under ThreadSanitizer and each fuzz target (RELIABILITY_FUZZ_SECONDS in the fuzz build, 60).
reliability: build-dev build-tsan build-fuzz
	bash scripts/reliability.sh

bench: build-release
	@cmake --build --preset release --target busline_bench
	./build/release/busline_bench --benchmark_min_time=0.05

# The .deb of the Release build (build/release/busline_VERSION_ARCH.deb).
package: build-release
	@cmake --build --preset release --target busline_manpage
	@cd build/release && cpack >/dev/null && ls busline_*.deb

# Each libFuzzer target for a bounded time (FUZZ_SECONDS, default 30).
fuzz:
	@bash scripts/install-deps.sh --with-fuzz
	@bash fuzz/run.sh

# Rebuilds the models (assets/models/*.glb) from their scripts; the built files are committed.
assets:
	@python3 assets/models/src/make_models.py

clean:
	rm -rf build
