# The suite's guards, each shown to catch a planted fault.

# A missing oracle fails in CI and skips elsewhere (the probe's oracle never
# exists).
add_executable(missing_oracle_probe ${CMAKE_CURRENT_LIST_DIR}/missing_oracle_probe.cpp)
target_link_libraries(missing_oracle_probe PRIVATE GTest::gtest_main)
add_test(NAME guard_missing_oracle_fails_in_ci
  COMMAND sh -c "out=$(CI=true \"$0\" 2>&1); rc=$?; echo \"$out\"
                 test $rc -ne 0 && echo \"$out\" | grep -q 'is missing (CI=true)'"
          $<TARGET_FILE:missing_oracle_probe>)
add_test(NAME guard_missing_oracle_skips_outside_ci
  COMMAND sh -c "out=$(env -u CI \"$0\" 2>&1); rc=$?; echo \"$out\"
                 test $rc -eq 0 && echo \"$out\" | grep -q 'SKIPPED'"
          $<TARGET_FILE:missing_oracle_probe>)

# An output test fails a command that prints the expected text and then
# aborts (ctest's PASS_REGULAR_EXPRESSION alone would pass it), or that
# exits 0 without the text.
add_test(NAME guard_output_test_fails_an_abort_after_the_match
  COMMAND sh -c "out=$(\"$0\" \"$1\" 'atoms=27' sh -c 'echo atoms=27; kill -ABRT $$' 2>&1); rc=$?; echo \"$out\"
                 test $rc -ne 0 && echo \"$out\" | grep -q 'exit status'"
          ${SUITE_PYTHON} ${CMAKE_SOURCE_DIR}/tests/support/run_expect.py)
add_test(NAME guard_output_test_fails_a_missing_match
  COMMAND sh -c "out=$(\"$0\" \"$1\" 'atoms=27' echo atoms=0 2>&1); rc=$?; echo \"$out\"
                 test $rc -ne 0 && echo \"$out\" | grep -q 'does not match'"
          ${SUITE_PYTHON} ${CMAKE_SOURCE_DIR}/tests/support/run_expect.py)

# The driver fails a structure that builds no atom: a scene whose one atom
# site lies outside its drawing range (a file without atom sites is refused
# by its reader before anything is built).
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/no_atoms.tko
  "TITLE\nNo atom in range\nGROUP\n1 1 P 1\nSYMOP\n"
  " 0.00000  0.00000  0.00000   1  0  0   0  1  0   0  0  1\n -1.0 -1.0 -1.0  0 0 0  0 0 0  0 0 0\n"
  "CELLP\n   5.00000    5.00000    5.00000   90.00000   90.00000   90.00000\n"
  "   0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
  "STRUC\n  1  C      C1  1.0000    0.00000    0.00000    0.00000\n"
  "                          0.00000    0.00000    0.00000\n  0 0 0 0 0 0 0\n"
  "BOUND\n   0.400    0.600     0.400    0.600     0.400    0.600\n")
add_test(NAME guard_driver_fails_a_structure_without_atoms
  COMMAND sh -c "out=$(\"$0\" read \"$1\"); rc=$?; echo \"$out\"
                 test $rc -eq 1 && echo \"$out\" | grep -q 'builds no atom'"
          $<TARGET_FILE:toka-driver> ${CMAKE_CURRENT_BINARY_DIR}/no_atoms.tko)
set_tests_properties(guard_driver_fails_a_structure_without_atoms PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
