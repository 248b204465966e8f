# Lists the test suites of one GoogleTest executable and writes a CTest script
# that runs the executable once per suite (--gtest_filter=<suite>.*).
#
# One process per suite rather than per test case keeps the cost of starting a
# large sanitizer binary and of its leak scan to a few hundred runs, while a
# failure still names its test case in the suite's output.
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
foreach(line IN LISTS lines)
  # Suite lines start in column one and end with a dot; test lines are indented.
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${TEST_PREFIX}${suite}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[${TEST_ENVIRONMENT}]==] TIMEOUT ${TEST_TIMEOUT})\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
