# Quendra: the two commands of the README, and the steps they are made of.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build database run test package clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > $(BUILD).configure.log 2>&1 || (cat $(BUILD).configure.log; exit 1)
	@rm -f $(BUILD).configure.log

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

# The demo database in the repository's folder, made once; an existing one is never touched.
database: build
	@test -f database.gdb || $(BUILD)/quendra-createdb database.gdb --demo

run: database
	./$(BUILD)/quendra

test: database
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The Debian package, $(BUILD)/quendra_<version>_<arch>.deb; dpkg-shlibdeps (dpkg-dev) and file
# work out its dependencies.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
