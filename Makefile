# The project's two everyday commands, and a few helpers.
#   make test   install what is missing, build, run every test
#   make run    install what is missing, build, run the program
#   make demo   install what is missing, build, connect two installations and take their picture
#   make ci-times  where the last `make test` went: its stages and the slowest build steps
#   make screenshots  every screen at 1024x768 and 1920x1080 in each language, in build/screenshots/

BUILD_DIR ?= build
ASAN_DIR  ?= build-asan
TSAN_DIR  ?= build-tsan
JOBS      ?= $(shell nproc)
# The suite runs two more tests at once than there are cores: most tests spend their time waiting
# on sockets, child processes and virtual displays (on two cores, 92 tests of native, transport
# and the account and address-book windows took 188 s two at a time and 111 s four at a time,
# with 118 s and 92 s of CPU). Tests that stream video or run the program hold locks of their own.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 2 )))

.PHONY: all deps configure build test run demo screenshots test-asan test-tsan bench clean ci-times install-server

# Each stage of the everyday commands is timed into the build folder (scripts/ci-times.sh).
STAGE = bash scripts/ci-times.sh record $(BUILD_DIR)/ci-stages.log

all: build

deps:
	@$(STAGE) deps bash scripts/install-deps.sh

# The everyday build is compiled by clang when the machine has it (scripts/install-deps.sh installs
# it for the fuzz harnesses); never required: without it, or with COMPILER=gcc, GCC compiles. On one
# machine a batch of the user interface's sources took 12.5 s of CPU with clang and 19.9 s with GCC,
# a batch of test files 13.2 s (-O0) and 28.1 s (GCC's -Og). The sanitizer builds stay with GCC, so
# both compilers check the code.
COMPILER ?= $(if $(shell command -v clang++ 2>/dev/null),clang,gcc)
COMPILER_OPTIONS = $(if $(filter clang,$(COMPILER)),-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

$(BUILD_DIR)/build.ninja:
	$(STAGE) configure cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(COMPILER_OPTIONS)

configure: $(BUILD_DIR)/build.ninja

build: deps configure
	$(STAGE) build cmake --build $(BUILD_DIR) -j $(JOBS)

# Each libFuzzer harness of fuzz/ runs a few seconds (clang, its own folder). The folder is
# configured once and kept: a later run rebuilds only what changed. The harnesses compile, then
# run, while the suite runs, at the lowest priority: most tests wait on sockets, child programs
# and displays, and the compiler and the fuzzers get only the time they leave (on two cores this
# took the fuzz build's ~8 minutes of CPU and the runs' ~2 off the end of the run). Their output
# is shown when they fail.
FUZZ_DIR ?= build-fuzz
test: build
	$(MAKE) --no-print-directory $(FUZZ_DIR)/build.ninja
	@nice -n 19 sh -c '$(STAGE) fuzz-build cmake --build $(FUZZ_DIR) -j $(JOBS) >$(FUZZ_DIR)/fuzz-build.log 2>&1 || exit 1; \
	  $(STAGE) fuzz-test sh -c "cd $(FUZZ_DIR) && ctest --output-on-failure -j $(JOBS)" >$(FUZZ_DIR)/fuzz-test.log 2>&1 || exit 2' & fuzz=$$!; \
	$(STAGE) test sh -c 'cd $(BUILD_DIR) && ctest --output-on-failure -j $(TEST_JOBS)'; tests=$$?; \
	wait $$fuzz; fuzzed=$$?; \
	if [ $$fuzzed -eq 1 ]; then tail -n 60 $(FUZZ_DIR)/fuzz-build.log; echo "the fuzz harnesses did not build"; fi; \
	if [ $$fuzzed -eq 2 ]; then cat $(FUZZ_DIR)/fuzz-test.log; echo "a fuzz harness failed"; fi; \
	if [ $$fuzzed -eq 0 ]; then tail -n 3 $(FUZZ_DIR)/fuzz-test.log; fi; \
	[ $$tests -eq 0 ] && [ $$fuzzed -eq 0 ]

$(FUZZ_DIR)/build.ninja:
	$(STAGE) fuzz-configure cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

ci-times:
	@bash scripts/ci-times.sh $(BUILD_DIR) $(FUZZ_DIR)

run: build
	@bash scripts/run.sh $(BUILD_DIR)

# Two installations on two virtual displays connect through the local service, as their users
# would; pictures of both displays are saved in the build folder (their paths are printed).
demo: build
	@bash scripts/demo.sh $(BUILD_DIR)

# Every page, dialog and prompt of the program on virtual displays of 1024x768 and 1920x1080, in
# each language it carries, with what the screen checks found under each picture:
# $(BUILD_DIR)/screenshots/index.html. Only the gallery and what it needs are built.
screenshots: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target ZandrexScreenGallery
	@bash scripts/screenshots.sh $(BUILD_DIR)

# The sanitizer runs take CTEST_ARGS as well, to run a part of the suite:
#   make test-tsan CTEST_ARGS='-R ^(transport|native)_'
CTEST_ARGS ?=

test-asan: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZR_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

test-tsan: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZR_SANITIZE_THREAD=ON
	cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

bench: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target zr_benchmarks
	@for b in $(BUILD_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true

# The server for one's own computers (README, "Two computers"), as root: the program as
# zandrex-server, its systemd unit, and the unprivileged account it runs under. With DESTDIR the
# files go below it and no account is made (for packaging).
PREFIX ?= /usr/local
install-server: configure
	cmake --build $(BUILD_DIR) --target ZandrexLocalService -j $(JOBS)
	install -D -m 0755 $(BUILD_DIR)/bin/ZandrexLocalService $(DESTDIR)$(PREFIX)/bin/zandrex-server
	sed 's|/usr/local/bin/zandrex-server|$(PREFIX)/bin/zandrex-server|' tools/localservice/zandrex-server.service \
	  > $(BUILD_DIR)/zandrex-server.service
	install -D -m 0644 $(BUILD_DIR)/zandrex-server.service $(DESTDIR)/etc/systemd/system/zandrex-server.service
	@if [ -z "$(DESTDIR)" ]; then \
	  id -u zandrex-server >/dev/null 2>&1 || \
	    useradd --system --home-dir /var/lib/zandrex-server --no-create-home --shell /usr/sbin/nologin zandrex-server; \
	  systemctl daemon-reload 2>/dev/null || true; \
	  echo "Installed. Set this machine's --listen and --name: systemctl edit zandrex-server; then:"; \
	  echo "  systemctl enable --now zandrex-server"; \
	fi

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR)
