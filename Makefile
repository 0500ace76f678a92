# The two commands a newcomer types: `make run` and `make test`.
# Each installs what is missing from Debian's packages, then configures and builds under build/.

BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
PACKAGES   := build-essential cmake pkg-config libglm-dev libsqlite3-dev libgtest-dev libgmock-dev \
              libbenchmark-dev libsdl2-dev libsdl2-mixer-dev libstb-dev fonts-dejavu-core \
              libegl-mesa0 libgl1-mesa-dri nlohmann-json3-dev libcpp-httplib-dev libpq-dev libssl-dev
# The tournament server's database: its tests and `make server` start a private cluster of it.
SERVER_PACKAGES := postgresql-15

# The browser build (build-web/): emscripten and the tools its libraries are built with.
WEB_BUILD    ?= build-web
WEB_PACKAGES := emscripten node-acorn cmake pkg-config dpkg-dev tcl libglm-dev libstb-dev nlohmann-json3-dev \
                fonts-dejavu-core
PORT         ?= 8080
WEB_CMAKE_ARGS ?=

.PHONY: run test bench sim deps server-deps server build build-game clean web web-deps serve-web

# Quiet: no "Entering directory" lines from the generated makefiles.
MAKEFLAGS += --no-print-directory

deps:
	@sh tools/install-deps.sh $(PACKAGES)

server-deps:
	@sh tools/install-deps.sh $(SERVER_PACKAGES)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)

# The game alone (what `make run` needs); `build` adds the test suites.
build-game: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target targetshot

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build-game
	./$(BUILD)/targetshot $(ARGS)

# Headless matches: make sim ARGS="--bot steady --matches 3 --json"
sim: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target targetshot-sim
	./$(BUILD)/targetshot-sim $(ARGS)

# The online tournament service on 127.0.0.1:8090 over a private PostgreSQL under build/server-db:
# make server; ARGS="--database URL" uses an existing PostgreSQL instead.
server: deps server-deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target targetshot-server
	@bash tools/server/run.sh $(BUILD) $(ARGS)

test: build server-deps
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DTS_BUILD_TESTS=OFF -DTS_BUILD_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	@for b in $(BUILD)-bench/bench_*; do echo "== $$b"; $$b || exit 1; done
	@echo "== launch to first frame, paired against a bare window"
	@bench/launch.sh $(BUILD)-bench/targetshot $(BUILD)-bench/launch_bare_window

# The game as a static site (build-web/site) and the simulator for node (build-web/targetshot-sim.js).
# emscripten's cache is copied into the build (the system's may be read-only).
web-deps:
	@sh tools/install-deps.sh $(WEB_PACKAGES)
	@sh tools/web/build-deps.sh $(WEB_BUILD)/deps

$(WEB_BUILD)/CMakeCache.txt:
	EM_CACHE=$(CURDIR)/$(WEB_BUILD)/em-cache EM_FROZEN_CACHE= emcmake cmake -S . -B $(WEB_BUILD) -DTS_WEB=ON \
	  -DTS_WEB_DEPS=$(CURDIR)/$(WEB_BUILD)/deps $(WEB_CMAKE_ARGS)

web: web-deps $(WEB_BUILD)/CMakeCache.txt
	cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "web build: $(WEB_BUILD)/site (make serve-web), $(WEB_BUILD)/targetshot-sim.js (node --no-experimental-fetch)"

serve-web: web
	node tools/web/serve.mjs $(WEB_BUILD)/site --port $(PORT)

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-sanitize $(WEB_BUILD)
