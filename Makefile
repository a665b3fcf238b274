# The two commands of the README, and a few more. Each one installs what is missing
# first (scripts/install-deps), so a fresh machine needs nothing else.
JOBS ?= $(shell nproc)
SECONDS ?= 60

.PHONY: all deps build test test-asan demo bench fuzz windows clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

test: build
	@ctest --preset default -j $(JOBS)

test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

demo: build
	@scripts/demo build/default

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@scripts/run-benchmarks build/release

fuzz:
	@scripts/install-deps fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz --target fuzzers -j $(JOBS)
	@scripts/run-fuzzers build/fuzz $(SECONDS)

windows:
	@scripts/install-deps windows
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

clean:
	rm -rf build out
