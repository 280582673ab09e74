# make run   - install what is missing, build, start the program
# make test  - install what is missing, build, run every test
# make check - build, then compile each batched source on its own (syntax only)
#              and look for coroutine forms the compiler gets wrong
# make bench - build and run the benchmarks
# make asan  - build with AddressSanitizer into its own folder and run the
#              screen tests, the walk through the screens among them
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

# A use of freed memory or a write out of bounds stops the test that made it.
# Leaks are not reported: the toolkit keeps its caches until exit.
ASAN_BUILD ?= build-asan
ASAN_OPTIONS_RUN := detect_leaks=0:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1

asan:
	@bash scripts/setup.sh $(ASAN_BUILD)
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address -fno-omit-frame-pointer" \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target kelzo_control ui_tests
	cd $(ASAN_BUILD) && ASAN_OPTIONS=$(ASAN_OPTIONS_RUN) QT_QPA_PLATFORM=offscreen \
	  ctest -L ui --output-on-failure -j $(JOBS) --timeout 900

clean:
	rm -rf $(BUILD)
