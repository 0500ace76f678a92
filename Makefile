# The two commands a newcomer types: `make run` and `make test`.
# Each installs what is missing from Debian's packages, then configures and builds under build/.

BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
PACKAGES   := build-essential cmake pkg-config libglm-dev libsqlite3-dev libgtest-dev libgmock-dev \
              libbenchmark-dev libsdl2-dev libsdl2-mixer-dev libstb-dev fonts-dejavu-core \
              libegl-mesa0 libgl1-mesa-dri nlohmann-json3-dev

.PHONY: run test bench sim deps build build-game clean

# Quiet: no "Entering directory" lines from the generated makefiles.
MAKEFLAGS += --no-print-directory

deps:
	@sh tools/install-deps.sh $(PACKAGES)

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

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DTS_BUILD_TESTS=OFF -DTS_BUILD_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	@for b in $(BUILD)-bench/bench_*; do echo "== $$b"; $$b || exit 1; done
	@echo "== launch to first frame, paired against a bare window"
	@bench/launch.sh $(BUILD)-bench/targetshot $(BUILD)-bench/launch_bare_window

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-sanitize
