# Quendra: the two commands of the README, and the steps they are made of.
BUILD ?= build
JOBS ?= $(shell nproc)
# What the program needs to start: itself and the tool that makes the demo database.
PROGRAM_TARGETS = quendra quendra-createdb

.PHONY: all deps configure build program database run test ci format-check package clean

all: build

deps:
	@scripts/install-deps

# CMake runs only for a new build folder (or one made for another checkout); after that the
# build re-runs it by itself when a CMakeLists.txt changes.
configure: deps
	@scripts/configure $(BUILD)

# Everything: the program, the tests, the benchmarks and their tools.
build: configure
	@cmake --build $(BUILD) -j$(JOBS) -- --no-print-directory

program: configure
	@cmake --build $(BUILD) -j$(JOBS) --target $(PROGRAM_TARGETS) -- --no-print-directory

# The demo database in the repository's folder, made once; an existing one is never touched.
database: program
	@test -f database.gdb || $(BUILD)/quendra-createdb database.gdb --demo

run: database
	./$(BUILD)/quendra

test: build database
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# What CI checks beyond `make test` (.ci/run runs both), in build folders of its own
# (build-sanitize, build-fuzz): the layout, everything built with warnings as errors and tested
# again under ASan+UBSan, the RTF fuzzer run for a minute; see scripts/ci.
ci:
	@JOBS=$(JOBS) scripts/ci

# The C++ files whose layout differs from clang-format's.
format-check:
	@scripts/format-check

# The Debian package, $(BUILD)/quendra_<version>_<arch>.deb; dpkg-shlibdeps (dpkg-dev) and file
# work out its dependencies.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz
