# Helpers that keep the per-subsystem CMakeLists files short.
#
# Each subsystem is one static library made of every .cc file in its folder
# (sub-folders included), so adding a file needs no edit here.

find_package(Threads REQUIRED)

# ambrel_library(<name> [DEPS <targets>...])
# Builds src/<name> as the static library ambrel_<name>.
function(ambrel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cc")
  add_library(ambrel_${name} STATIC ${sources})
  target_include_directories(ambrel_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(ambrel_${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY AMBREL_LIBRARIES ambrel_${name})
endfunction()

# ambrel_test(<name> [DEPS <targets>...])
# Builds every .cc file of tests/<name> into one GoogleTest executable.
function(ambrel_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cc")
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} ambrel_testsupport GTest::gmock GTest::gtest_main)
  # GoogleTest and GoogleMock dominate a test file's compile time.
  target_precompile_headers(${name}_tests PRIVATE <gmock/gmock.h> <gtest/gtest.h> <string> <vector>)
  target_compile_definitions(${name}_tests PRIVATE
    AMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    AMBREL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    # Pictures that tests leave for people to look at; kept after the run.
    AMBREL_TEST_PICTURE_DIR="${PROJECT_BINARY_DIR}/test-pictures"
    AMBREL_DEV_TOOL="$<TARGET_FILE:ambrel-dev>")
  add_dependencies(${name}_tests ambrel-dev)
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
endfunction()
