# The two commands of the project, `make run` and `make test`, and `make install`.
BUILD    ?= build
BUILD_SAN ?= build-san
JOBS     ?= $(shell nproc)
PROGRAM  ?= melkonv
PREFIX   ?= /usr/local
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Warnings are errors in CI only; said every time, since CMake keeps options in its cache.
CMAKE_FLAGS += -DMELODIAR_WERROR=$(if $(CI),ON,OFF) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
# make's own "Entering directory" lines say nothing a user needs.
MAKEFLAGS += --no-print-directory

.PHONY: all deps configure build programs run test install uninstall clean

all: build

deps:
	@sh tools/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the programs and the files beside them: a first start need not wait for the tests.
run: programs
	@sh tools/run.sh $(BUILD) $(PROGRAM)

# The build's own lines only when it fails.
programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target programs >$(BUILD)/programs.log 2>&1 || \
	  { cat $(BUILD)/programs.log; exit 1; }

# Every skipped test says why, from the runner's report.
test: build
	@cd $(BUILD) && ctest --output-on-failure --timeout 300 -j $(JOBS) --output-junit ctest.xml; \
	  status=$$?; python3 $(CURDIR)/tools/skip_reasons.py ctest.xml; exit $$status
ifdef CI
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DMELODIAR_SANITIZE=ON -DMELODIAR_WERROR=ON >/dev/null
	cmake --build $(BUILD_SAN) -j $(JOBS)
	@cd $(BUILD_SAN) && ctest --output-on-failure --timeout 300 -j $(JOBS) --output-junit ctest.xml; \
	  status=$$?; python3 $(CURDIR)/tools/skip_reasons.py ctest.xml; exit $$status
endif

# PREFIX (default /usr/local) and DESTDIR as every Linux tool takes them.
# What was installed, with its DESTDIR, is kept for uninstall.
install: programs
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)
	@sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(BUILD)/installed.txt

uninstall:
	@cmake -DMANIFEST=$(BUILD)/installed.txt -P cmake/uninstall.cmake

clean:
	rm -rf $(BUILD) $(BUILD_SAN)
