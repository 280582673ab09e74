# make run   - install what is missing, build, start the program
# make test  - install what is missing, build, run every test
# make check - build, then compile each batched source on its own (syntax only)
#              and look for coroutine forms the compiler gets wrong
# make bench - build and run the benchmarks
# make asan  - build with AddressSanitizer and the undefined-behaviour
#              sanitizer into its own folder and run the whole suite
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=
# Cache hits across checkouts of the tree, precompiled headers included.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: setup configure build run test check bench clean asan

setup:
	@bash scripts/setup.sh $(BUILD)

$(BUILD)/build.ninja:
	@$(MAKE) --no-print-directory setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found: starting on Qt's offscreen platform (nothing will be shown)."; \
	  QT_QPA_PLATFORM=offscreen ./$(BUILD)/src/app/kelzo_control; \
	else \
	  ./$(BUILD)/src/app/kelzo_control; \
	fi

# Skipped tests are listed at the end; with CI=true a skip fails the run.
# Most tests spend their time waiting on peers and timers (a whole run uses
# about a tenth of the CPU time its tests take one after the other), so four
# run at once per core: eight on a two-core machine, at most 32.
TEST_JOBS ?= $(shell j=$$(( $(JOBS) * 4 )); echo $$(( j > 32 ? 32 : j )))
test: build
	QT_QPA_PLATFORM=offscreen bash scripts/run_tests.sh $(BUILD) --output-on-failure -j $(TEST_JOBS) --timeout 180

# A source that compiles only beside the others of its batch fails here, and
# so do two coroutine forms this platform's compiler gets wrong: a co_await of
# an expression that holds a capturing lambda (destroyed twice), and a
# coroutine that awaits in a condition and declares no variable (it crashes
# when that await resumes).
# CHECK_BUDGET=<seconds> stops starting new files after that long.
CHECK_BUDGET ?=
check: build
	@if [ -f $(ASAN_BUILD)/last-green ]; then echo "make asan last passed: $$(cat $(ASAN_BUILD)/last-green)"; \
	 else echo "make asan has not passed in $(ASAN_BUILD)/"; fi
	python3 scripts/check_sources.py co-await-lambdas
	python3 scripts/check_sources.py co-await-conditions
	python3 scripts/check_sources.py alone $(BUILD) -j $(JOBS) $(if $(CHECK_BUDGET),--budget $(CHECK_BUDGET))

# Only the programs are run, not the folders beside them.
bench: build
	@bash bench/setup.sh $(BUILD)
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  echo "== $$(basename "$$b")"; \
	  KELZO_SOURCE_DIR="$(CURDIR)" "$$b" || { echo "$$b failed"; exit 1; }; \
	done

# The whole suite built with AddressSanitizer and the undefined-behaviour
# sanitizer, in a folder of its own: a use of freed or out-of-scope memory, a
# write out of bounds or undefined behaviour stops the test that made it.
# Leaks are not reported: the toolkit keeps its caches until exit. Of the
# undefined-behaviour checks, those of null and misaligned pointers are left
# out: they instrument every pointer and reference use and more than double
# the build's time, while a null pointer's use still stops the test with a
# segmentation fault. scripts/ubsan_suppressions.txt lists the reports passed
# over, each in the toolkit's headers. Warnings are not errors here (the
# sanitizers make the compiler warn of its own code); the normal build holds
# that line. A run that passes is noted in the folder, and make check says
# when that was.
# Left out of the run (ASAN_SKIP, a ctest regular expression):
#   layers  compiles probe sources only and runs none of the program's code.
ASAN_BUILD ?= build-asan
ASAN_FLAGS := -fsanitize=address,undefined -fno-sanitize=null,alignment -fno-omit-frame-pointer
ASAN_OPTIONS_RUN := detect_leaks=0:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1
UBSAN_OPTIONS_RUN := halt_on_error=1:abort_on_error=1:print_stacktrace=1:suppressions=$(CURDIR)/scripts/ubsan_suppressions.txt
ASAN_SKIP ?= ^layers$$
ASAN_TEST_JOBS ?= $(JOBS)

asan:
	@bash scripts/setup.sh $(ASAN_BUILD)
	CI= cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="$(ASAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(ASAN_FLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(ASAN_FLAGS)" $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	@echo "Running the whole suite under the sanitizers; left out: $(ASAN_SKIP) (see the Makefile for why)"
	ASAN_OPTIONS=$(ASAN_OPTIONS_RUN) UBSAN_OPTIONS=$(UBSAN_OPTIONS_RUN) QT_QPA_PLATFORM=offscreen \
	  bash scripts/run_tests.sh $(ASAN_BUILD) -E '$(ASAN_SKIP)' --output-on-failure -j $(ASAN_TEST_JOBS) --timeout 900
	@echo "$$(date -u '+%F %H:%M UTC'), commit $$(git rev-parse --short HEAD)$$(git diff --quiet HEAD || echo ' with changes')" \
	  > $(ASAN_BUILD)/last-green

clean:
	rm -rf $(BUILD)
