# The two set-up commands: `make run` and `make test`. Both install what they need first.
# `make sanitize`, `make tsan` and `make fuzz` build with clang in folders of their own;
# `make deb` builds the Debian package in one of its own.
MAKEFLAGS += --no-print-directory
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
SAMPLE ?= samples/tsuki-no-michi.txt
SANITIZE_DIR ?= build-sanitize
FUZZ_SECONDS ?= 60
FUZZ_FINDINGS ?= fuzz-findings
TSAN_DIR ?= build-tsan
DEB_DIR ?= build-deb
space := $(subst ,, )
SANITIZE_ENV = UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0

# `make tsan` runs only the tests that start a second thread (the rest of a long book laid out
# behind its first page, the editor's waiting thread, a script FIFO's writer) and the reader
# itself (its font warm-up thread) on a long book: in the others TSAN could find nothing. A new
# test that starts a thread belongs here.
TSAN_TARGETS = tanzaku views_tests app_tests host_tests document_tests layout_tests
TSAN_TESTS = BackgroundLayoutTest\. BookInPartsTest\. AozoraDirectTest\.CorpusBooks EditorLaunchTest\. \
  ScriptFile\.OnlyRegularFilesFifos MakimonoDocPagesTest\.AZipped MakimonoDocPagesTest\.TheUtf8Book \
  CorpusLayoutTest\.MixedLineEnds CorpusLayoutTest\.RealBooks scripts\.long-book-
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/scripts/tsan.supp

.PHONY: all deps configure build test run bench sanitize sanitize-build tsan tsan-build fuzz deb \
  check-deb clean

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
	@scripts/install-deps.sh --bench
	@scripts/run-bench.sh $(BUILD_DIR)

# The unit tests and the fuzz targets over their seeds, under ASan and UBSan.
sanitize-build: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DTANZAKU_SANITIZE=ON -DTANZAKU_FUZZ=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)

sanitize: sanitize-build
	@cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS)

# Headless only: Qt, built without TSAN, would only add noise. -O1 and line tables alone keep
# the third build of the tree short.
tsan-build: deps
	@cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" -DTANZAKU_TSAN=ON \
	  -DTANZAKU_WITH_QT=OFF >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_TARGETS)

tsan: tsan-build
	@cd $(TSAN_DIR) && $(TSAN_ENV) ctest --output-on-failure -j $(JOBS) --timeout 600 \
	  -R '^($(subst $(space),|,$(strip $(TSAN_TESTS))))'

# Each fuzz target for FUZZ_SECONDS; what they find stays in FUZZ_FINDINGS/TARGET/.
fuzz: sanitize-build
	@$(SANITIZE_ENV) scripts/run-fuzz.sh $(SANITIZE_DIR) $(FUZZ_SECONDS) $(FUZZ_FINDINGS)

# The package is made of the programs and the icons alone: the tests are not built for it.
deb: deps
	@cmake -S . -B $(DEB_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
	  >/dev/null
	@cmake --build $(DEB_DIR) -j $(JOBS) --target tanzaku_package_files
	@rm -f $(DEB_DIR)/tanzaku_*.deb
	@cd $(DEB_DIR) && cpack -G DEB > cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@ls $(DEB_DIR)/tanzaku_*.deb

# Installs the package on this machine, runs the installed program and removes it again.
check-deb: deb
	@scripts/check-deb.sh $(DEB_DIR)/tanzaku_*.deb

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR) $(DEB_DIR)
