# The two set-up commands: `make run` and `make test`. Both install what they need first.
# `make sanitize` and `make fuzz` build with clang in folders of their own.
MAKEFLAGS += --no-print-directory
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
SAMPLE ?= samples/tsuki-no-michi.txt
SANITIZE_DIR ?= build-sanitize
FUZZ_SECONDS ?= 60
FUZZ_FINDINGS ?= fuzz-findings
SANITIZE_ENV = UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0

.PHONY: all deps configure build test run bench sanitize sanitize-build fuzz clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

run: build
	@scripts/run-sample.sh $(BUILD_DIR) $(SAMPLE)

bench: build
	@scripts/run-bench.sh $(BUILD_DIR)

# The unit tests and the fuzz targets over their seeds, under ASan and UBSan.
sanitize-build: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DTANZAKU_SANITIZE=ON -DTANZAKU_FUZZ=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)

sanitize: sanitize-build
	@cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS; what they find stays in FUZZ_FINDINGS/TARGET/.
fuzz: sanitize-build
	@$(SANITIZE_ENV) scripts/run-fuzz.sh $(SANITIZE_DIR) $(FUZZ_SECONDS) $(FUZZ_FINDINGS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
