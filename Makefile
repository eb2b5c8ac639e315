# The two commands of the project: `make run` and `make test`.
BUILD    ?= build
BUILD_SAN ?= build-san
JOBS     ?= $(shell nproc)
PROGRAM  ?= melkonv
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Warnings are errors in CI only; said every time, since CMake keeps options in its cache.
CMAKE_FLAGS += -DMELODIAR_WERROR=$(if $(CI),ON,OFF)

.PHONY: all deps configure build run test clean

all: build

deps:
	@sh tools/deps.sh

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the programs and the files beside them: a first start need not wait for the tests.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target programs
	@sh tools/run.sh $(BUILD) $(PROGRAM)

test: build
	cd $(BUILD) && ctest --output-on-failure --timeout 300 -j $(JOBS)
ifdef CI
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DMELODIAR_SANITIZE=ON -DMELODIAR_WERROR=ON >/dev/null
	cmake --build $(BUILD_SAN) -j $(JOBS)
	cd $(BUILD_SAN) && ctest --output-on-failure --timeout 300 -j $(JOBS)
endif

clean:
	rm -rf $(BUILD) $(BUILD_SAN)
