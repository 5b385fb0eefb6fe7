# Runs the check binary (-DCHECK=path) through the tests' main in each case of the table and
# compares its exit code: 0 passed, 1 failed, 77 skipped (CTest's SKIP_RETURN_CODE).
cmake_minimum_required(VERSION 3.20)
set(file --zarvo_file=test_main_check.cpp)
set(other --zarvo_file=test_main_check_other.cpp)
# expected exit code | environment | arguments
set(cases
  "0|ZARVO_CHECK_OTHER_FAIL=1|${file}"
  "1|ZARVO_CHECK_OTHER_FAIL=1|${other}"
  "77|ZARVO_CHECK_SKIP=1|${file}"
  "1|ZARVO_CHECK_SKIP=1,ZARVO_CHECK_FAIL=1|${file}"
  "0|ZARVO_CHECK_SKIP=1,ZARVO_CHECK_FAIL=1|${file},--gtest_filter=MainCheck.Passes"
  "0|ZARVO_CHECK_FAIL=1|${file},--gtest_filter=-*.FailsWhenAsked"
  "1|ZARVO_CHECK_FAIL=1|${file},--gtest_filter=Main*.Fails*"
  "1||${file},--gtest_filter=Nothing*"
  "1||--zarvo_file=no_such_test.cpp"
  "2||--no-such-flag"
  "1|ZARVO_CHECK_OTHER_FAIL=1|"
)
set(failures "")
foreach(c ${cases})
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 expected)
  list(GET fields 1 environment)
  list(GET fields 2 arguments)
  string(REPLACE "," ";" environment "${environment}")
  string(REPLACE "," ";" arguments "${arguments}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${CHECK} ${arguments}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(NOT result STREQUAL expected)
    string(APPEND failures "\n  ${environment} ${arguments}: exit ${result}, expected ${expected}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "the tests' main reported wrongly:${failures}")
endif()
