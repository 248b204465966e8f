# Helpers that keep the per-subsystem CMakeLists files short.
#
# Each subsystem is one static library made of every .cc file in its folder
# (sub-folders included, except those with a CMakeLists.txt of their own), so adding a file needs no edit here.

find_package(Threads REQUIRED)

# Pictures that tests leave for people to look at; kept after the test run.
set(AMBREL_PICTURE_DIR "${CMAKE_BINARY_DIR}/pictures")
file(MAKE_DIRECTORY "${AMBREL_PICTURE_DIR}")

# _ambrel_sources(<var>)
# Every .cc file below the current folder, leaving out sub-folders that have a
# CMakeLists.txt of their own (they build a target of their own).
function(_ambrel_sources var)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cc")
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(list ${own_lists})
    get_filename_component(dir "${list}" DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${dir}/")
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# ambrel_library(<name> [DEPS <targets>...] [ALONE <files>...])
# Builds src/<name> as the static library ambrel_<name>, sixteen files to a
# translation unit (a unity build: the headers and templates they share are
# compiled once per batch). File-local names are unique within a folder, so
# any file may share a batch; the ALONE files are compiled on their own for
# a reason their folder's CMakeLists.txt gives.
function(ambrel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;ALONE" ${ARGN})
  _ambrel_sources(sources)
  add_library(ambrel_${name} STATIC ${sources})
  set_target_properties(ambrel_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  if(ARG_ALONE)
    set_source_files_properties(${ARG_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    list(TRANSFORM ARG_ALONE PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    set_property(GLOBAL APPEND PROPERTY AMBREL_ALONE_SOURCES ${ARG_ALONE})
  endif()
  target_include_directories(ambrel_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(ambrel_${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY AMBREL_LIBRARIES ambrel_${name})
endfunction()

# _ambrel_test_code_flags(<target>)
# The test code itself is built without optimisation: it is compiled far more
# than it runs, while the libraries under test keep the build type's -O1. It
# keeps the address sanitizer and the arithmetic checks, but not the null,
# alignment and dynamic-type checks: on GoogleTest's code these take a third
# of the compile, and the faults they find live in the libraries, which keep
# every check.
function(_ambrel_test_code_flags target)
  if(CMAKE_BUILD_TYPE STREQUAL "Asan")
    target_compile_options(${target} PRIVATE -O0 -fno-sanitize=vptr,null,alignment)
  endif()
endfunction()

# _ambrel_test_headers()
# GoogleTest and GoogleMock dominate a test file's compile time. Their
# precompiled header is built once, with the test code's flags, and every
# test program includes that one.
function(_ambrel_test_headers)
  if(TARGET ambrel_test_headers)
    return()
  endif()
  set(source "${CMAKE_BINARY_DIR}/ambrel_test_headers.cc")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// The precompiled header's own translation unit.\n")
  add_library(ambrel_test_headers OBJECT "${source}")
  target_link_libraries(ambrel_test_headers PRIVATE GTest::gmock GTest::gtest)
  _ambrel_test_code_flags(ambrel_test_headers)
  target_precompile_headers(ambrel_test_headers PRIVATE <gmock/gmock.h> <gtest/gtest.h> <string> <vector>)
endfunction()

# ambrel_test(<name> [DEPS <targets>...])
# Builds every .cc file of tests/<name> into one GoogleTest executable.
function(ambrel_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  _ambrel_sources(sources)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} ambrel_testsupport GTest::gmock GTest::gtest_main)
  _ambrel_test_code_flags(${name}_tests)
  _ambrel_test_headers()
  target_precompile_headers(${name}_tests REUSE_FROM ambrel_test_headers)
  target_compile_definitions(${name}_tests PRIVATE
    AMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    AMBREL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    AMBREL_TEST_PICTURE_DIR="${AMBREL_PICTURE_DIR}"
    AMBREL_DEV_TOOL="$<TARGET_FILE:ambrel-dev>")
  add_dependencies(${name}_tests ambrel-dev)
  # Test files are compiled sixteen to a translation unit: each one
  # instantiates again the same GoogleTest, container and library templates,
  # which is most of its compile time. File-local helpers therefore need names
  # unique within their test folder.
  set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  _ambrel_add_suites(${name}_tests "${name}.")
endfunction()

# ambrel_tsan_test(<name> TESTS <files>... SOURCES <files>... [ARGS <arguments>...])
# Builds the test program <name>_tests under ThreadSanitizer alone: from its
# test files and the library sources it needs (no AddressSanitizer code mixed
# in), the sanitizer flags after the build type's, and registers it as the
# CTest entry <name>, run with ARGS and stopping at the first race. The
# library sources are compiled sixteen to a translation unit, as in their
# libraries, leaving alone the files their libraries leave alone; the test
# files are compiled alone.
function(ambrel_tsan_test test)
  cmake_parse_arguments(ARG "" "" "TESTS;SOURCES;ARGS" ${ARGN})
  set(name ${test}_tests)
  add_executable(${name} ${ARG_TESTS} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  get_property(alone GLOBAL PROPERTY AMBREL_ALONE_SOURCES)
  set_source_files_properties(${ARG_TESTS} ${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
  target_compile_options(${name} PRIVATE -fno-sanitize=all -fsanitize=thread)
  target_link_options(${name} PRIVATE -fno-sanitize=all -fsanitize=thread)
  target_link_libraries(${name} PRIVATE GTest::gtest_main Threads::Threads)
  add_test(NAME ${test} COMMAND ${name} ${ARG_ARGS})
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1")
endfunction()

# _ambrel_add_suites(<target> <prefix>)
# Registers one CTest entry per GoogleTest suite of <target>, named
# <prefix><suite>; the suites are listed after each link (GTestSuites.cmake).
function(_ambrel_add_suites target prefix)
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}"
      -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
      -D "TEST_PREFIX=${prefix}"
      -D "TEST_ENVIRONMENT=ASAN_OPTIONS=detect_leaks=1"
      -D "TEST_TIMEOUT=900"
      -D "CTEST_FILE=${ctest_file}"
      -P "${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake"
    BYPRODUCTS "${ctest_file}"
    VERBATIM)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(WRITE "${include_file}"
    "if(EXISTS \"${ctest_file}\")\n"
    "  include(\"${ctest_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# ambrel_python_tests(<glob> [TIMEOUT <seconds>] [ENV <name=value>...])
# Adds every python script of the current test folder matching <glob> as one
# test of its own, named after the script, with the given environment. The
# time-out only ends a hang: a script that runs seconds on an idle machine can
# take minutes on a busy one.
function(ambrel_python_tests pattern)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ENV" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  file(GLOB scripts CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${pattern}")
  foreach(script ${scripts})
    get_filename_component(name "${script}" NAME_WE)
    add_test(NAME ${name} COMMAND /usr/bin/python3 "${script}")
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "${ARG_ENV};PYTHONDONTWRITEBYTECODE=1"
      TIMEOUT ${ARG_TIMEOUT})
  endforeach()
endfunction()
