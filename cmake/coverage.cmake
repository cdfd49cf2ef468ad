# Coverage report (`cmake --workflow --preset coverage`): after the tests of the gcov build,
# the coverage_report target prints the line and the branch coverage of each source of the
# programs, lib/ and trovel/, writes an HTML report into build/coverage/html/, and fails
# when the totals fall below these floors (percent).
set(SUITE_COVERAGE_MIN_LINES 97)
set(SUITE_COVERAGE_MIN_BRANCHES 93)

find_program(GCOVR gcovr REQUIRED)
# Tests, fuzz drivers and the test probes are not what is measured, nor are the copies of
# the programs built into the fuzz drivers; branches the compiler adds for exceptions (the
# programs throw none) and unreachable code are left out.
set(coverage_json ${CMAKE_BINARY_DIR}/coverage.json)
set(coverage_read ${GCOVR} --root ${CMAKE_SOURCE_DIR} --add-tracefile ${coverage_json})
add_custom_target(coverage_report
  COMMAND ${GCOVR} --root ${CMAKE_SOURCE_DIR} --object-directory ${CMAKE_BINARY_DIR} -j 2
    --exclude ".*_test\\.cpp$" --exclude ".*_probe\\.cpp$" --exclude "${CMAKE_SOURCE_DIR}/tests/" --exclude "${CMAKE_SOURCE_DIR}/fuzz/"
    --exclude "${CMAKE_BINARY_DIR}/"
    --exclude-directories "${CMAKE_BINARY_DIR}/CMakeFiles/fuzz_.*"
    --exclude-throw-branches --exclude-unreachable-branches
    --json ${coverage_json}
  COMMAND ${coverage_read} --txt
  COMMAND ${coverage_read} --txt --branches
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/html
  COMMAND ${coverage_read} --html-details ${CMAKE_BINARY_DIR}/html/index.html
    --print-summary
    --fail-under-line ${SUITE_COVERAGE_MIN_LINES} --fail-under-branch ${SUITE_COVERAGE_MIN_BRANCHES}
  COMMENT "Coverage of the programs, lib/ and trovel/ (floors: lines ${SUITE_COVERAGE_MIN_LINES}%, branches ${SUITE_COVERAGE_MIN_BRANCHES}%)"
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  USES_TERMINAL
  VERBATIM)
