# Thin wrappers over the CMake presets. `make run` builds and starts Kestrune; `make test` builds
# and runs every test. Both install the Debian packages they need first.
JOBS ?= $(shell nproc)
# How long `make fuzz-run` lets each fuzz target run.
FUZZ_SECONDS ?= 60

.PHONY: deps run programs build package package-check test test-asan bench fuzz fuzz-run format format-check clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# The Debian package: build/package/kestrune_VERSION_ARCH.deb.
package: deps
	cmake --preset package >/dev/null
	cmake --build --preset package -j $(JOBS)
	cd build/package && cpack -G DEB

# Builds the package, checks it with lintian, installs it, runs both installed programs and
# removes it again (root or sudo).
package-check: package
	@bash scripts/package-check.sh build/package

# The programs and the demo server alone, so that starting Kestrune waits for no test to compile.
programs: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target kestrune kestrune-cli kestrune_demo_server

run: programs
	@bash scripts/run-kestrune.sh build/release/bin/kestrune $(ARGS)

test: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug -j $(JOBS)

test-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: build
	@bash scripts/run-benchmarks.sh build/release

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

# Every fuzz target at once for FUZZ_SECONDS on a scratch copy of its corpus; fails on a crash.
fuzz-run: fuzz
	@bash scripts/run-fuzz.sh build/fuzz $(FUZZ_SECONDS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
