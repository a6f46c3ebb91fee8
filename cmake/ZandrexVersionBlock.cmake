# The version block: every program and shared library we build carries the project version and
# the twelve version strings in an ELF note, so that the program can read the version and the
# original file name of an executable, running or not, without starting it.

set(ZR_VERSION_NOTE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version_note.c.in)
set(ZR_VERSION_COMPANY "Zandrex")
set(ZR_VERSION_PRODUCT "Zandrex Remote")

# zr_version_block(<target> [ORIGINAL_FILE_NAME n] [DESCRIPTION d] [FILE_VERSION a.b.c.d]
#                  [PRODUCT_VERSION a.b.c.d])
# Gives the target its block; a target that has one keeps it. The original file name defaults to
# the file the target builds; both versions default to the project's.
function(zr_version_block target)
  cmake_parse_arguments(ARG "" "ORIGINAL_FILE_NAME;DESCRIPTION;FILE_VERSION;PRODUCT_VERSION" "" ${ARGN})
  get_target_property(has_block ${target} ZR_VERSION_BLOCK)
  if(has_block)
    return()
  endif()
  foreach(field FILE_VERSION PRODUCT_VERSION)
    if(NOT ARG_${field})
      set(ARG_${field} ${PROJECT_VERSION})
    endif()
    string(REPLACE "." "," numbers "${ARG_${field}}")
    set(ZR_NOTE_${field} "${numbers}")
  endforeach()
  if(NOT ARG_ORIGINAL_FILE_NAME)
    set(ARG_ORIGINAL_FILE_NAME "$<TARGET_FILE_NAME:${target}>")
  endif()
  if(NOT ARG_DESCRIPTION)
    set(ARG_DESCRIPTION "${ZR_VERSION_PRODUCT} ${target}")
  endif()
  # CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, LegalTrademarks,
  # OriginalFileName, ProductName, ProductVersion, Comments, PrivateBuild, SpecialBuild.
  set(values "${ZR_VERSION_COMPANY}" "${ARG_DESCRIPTION}" "${ARG_FILE_VERSION}" "${target}"
    "Copyright (C) ${ZR_VERSION_COMPANY}" "" "${ARG_ORIGINAL_FILE_NAME}" "${ZR_VERSION_PRODUCT}"
    "${ARG_PRODUCT_VERSION}" "" "" "")
  set(strings "")
  foreach(value IN LISTS values)
    if(value MATCHES "[\"\\\\]")
      message(FATAL_ERROR "version string of ${target} holds a quote or backslash: ${value}")
    endif()
    # One literal per string: "\0" directly followed by a digit would read as an octal escape.
    string(APPEND strings " \"${value}\" \"\\0\"")
  endforeach()
  set(ZR_NOTE_STRINGS "${strings}")
  set(ZR_NOTE_TARGET ${target})
  set(configured ${CMAKE_BINARY_DIR}/version_blocks/${target}.c.in)
  set(generated ${CMAKE_BINARY_DIR}/version_blocks/${target}.c)
  configure_file(${ZR_VERSION_NOTE_TEMPLATE} ${configured} @ONLY)
  file(GENERATE OUTPUT ${generated} INPUT ${configured})
  target_sources(${target} PRIVATE ${generated})
  set_target_properties(${target} PROPERTIES ZR_VERSION_BLOCK ON)
endfunction()

# Every executable and shared library defined under `dir` (recursively) that has no block yet
# gets the default one.
function(zr_version_block_everywhere dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      zr_version_block(${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    zr_version_block_everywhere(${subdir})
  endforeach()
endfunction()
