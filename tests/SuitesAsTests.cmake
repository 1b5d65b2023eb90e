# Run after the test program is built: lists its tests and writes one CTest
# test per suite, which runs the suite's tests in one process. Starting the
# program (a large sanitized binary, often with a GL driver to load) costs
# far more than most tests, so a process per test would spend most of the
# run starting up.
#
#   cmake -D TEST_EXECUTABLE=... -D CTEST_FILE=... -D WORKING_DIR=... -P SuitesAsTests.cmake
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}"
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot list the tests of ${TEST_EXECUTABLE} (${result}):\n${output}\n${errors}")
endif()

string(REPLACE "\n" ";" lines "${output}")
set(script "")
set(suites 0)
foreach(line IN LISTS lines)
  # A suite's line is its name and a dot at the start of the line (typed
  # and parameterized suites add a comment after it); its tests follow,
  # indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]\n"
      "  ENVIRONMENT [==[${TEST_ENVIRONMENT}]==])\n")
    math(EXPR suites "${suites} + 1")
  endif()
endforeach()
if(suites EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests:\n${output}")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
