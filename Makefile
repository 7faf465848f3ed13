# Tavrel: `make run` starts the portal, `make test` runs every test. Both install what is missing first.
SHELL := /bin/bash
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps test-deps build server web run test test-server test-asan test-dialects test-web test-cluster test-package bench clean

all: build

deps:
	@scripts/install-deps.sh

test-deps:
	@scripts/install-deps.sh --test

$(BUILD_DIR)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

server: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

web: deps
	@if [ -f web/package.json ]; then scripts/build-web.sh; fi

build: web server

run: build
	scripts/run-server.sh $(BUILD_DIR)/server/tavrel-server

.PHONY: package
# Debian packages of the server and the desktop program, in $(BUILD_DIR)/packages/.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

.PHONY: desktop
# The portal in its own window, with the server and the web client built in.
desktop: build
	$(BUILD_DIR)/shell/tavrel-desktop

test: test-deps build
	scripts/run-tests.sh all

test-server: test-deps server
	scripts/run-tests.sh server

test-asan: test-deps server
	scripts/run-tests.sh asan

test-dialects: test-deps server
	scripts/run-tests.sh dialects

test-web: test-deps build
	scripts/run-tests.sh web

test-cluster: test-deps server
	scripts/run-tests.sh cluster

test-package: test-deps build
	scripts/run-tests.sh package

bench: build
	bench/run-all.sh

.PHONY: faults
# Faults under load against three servers behind nginx (kill -9, Redis and PostgreSQL outages).
faults: test-deps server
	bench/faults.sh

.PHONY: soak
# Mixed load for SOAK_SECONDS (default 600) a configuration: one server on SQLite, one on PostgreSQL,
# three behind nginx; no 5xx, no lost writes, every chat line delivered, flat memory.
soak: test-deps server
	bench/soak.sh

# Each fuzz target for FUZZ_SECONDS (default 300); `make test` runs a short, bounded pass.
.PHONY: fuzz
fuzz: test-deps
	scripts/run-fuzz.sh long

# build-fuzz: the separate fuzz tree of earlier versions (the fuzz targets now build in the sanitized tree).
clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) build-fuzz web/dist

# The Socket.IO conformance server (port 3000, the protocol test suite's settings).
.PHONY: conformance-server
conformance-server: $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) --target tavrel-conformance-server
	$(BUILD_DIR)/tests/conformance/tavrel-conformance-server --port 3000
