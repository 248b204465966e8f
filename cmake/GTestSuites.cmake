# Lists the test suites of one GoogleTest executable and writes a CTest script
# that runs the executable once per group of up to eight suites
# (--gtest_filter=<suite>.*:<suite>.*...), named after the group's suites
# ("foundation.LoggerTest+XmlTest"), so that `ctest -R LoggerTest` still runs
# a suite.
#
# Starting a large sanitizer binary and its leak scan at exit cost about half
# a CPU-second; a process per group keeps that to a few dozen runs, where one
# per suite made it several CPU-minutes of every test run, while the groups
# still spread the work over the cores and a failure names its test case in
# the entry's output.
#
# Run as a script (cmake -P) after each link, with:
#   TEST_EXECUTABLE   the executable
#   TEST_PREFIX       put before each suite name ("foundation.")
#   TEST_ENVIRONMENT  the ENVIRONMENT property of every entry
#   TEST_TIMEOUT      the TIMEOUT property of every entry, in seconds
#   CTEST_FILE        the script to write

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list the tests of ${TEST_EXECUTABLE} (${status}):\n${errors}")
endif()

# Parameter comments ("  # GetParam() = ...") may hold semicolons or brackets,
# which CMake lists would split or join: drop them before splitting lines.
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REGEX MATCHALL "[^\n]+" lines "${listing}")

set(script "")
set(count 0)
set(group "")

# Writes the entry of the suites gathered in `group` and empties it.
macro(flush_group)
  if(group)
    list(JOIN group "+" joined)
    list(TRANSFORM group APPEND ".*" OUTPUT_VARIABLE patterns)
    list(JOIN patterns ":" filter)
    set(name "${TEST_PREFIX}${joined}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[${TEST_ENVIRONMENT}]==] TIMEOUT ${TEST_TIMEOUT})\n")
    set(group "")
  endif()
endmacro()

foreach(line IN LISTS lines)
  # Suite lines start in column one and end with a dot; test lines are indented.
  if(line MATCHES "^([^ ]+)\\.$")
    list(APPEND group "${CMAKE_MATCH_1}")
    math(EXPR count "${count} + 1")
    list(LENGTH group size)
    if(size EQUAL 8)
      flush_group()
    endif()
  endif()
endforeach()
flush_group()
if(count EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
