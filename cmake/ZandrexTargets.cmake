# Helpers that keep every folder's CMakeLists short: a folder is one library,
# its sources are the .cpp files beside it (and in linux/ for platform code),
# and its tests are every *_test.cpp file under tests/<folder>/.

# zr_folder_library(<target> [SUBDIRS d...] PUBLIC_LIBS l... PRIVATE_LIBS l...)
function(zr_folder_library target)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  add_library(${target} STATIC ${sources})
  # Public headers are included as <folder/file.h>.
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# Leak checking in the sanitizer build ignores what third-party libraries allocate while their
# constructors run (GLib keeps one buffer for the life of the process).
set(ZR_LSAN_OPTIONS "suppressions=${CMAKE_SOURCE_DIR}/tests/lsan_suppressions.txt")

# The thread-sanitizer build: reports inside GLib and GStreamer that the sanitizer cannot judge
# are suppressed (the file says why, one by one); any other report fails the test (exit code 66,
# after every report of the run is printed).
#
# ignore_noninstrumented_modules: the copies, compares and frees that libraries built without the
# sanitizer make through its interceptors (GStreamer's SCTP and DTLS elements copy every packet)
# are not checked. Checked, they raised a report on nearly every packet, each dropped by the
# suppressions only after the sanitizer had searched its ever-growing list of racy addresses:
# SCTP moved MiB-sized messages at a few KB/s and the two-peer tests ran out of time. Every access
# of our own code is still checked, and locks and threads are still followed in every library.
set(ZR_TSAN_OPTIONS "suppressions=${CMAKE_SOURCE_DIR}/tests/tsan_suppressions.txt:ignore_noninstrumented_modules=1:second_deadlock_stack=1:halt_on_error=0:exitcode=66")

# Tests that run GLib code need full stacks for a leak report (GLib is built without frame
# pointers, so the fast unwinder stops inside it and the suppression above could not match).
# Full stacks make every allocation slower, so only such tests ask for them.
function(zr_test_full_leak_stacks test)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "LSAN_OPTIONS=${ZR_LSAN_OPTIONS}:fast_unwind_on_malloc=0")
endfunction()

# How many times slower the sanitizer builds run the same code: the factors of
# tests/support/sanitizer_slowdown.h, which stretches the waits inside the tests alike.
if(ZR_SANITIZE_THREAD)
  set(ZR_SANITIZER_SLOWDOWN 10)
elseif(ZR_SANITIZE)
  set(ZR_SANITIZER_SLOWDOWN 4)
else()
  set(ZR_SANITIZER_SLOWDOWN 1)
endif()

# A test's time limit: the seconds it has in the normal build, stretched by that factor in a
# sanitizer build.
function(zr_test_timeout test seconds)
  math(EXPR scaled "${seconds} * ${ZR_SANITIZER_SLOWDOWN}")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${scaled})
endfunction()

# zr_folder_tests(LIBS l... [TIMEOUT s] [LABELS l...] [RESOURCE_LOCK r])
# One executable and one CTest test per *_test.cpp file of the current folder. Each test's
# environment takes ZR_TEST_ENVIRONMENT as well (a list of NAME=VALUE) when the caller sets it.
function(zr_folder_tests)
  cmake_parse_arguments(ARG "" "TIMEOUT;RESOURCE_LOCK" "LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix ${folder})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(test_source ${tests})
    get_filename_component(name ${test_source} NAME_WE)
    set(exe ${prefix}_${name})
    add_executable(${exe} ${test_source})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} zr_test_support GTest::gmock GTest::gtest)
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${exe} COMMAND ${exe})
    set_tests_properties(${exe} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZR_BUILD_BIN=${CMAKE_BINARY_DIR}/bin;LSAN_OPTIONS=${ZR_LSAN_OPTIONS};TSAN_OPTIONS=${ZR_TSAN_OPTIONS};${ZR_TEST_ENVIRONMENT}")
    zr_test_timeout(${exe} ${ARG_TIMEOUT})
    if(ARG_LABELS)
      set_tests_properties(${exe} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    if(ARG_RESOURCE_LOCK)
      set_tests_properties(${exe} PROPERTIES RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    endif()
  endforeach()
endfunction()

# zr_test_program(name source LIBS l...)
# A second process of the tests, built into the tests' folder, where they look for it.
function(zr_test_program name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# zr_folder_benchmarks(LIBS l...)
# One Google Benchmark executable per *_bench.cpp file of the current folder.
function(zr_folder_benchmarks)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  endforeach()
endfunction()

# Tests that stream video or move a gigabyte at full speed keep several cores busy each; they run
# one at a time, so that a rate one of them expects is not starved by another.
function(zr_test_takes_media_cores test)
  set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK media_cores)
endfunction()

# Tests that type characters off the keyboard layout: such a character borrows a spare key for
# 100 ms, and a reader lagging longer (on a machine crowded by parallel tests) reads the key
# against the map already put back. They run alone.
function(zr_test_types_borrowed_keys test)
  set_property(TEST ${test} PROPERTY RUN_SERIAL TRUE)
endfunction()

# Tests that run the program itself up to its window: a started program asks other running
# instances to close (and ends when the question times out), so no two of them run at once.
function(zr_test_runs_the_program test)
  set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK zandrex_program)
endfunction()
