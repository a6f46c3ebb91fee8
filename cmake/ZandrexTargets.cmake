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
  zr_unity_build(${target})
endfunction()

# Unity build (ZR_UNITY_BUILD, on by default): a library's sources are compiled a batch at a time,
# one compile per batch, so the standard library's and Qt's headers, which are most of each compile,
# are read and instantiated once per batch instead of once per file (a batch of twelve took a fifth
# of the time of its files compiled one by one). Each batch is one translation unit, so:
# - a source whose includes reach X11's, GLib's or GStreamer's headers, or that defines a macro of
#   its own, or that opens one of our namespaces with a using-directive, is compiled alone: those
#   macros (None, Bool, Status, signals...) and names would change the meaning of the files after
#   it in its batch (test files that open the same namespaces of ours share batches of their own);
# - two sources that define a file-scope name alike (a helper in an anonymous namespace, a
#   constant) are put in different batches; a name this scan misses shows as a redefinition error.
# Each batch is also one object of its static library, and a program that needs one of its sources
# links them all, with what they need in turn. So:
# - a source that reaches a shared library of ours the batched libraries link (through its
#   includes, or the sources defining what the headers it includes declare) shares batches only
#   with sources that reach it too: the companion programs run from a folder of their own without
#   those libraries beside them, and a batch would otherwise make them need one
#   (zr_runs_alone checks that none does).
option(ZR_UNITY_BUILD "Compile each library's sources in batches" ON)
# The test files of a folder program in batches too (zr_batch_folder_tests): a test file spends
# most of its compile reading gtest's, Qt's and the standard library's headers, and a batch of
# twelve reads them once. On wherever the libraries are batched; a work tree that turns batches
# off for its compiler cache (whose batch sources name the tree's own paths, so no other tree can
# reuse their objects) compiles its test files one by one too, unless it asks for both.
option(ZR_UNITY_TESTS "Compile each folder program's test files in batches" ${ZR_UNITY_BUILD})
set(ZR_UNITY_BATCH_SIZE 12 CACHE STRING "Sources per unity batch")

# Sets <out> to the headers and sources of ours that <file> includes with quotes, as full paths.
# Results are remembered for the whole configure run.
function(zr_quoted_includes file out)
  get_property(known GLOBAL PROPERTY "zr_includes_${file}" SET)
  if(known)
    get_property(result GLOBAL PROPERTY "zr_includes_${file}")
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  set(result "")
  get_filename_component(dir ${file} DIRECTORY)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    if(line MATCHES "\"([^\"]+)\"")
      set(header ${CMAKE_SOURCE_DIR}/${CMAKE_MATCH_1})
      if(NOT EXISTS ${header})
        set(header ${dir}/${CMAKE_MATCH_1})
      endif()
      if(EXISTS ${header})
        cmake_path(NORMAL_PATH header)
        list(APPEND result ${header})
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "zr_includes_${file}" "${result}")
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Sets <out> to TRUE when <file>, or a header of ours it includes (at any depth), includes a
# system header whose name matches ZR_<kind>_HEADERS. Results are remembered for the whole
# configure run.
# MACRO: headers with leaking macros; GLIB: GLib's and GStreamer's, which use names Qt's headers
# define as macros (signals, slots) and so must come before them.
set(ZR_MACRO_HEADERS "<(X11|gst|glib|gio|xcb)[/.>]|<glib")
set(ZR_GLIB_HEADERS "<(gst|glib|gio)[/.>]|<glib")
function(zr_reaches_headers file kind out)
  get_property(known GLOBAL PROPERTY "zr_${kind}_headers_${file}" SET)
  if(known)
    get_property(result GLOBAL PROPERTY "zr_${kind}_headers_${file}")
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "zr_${kind}_headers_${file}" FALSE)  # an include cycle ends here
  set(result FALSE)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line ${includes})
    if(line MATCHES "${ZR_${kind}_HEADERS}")
      set(result TRUE)
      break()
    endif()
  endforeach()
  if(NOT result)
    zr_quoted_includes(${file} headers)
    foreach(header ${headers})
      zr_reaches_headers(${header} ${kind} reaches)
      if(reaches)
        set(result TRUE)
        break()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY "zr_${kind}_headers_${file}" ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Sets <out> to the sources that define what <header> declares: those of its name beside it or in
# linux/ beside it, with or without the suffix _linux.
function(zr_header_sources header out)
  get_filename_component(dir ${header} DIRECTORY)
  get_filename_component(stem ${header} NAME_WE)
  set(result "")
  foreach(candidate ${dir}/${stem}.cpp ${dir}/${stem}_linux.cpp ${dir}/linux/${stem}.cpp ${dir}/linux/${stem}_linux.cpp)
    if(EXISTS ${candidate})
      list(APPEND result ${candidate})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Sets <out> to TRUE when <file> reaches a header of the shared libraries of ours that the batched
# libraries link (zr_unity_ties): by including it, or by including a header whose sources
# (zr_header_sources) reach it, at any depth. Results are remembered for the whole configure run.
function(zr_reaches_ties file out)
  get_property(known GLOBAL PROPERTY "zr_ties_${file}" SET)
  if(known)
    get_property(result GLOBAL PROPERTY "zr_ties_${file}")
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "zr_ties_${file}" FALSE)  # a cycle ends here
  get_property(ties GLOBAL PROPERTY zr_unity_ties)
  set(result FALSE)
  if(file IN_LIST ties)
    set(result TRUE)
  else()
    zr_quoted_includes(${file} headers)
    foreach(header ${headers})
      zr_reaches_ties(${header} reaches)
      if(NOT reaches)
        zr_header_sources(${header} definitions)
        foreach(definition ${definitions})
          if(NOT definition STREQUAL file)
            zr_reaches_ties(${definition} reaches)
            if(reaches)
              break()
            endif()
          endif()
        endforeach()
      endif()
      if(reaches)
        set(result TRUE)
        break()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY "zr_ties_${file}" ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Sets <out> to the names <file> defines at file scope (zr_file_scope_names, which also decides
# whether the file can share a batch at all).
function(zr_scan_file_scope_names file out)
  set(names "")
  file(STRINGS ${file} lines REGEX "^[A-Za-z]")
  foreach(line ${lines})
    # A using-directive declares no name, and the same one (the standard library's literals; one
    # of our namespaces keeps the file alone) may stand in two files of a batch; a
    # using-declaration declares the name it brings in. Read as names ("namespace", the
    # qualifier), they kept every file opening the literals apart from every other. Only the test
    # files' batches read them so (REPEATABLE_USING): the libraries' batches, chosen the old way,
    # are the ones their build has been checked with.
    #
    # Those batches also take a using-declaration or an alias that another file of the batch
    # repeats word for word (`using nlohmann::ordered_json;`, `using Fake = FakeDisplayConfiguration;`):
    # the language allows a name to be declared again at namespace scope as the same thing, so
    # they are read as NAME=WHAT, which clashes only with a NAME that is something else
    # (zr_assign_target_batches).
    if(ARGV2 STREQUAL "REPEATABLE_USING" AND line MATCHES "^using (namespace [A-Za-z_:]+ *;|(([A-Za-z_][A-Za-z_0-9:]*)::([A-Za-z_][A-Za-z_0-9]*)) *;)")
      if(CMAKE_MATCH_4)
        list(APPEND names "${CMAKE_MATCH_4}=${CMAKE_MATCH_2}")
      endif()
      continue()
    endif()
    if(ARGV2 STREQUAL "REPEATABLE_USING" AND line MATCHES "^using ([A-Za-z_][A-Za-z_0-9]*) *= *([^][;]*);")
      string(REPLACE " " "" what "${CMAKE_MATCH_2}")
      list(APPEND names "${CMAKE_MATCH_1}=${what}")
      continue()
    endif()
    if(line MATCHES "^(struct|class|enum class|enum|union|using|namespace) ([A-Za-z_][A-Za-z_0-9]*)")
      if(NOT CMAKE_MATCH_1 STREQUAL "namespace")
        list(APPEND names ${CMAKE_MATCH_2})
      endif()
    elseif(line MATCHES "^[A-Za-z_][^=({;]*[ *&]([A-Za-z_][A-Za-z_0-9]*) *(=|\\(|\\{|;|\\[)")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Sets <out> to the names that the headers under tests/ that <file> includes (at any depth) define
# at file scope, each as NAME=#<header> (a repeatable declaration: one header is read once).
function(zr_test_header_names file out)
  set(result "")
  set(seen "")
  zr_quoted_includes(${file} pending)
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST seen OR NOT header MATCHES "^${CMAKE_SOURCE_DIR}/tests/.*\\.h$")
      continue()
    endif()
    list(APPEND seen ${header})
    get_property(known GLOBAL PROPERTY "zr_header_names_${header}" SET)
    if(NOT known)
      zr_scan_file_scope_names(${header} scanned REPEATABLE_USING)
      set(header_names "")
      foreach(name ${scanned})
        if(NOT name MATCHES "=")
          set(name "${name}=#${header}")
        endif()
        list(APPEND header_names "${name}")
      endforeach()
      set_property(GLOBAL PROPERTY "zr_header_names_${header}" "${header_names}")
    endif()
    get_property(header_names GLOBAL PROPERTY "zr_header_names_${header}")
    list(APPEND result ${header_names})
    zr_quoted_includes(${header} more)
    list(APPEND pending ${more})
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Sets <out> to the names <file> defines at file scope (lines that start in the first column:
# constants, functions, types, aliases), or to "#alone" when the file must be compiled alone.
# Sets <out>_directives to the file's using-directives of our own namespaces (REPEATABLE_USING).
function(zr_file_scope_names file out)
  zr_reaches_headers(${file} MACRO reaches)
  file(STRINGS ${file} defines REGEX "^#[ \t]*define")
  # A using-directive of our own namespaces stays in force in the files after it in a batch, where
  # its names meet theirs (the standard library's literal namespaces add nothing that could).
  # Test files that open the same fixture namespaces (quol_test, accounts_test...) bring in the
  # same names themselves, so the test files' batches take them together
  # (zr_assign_target_batches); a file with other directives, or none, joins none of their batches.
  file(STRINGS ${file} directives REGEX "^[ \t]*using namespace ")
  list(FILTER directives EXCLUDE REGEX "using namespace std(::[a-z_]*literals)?;")
  string(REGEX MATCHALL "using namespace [A-Za-z_:]+" opened "${directives}")
  list(TRANSFORM opened REPLACE "^using namespace " "")
  list(SORT opened)
  list(REMOVE_DUPLICATES opened)
  list(JOIN opened "," opened)
  set(${out}_directives "${opened}" PARENT_SCOPE)
  if(directives AND ARGV2 STREQUAL "REPEATABLE_USING")
    set(directives "")
  endif()
  if(reaches OR defines OR directives)
    set(${out} "#alone" PARENT_SCOPE)
    return()
  endif()
  zr_scan_file_scope_names(${file} names ${ARGV2})
  # A test file's batch also meets the names that the test headers it includes (its folder's
  # fixtures, tests/support/) define at file scope, at any depth: read as NAME=#<header>, they part
  # it from a file that defines NAME itself, not from another file that includes the same header.
  # (The program's headers are not read: their names, mostly in namespaces of their own, kept
  # apart a tenth of the files that share batches; a test's own name that meets one of them in a
  # batch shows as a compile error, and the test renames its helper.)
  if(ARGV2 STREQUAL "REPEATABLE_USING")
    zr_test_header_names(${file} header_names)
    list(APPEND names ${header_names})
  endif()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Marks <target> for batches; they are chosen once every target is known
# (zr_assign_unity_batches), since a library may link shared libraries defined after it.
# With ALWAYS the target is batched whether or not ZR_UNITY_BUILD is on (the test files' batches
# have an option of their own, ZR_UNITY_TESTS).
function(zr_unity_build target)
  if(NOT ZR_UNITY_BUILD AND NOT "${ARGV1}" STREQUAL "ALWAYS")
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  get_property(scheduled GLOBAL PROPERTY zr_unity_targets SET)
  if(NOT scheduled)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zr_assign_unity_batches)
  endif()
  set_property(GLOBAL APPEND PROPERTY zr_unity_targets ${target})
endfunction()

# Sets zr_unity_ties to the headers of the shared libraries of ours that the batched targets link.
function(zr_find_unity_ties targets)
  set(ties "")
  foreach(target ${targets})
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link ${links})
      if(NOT TARGET ${link})
        continue()
      endif()
      get_target_property(type ${link} TYPE)
      get_target_property(imported ${link} IMPORTED)
      if(NOT type STREQUAL "SHARED_LIBRARY" OR imported)
        continue()
      endif()
      get_target_property(link_sources ${link} SOURCES)
      get_target_property(link_dir ${link} SOURCE_DIR)
      foreach(source ${link_sources})
        if(source MATCHES "\\.h$")
          if(NOT IS_ABSOLUTE ${source})
            set(source ${link_dir}/${source})
          endif()
          cmake_path(NORMAL_PATH source)
          list(APPEND ties ${source})
        endif()
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES ties)
  set_property(GLOBAL PROPERTY zr_unity_ties ${ties})
endfunction()

# Puts the sources of every target zr_unity_build marked into batches (UNITY_GROUP) of at most
# ZR_UNITY_BATCH_SIZE, each source in the first batch of its kind (reaching a shared library of
# ours or not) that defines none of its file-scope names; the sources that must be alone get no
# batch and are compiled one by one.
function(zr_assign_unity_batches)
  get_property(targets GLOBAL PROPERTY zr_unity_targets)
  zr_find_unity_ties("${targets}")
  foreach(target ${targets})
    zr_assign_target_batches(${target})
  endforeach()
endfunction()

# The batches of one target (a function of its own: the batch_* variables start empty).
function(zr_assign_target_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(test_files ${target} ZR_BATCHED_TEST_FILES)
  set(using "")
  if(test_files)
    set(using REPEATABLE_USING)
  endif()
  set(batch_count 0)
  set(alone_count 0)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    zr_file_scope_names(${source} names ${using})
    if(names STREQUAL "#alone")
      zr_reaches_headers(${source} GLIB glib)
      if(glib)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
      math(EXPR alone_count "${alone_count} + 1")
      continue()
    endif()
    # A folder's test files are linked into its program all together, whichever batch they are
    # in, so what they reach does not part them (it parts a library's sources: a program takes a
    # whole batch of a library for one of them).
    if(test_files)
      set(kind "")
    else()
      zr_reaches_ties(${source} kind)
    endif()
    string(APPEND kind "/${names_directives}")
    set(chosen "")
    foreach(batch RANGE ${batch_count})
      if(batch EQUAL batch_count)
        break()
      endif()
      list(LENGTH batch_${batch}_files size)
      if(size GREATER_EQUAL ZR_UNITY_BATCH_SIZE OR NOT batch_${batch}_kind STREQUAL kind)
        continue()
      endif()
      set(clash FALSE)
      foreach(name ${names})
        string(REGEX REPLACE "=.*" "" base "${name}")
        if(base IN_LIST batch_${batch}_names OR
           (base IN_LIST batch_${batch}_declared AND NOT name IN_LIST batch_${batch}_declarations))
          set(clash TRUE)
          break()
        endif()
      endforeach()
      if(NOT clash)
        set(chosen ${batch})
        break()
      endif()
    endforeach()
    if(chosen STREQUAL "")
      set(chosen ${batch_count})
      set(batch_${chosen}_kind ${kind})
      math(EXPR batch_count "${batch_count} + 1")
    endif()
    list(APPEND batch_${chosen}_files ${source})
    # Plain names, and the repeatable declarations (NAME=WHAT) with the names they declare.
    foreach(name ${names})
      if(name MATCHES "^([^=]*)=")
        list(APPEND batch_${chosen}_declarations "${name}")
        list(APPEND batch_${chosen}_declared ${CMAKE_MATCH_1})
      else()
        list(APPEND batch_${chosen}_names ${name})
      endif()
    endforeach()
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${target}_${chosen}")
  endforeach()
  math(EXPR compiles "${batch_count} + ${alone_count}")
  zr_precompiled_headers(${target} ${compiles})
endfunction()

# A program that runs from a folder of its own, as a carried companion does: it must not need a
# library of ours that is not put beside it there (BESIDE), which a batch taken in for one of its
# sources could bring along. Checked after each link.
function(zr_runs_alone target)
  cmake_parse_arguments(ARG "" "" "BESIDE" ${ARGN})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D program=$<TARGET_FILE:${target}> -D "beside=${ARG_BESIDE}"
      -D objdump=${CMAKE_OBJDUMP} -P ${CMAKE_SOURCE_DIR}/cmake/ZandrexRunsAlone.cmake
    VERBATIM)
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
# One CTest test per *_test.cpp file of the current folder, named <folder>_<file> as the file's
# target; the files of a folder share one test program, <folder>_tests, so that a folder costs one
# link, not one per file. Each file is an object library of that name, so that a folder's
# CMakeLists gives one test its own compile definitions, libraries and dependencies with the
# usual target_* calls; its CTest test runs the program with --zr_source=<file>, which selects the
# cases written in that file (tests/support/test_selection.h), in a process of its own as before.
# A further test, <folder>_tests_sources, checks that every case of the program belongs to one
# file's test. What it cannot see: two files (or a file and a header of the folder) that define a
# class or inline function of one name outside an anonymous namespace; the linker keeps one of
# them for both, and the other file's cases then run code that is not theirs. Helpers of a test
# file stay in its anonymous namespace; shared fixtures have one home in tests/support/. Each test's environment takes ZR_TEST_ENVIRONMENT as well (a list of NAME=VALUE)
# when the caller sets it.
#
# A file gets a program of its own (<folder>_<file>_program) when sharing one would change what
# it tests: it has a main() of its own, or it carries data resources (zr_embed_rcdata), which are
# registered for the whole process before main() runs and would be seen by every other file's
# cases. zr_test_own_program(<test> <reason>) asks for it for another reason.
function(zr_folder_tests)
  cmake_parse_arguments(ARG "" "TIMEOUT;RESOURCE_LOCK" "LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix ${folder})
  set(program ${prefix}_tests)
  set(libs ${ARG_LIBS} zr_test_support GTest::gmock GTest::gtest)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(members "")
  foreach(test_source ${tests})
    get_filename_component(name ${test_source} NAME_WE)
    set(test ${prefix}_${name})
    add_library(${test} OBJECT ${test_source})
    target_link_libraries(${test} PRIVATE ${libs})
    # Only a file that declares Qt objects of its own needs the meta-object compiler; the others
    # skip a generator run and a compile each. (A file that gains one needs CMake run again.)
    file(STRINGS ${test_source} qt_objects REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|\\.moc\"")
    if(NOT qt_objects)
      set_target_properties(${test} PROPERTIES AUTOMOC OFF)
    endif()
    file(STRINGS ${test_source} own_main REGEX "^int main\\(")
    if(own_main)
      zr_test_own_program(${test} "it has a main() of its own")
    endif()
    set_target_properties(${test} PROPERTIES ZR_TEST_PROGRAM ${program} ZR_TEST_SOURCE ${name}.cpp)
    list(APPEND members ${test})
    add_test(NAME ${test} COMMAND $<TARGET_FILE:$<TARGET_PROPERTY:${test},ZR_TEST_PROGRAM>> --zr_source=${name}.cpp)
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZR_BUILD_BIN=${CMAKE_BINARY_DIR}/bin;LSAN_OPTIONS=${ZR_LSAN_OPTIONS};TSAN_OPTIONS=${ZR_TSAN_OPTIONS};${ZR_TEST_ENVIRONMENT}")
    zr_test_timeout(${test} ${ARG_TIMEOUT})
    if(ARG_LABELS)
      set_tests_properties(${test} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    if(ARG_RESOURCE_LOCK)
      set_tests_properties(${test} PROPERTIES RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    endif()
  endforeach()
  # The programs are made once the folder's CMakeLists has said which files need their own.
  set_property(DIRECTORY PROPERTY ZR_TEST_ENVIRONMENT_OF_${program} "${ZR_TEST_ENVIRONMENT}")
  cmake_language(EVAL CODE "cmake_language(DEFER CALL zr_link_folder_tests [[${program}]] [[${libs}]] [[${members}]])")
endfunction()

# Precompiled headers (ZR_PRECOMPILED_HEADERS: CMakeLists.txt): a target with three compiles or
# more (batches and files compiled alone) compiles the headers most of its files read once, into
# a header its batches load instead of parsing them again: the standard library's common headers
# and the JSON library, Qt's core classes when it reaches Qt, the widgets when it reaches them,
# gtest and gmock when it reaches them. Each target compiles its own, with its own flags, which
# the compiler requires of a header it loads. The files compiled alone load it too: it comes
# before their own includes, the order they keep anyway (Qt before X11, whose macros would break
# Qt's headers), and their macros and using-directives come after it; only a file that reaches
# GLib's or GStreamer's headers does not, as those must come before Qt's (ZR_GLIB_HEADERS).
set(ZR_PCH_STANDARD <algorithm> <atomic> <chrono> <functional> <map> <memory> <mutex> <optional> <string>
  <thread> <vector> <nlohmann/json.hpp>)
set(ZR_PCH_Qt6::Core <QByteArray> <QDir> <QFile> <QList> <QObject> <QString> <QStringList> <QTimer>)
set(ZR_PCH_Qt6::Widgets <QApplication> <QLabel> <QPushButton> <QWidget>)
set(ZR_PCH_GTest::gtest <gtest/gtest.h>)
set(ZR_PCH_GTest::gmock <gmock/gmock.h>)
set(ZR_PCH_REACHED Qt6::Core Qt6::Widgets GTest::gtest GTest::gmock)

# Sets <out> to the libraries <target> links, and what they link in turn.
function(zr_reached_libraries target out)
  set(reached "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    set(links "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(more ${current} ${property})
      if(more)
        list(APPEND links ${more})
      endif()
    endforeach()
    foreach(link ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link IN_LIST reached)
        continue()
      endif()
      list(APPEND reached ${link})
      if(TARGET ${link})
        get_target_property(imported ${link} IMPORTED)
        if(NOT imported)
          list(APPEND pending ${link})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

# Gives <target>, compiled in <compiles> compiles, its precompiled headers (see above).
function(zr_precompiled_headers target compiles)
  if(NOT ZR_PRECOMPILED_HEADERS OR compiles LESS 3)
    return()
  endif()
  zr_reached_libraries(${target} reached)
  set(headers ${ZR_PCH_STANDARD})
  foreach(library ${ZR_PCH_REACHED})
    if(library IN_LIST reached)
      list(APPEND headers ${ZR_PCH_${library}})
    endif()
  endforeach()
  # (C files of the target take none: the closing bracket of a header's name is spelt as the
  # generator expressions need it.)
  list(TRANSFORM headers REPLACE "^<(.+)>$" "$<$<COMPILE_LANGUAGE:CXX>:<\\1$<ANGLE-R>>")
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# zr_test_own_program(<test> <reason>)
# The folder test <test> runs from a program of its own; the reason is shown by CMake's --trace
# and belongs in a comment beside the call.
function(zr_test_own_program test reason)
  set_target_properties(${test} PROPERTIES ZR_OWN_PROGRAM "${reason}")
endfunction()

# zr_add_test_again(<name> <test> [args...])
# A further CTest test <name> that runs the cases of the folder test <test> again, with args.
function(zr_add_test_again name test)
  get_target_property(source ${test} ZR_TEST_SOURCE)
  add_test(NAME ${name} COMMAND $<TARGET_FILE:$<TARGET_PROPERTY:${test},ZR_TEST_PROGRAM>> --zr_source=${source} ${ARGN})
endfunction()

# Sets <out> to the compile definitions <target> has beyond its folder's, or to "#own" when it has
# compile options or include folders of its own, or a definition other than a string constant
# NAME="...", which could be a switch that changes what the other files of a batch compile.
function(zr_test_own_definitions target out)
  foreach(property COMPILE_OPTIONS INCLUDE_DIRECTORIES)
    get_target_property(own ${target} ${property})
    get_directory_property(folder ${property})
    if(NOT own)
      set(own "")
    endif()
    if(NOT "${own}" STREQUAL "${folder}")
      set(${out} "#own" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  get_target_property(own ${target} COMPILE_DEFINITIONS)
  get_directory_property(folder COMPILE_DEFINITIONS)
  if(NOT own)
    set(own "")
  endif()
  if(own AND folder)
    list(REMOVE_ITEM own ${folder})
  endif()
  foreach(definition ${own})
    if(NOT definition MATCHES "^[A-Za-z_][A-Za-z_0-9]*=\".*\"$")
      set(${out} "#own" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} ${own} PARENT_SCOPE)
endfunction()

# Sets <out> to the text of the conditional lines (#if, #ifdef, #ifndef, #elif) of <files> and of
# the headers of ours they include.
function(zr_conditional_lines files out)
  set(result "")
  foreach(file ${files})
    zr_quoted_includes(${file} headers)
    foreach(read ${file} ${headers})
      file(STRINGS ${read} lines REGEX "^[ \t]*#[ \t]*(if|elif)")
      string(APPEND result " ${lines}")
    endforeach()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# With ZR_UNITY_TESTS, the test files of a folder's program that its CMakeLists left as made (no
# options or include folders of their own) are compiled in batches, in one object library of the
# program (zr_unity_build); their own object libraries are then left out of the build. Each test
# keeps its file name (a batch includes the files), so --zr_source still selects its tests.
# Sets <out> to what the program links instead of <members>.
#
# A test given string constants of its own (the paths of its second processes: NAME="...") is
# batched too, and the batches are compiled with every such definition of the folder: a file that
# never names one is compiled as without it. Kept apart: a test whose definition names a macro that
# another test of the folder defines to another value, or that a file of the folder (or a header
# of ours it includes) tests with #if/#ifdef, whose meaning the definition would change.
function(zr_batch_folder_tests program members out)
  if(NOT ZR_UNITY_TESTS)
    set(${out} ${members} PARENT_SCOPE)
    return()
  endif()
  set(kept "")
  set(sources "")
  set(links "")
  set(dependencies "")
  set(automoc OFF)
  set(definitions "")
  set(folder_sources "")
  foreach(test IN LISTS members)
    get_target_property(test_sources ${test} SOURCES)
    get_target_property(test_source_dir ${test} SOURCE_DIR)
    list(TRANSFORM test_sources PREPEND ${test_source_dir}/ REGEX "^[^/]")
    list(APPEND folder_sources ${test_sources})
  endforeach()
  zr_conditional_lines("${folder_sources}" conditions)
  foreach(test IN LISTS members)
    zr_test_own_definitions(${test} own_definitions)
    set(own_flags FALSE)
    foreach(definition ${own_definitions})
      string(REGEX REPLACE "=.*" "" name "${definition}")
      set(same_name ${definitions})
      list(FILTER same_name INCLUDE REGEX "^${name}=")
      if(definition STREQUAL "#own" OR conditions MATCHES "[^A-Za-z_0-9]${name}([^A-Za-z_0-9]|$)"
         OR (same_name AND NOT definition IN_LIST same_name))
        set(own_flags TRUE)
        break()
      endif()
    endforeach()
    if(own_flags)
      list(APPEND kept ${test})
      continue()
    endif()
    list(APPEND definitions ${own_definitions})
    get_target_property(test_sources ${test} SOURCES)
    get_target_property(test_source_dir ${test} SOURCE_DIR)
    foreach(source ${test_sources})
      if(NOT IS_ABSOLUTE ${source})
        set(source ${test_source_dir}/${source})
      endif()
      list(APPEND sources ${source})
    endforeach()
    get_target_property(test_links ${test} LINK_LIBRARIES)
    list(APPEND links ${test_links})
    # What the folder's CMakeLists made the test wait for (its second processes) comes along.
    get_target_property(test_dependencies ${test} MANUALLY_ADDED_DEPENDENCIES)
    if(test_dependencies)
      list(APPEND dependencies ${test_dependencies})
    endif()
    get_target_property(test_automoc ${test} AUTOMOC)
    if(test_automoc)
      set(automoc ON)
    endif()
    set_target_properties(${test} PROPERTIES EXCLUDE_FROM_ALL ON)
  endforeach()
  if(NOT sources)
    set(${out} ${members} PARENT_SCOPE)
    return()
  endif()
  list(REMOVE_DUPLICATES links)
  set(batched ${program}_batched)
  add_library(${batched} OBJECT ${sources})
  target_link_libraries(${batched} PRIVATE ${links})
  if(definitions)
    list(REMOVE_DUPLICATES definitions)
    target_compile_definitions(${batched} PRIVATE ${definitions})
  endif()
  set_target_properties(${batched} PROPERTIES AUTOMOC ${automoc})
  set_target_properties(${batched} PROPERTIES ZR_BATCHED_TEST_FILES ON)
  # A test's fixture lives in its file's anonymous namespace; included into a batch, the file is no
  # longer the main file, and GCC then warns of every test derived from such a fixture.
  target_compile_options(${batched} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  zr_unity_build(${batched} ALWAYS)
  if(dependencies)
    list(REMOVE_DUPLICATES dependencies)
    add_dependencies(${batched} ${dependencies})
  endif()
  target_link_libraries(${program} PRIVATE ${links})
  set(${out} ${kept} ${batched} PARENT_SCOPE)
endfunction()

function(zr_link_folder_tests program libs members)
  set(shared "")
  set(sources "")
  foreach(test IN LISTS members)
    get_target_property(own ${test} ZR_OWN_PROGRAM)
    if(own)
      add_executable(${test}_program)
      target_link_libraries(${test}_program PRIVATE ${libs} ${test})
      set_target_properties(${test}_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      set_target_properties(${test} PROPERTIES ZR_TEST_PROGRAM ${test}_program)
    else()
      list(APPEND shared ${test})
      get_target_property(source ${test} ZR_TEST_SOURCE)
      list(APPEND sources ${source})
    endif()
  endforeach()
  if(NOT shared)
    return()
  endif()
  add_executable(${program})
  zr_batch_folder_tests(${program} "${shared}" shared)
  target_link_libraries(${program} PRIVATE ${libs} ${shared})
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  list(JOIN sources "," sources)
  get_property(environment DIRECTORY PROPERTY ZR_TEST_ENVIRONMENT_OF_${program})
  add_test(NAME ${program}_sources COMMAND ${program} --zr_check_sources=${sources})
  set_tests_properties(${program}_sources PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=${ZR_LSAN_OPTIONS};TSAN_OPTIONS=${ZR_TSAN_OPTIONS};${environment}")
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

# Tests that stream video or move data at full speed keep cores busy; they do not all run at
# once, so that a rate one of them expects is not starved by another. The media cores are locks, a
# pair per four cores of the machine that configures the build (nproc: the cores this process may
# use), and at least one pair. A test that encodes HD frames, moves a gigabyte, checks a frame or send
# rate, or drives an engine that misses its deadlines beside an encoder takes a pair of them
# (zr_test_takes_media_cores): on two cores both, so it runs with no other media test; a test that
# mostly waits on its programs' screens and messages takes one (zr_test_shares_media_cores: on two
# cores those spend 30-70 % of a core each). Pairs and single locks are handed out in turn, so
# the tests' times come out near even between them. Run one after another they were the longest
# stretch of the suite (on two cores 612 s of its 667; on eight cores with two locks, 583 s of a
# 583-s suite), so CTest starts them before every other test (a higher COST runs first; the
# timings a build folder keeps of earlier runs do not override it): the others then run beside
# them instead of after them. The shared ones go first: the exclusive ones then run while the rest
# of the suite thins out (started beside the suite's first, busiest minutes, on two cores, the
# file drop between two installations once stalled long enough for its session to be taken for
# lost).
execute_process(COMMAND nproc OUTPUT_VARIABLE zr_cores OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE zr_nproc_failed)
if(zr_nproc_failed OR NOT zr_cores MATCHES "^[0-9]+$")
  set(zr_cores 2)
endif()
# A sanitizer build's media tests need as many times the cores: they get a pair per that many
# times four cores.
math(EXPR ZR_MEDIA_CORE_PAIRS "${zr_cores} / (4 * ${ZR_SANITIZER_SLOWDOWN})")
if(ZR_MEDIA_CORE_PAIRS LESS 1)
  set(ZR_MEDIA_CORE_PAIRS 1)
endif()

# The next of the `count` turns kept in the global property `turns`, from 0.
function(zr_next_turn turns count result)
  get_property(turn GLOBAL PROPERTY ${turns})
  if(NOT turn)
    set(turn 0)
  endif()
  math(EXPR next "${turn} + 1")
  set_property(GLOBAL PROPERTY ${turns} ${next})
  math(EXPR turn "${turn} % ${count}")
  set(${result} ${turn} PARENT_SCOPE)
endfunction()

function(zr_test_takes_media_cores test)
  zr_next_turn(zr_media_pair_turns ${ZR_MEDIA_CORE_PAIRS} pair)
  zr_test_set_media_locks(${test} media_cores_${pair}_first media_cores_${pair}_second)
  set_property(TEST ${test} PROPERTY COST 1000)
endfunction()

function(zr_test_shares_media_cores test)
  math(EXPR locks "${ZR_MEDIA_CORE_PAIRS} * 2")
  zr_next_turn(zr_media_share_turns ${locks} lock)
  math(EXPR pair "${lock} / 2")
  math(EXPR half "${lock} % 2")
  if(half EQUAL 0)
    zr_test_set_media_locks(${test} media_cores_${pair}_first)
  else()
    zr_test_set_media_locks(${test} media_cores_${pair}_second)
  endif()
  set_property(TEST ${test} PROPERTY COST 2000)
endfunction()

# Replaces the test's media locks (a folder's function may share them where a test of it then
# takes both), keeping its other locks.
function(zr_test_set_media_locks test)
  get_property(locks TEST ${test} PROPERTY RESOURCE_LOCK)
  list(FILTER locks EXCLUDE REGEX "^media_cores_")
  set_property(TEST ${test} PROPERTY RESOURCE_LOCK ${locks} ${ARGN})
endfunction()

# Tests that run the program itself up to its window: a started program asks other running
# instances to close (and ends when the question times out), so no two of them run at once.
function(zr_test_runs_the_program test)
  set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK zandrex_program)
endfunction()
