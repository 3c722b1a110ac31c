# CSSR reading checked against Open Babel's CSSR writer (orthogonal Å), run
# under the system interpreter.
foreach(case rutile nacl zno_hexagonal quartz)
  add_test(NAME cssr_oracle_${case}
    COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/cssr_oracle.py
            $<TARGET_FILE:toka-driver> ${CMAKE_SOURCE_DIR}/tests/fixtures/cif/${case}.cif)
  set_tests_properties(cssr_oracle_${case} PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
endforeach()
# A group named only by a symbol of several words on a short second line.
foreach(case p21c_molecule rutile)
  add_test(NAME cssr_oracle_symbol_${case}
    COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/cssr_oracle.py
            $<TARGET_FILE:toka-driver> ${CMAKE_SOURCE_DIR}/tests/fixtures/cif/${case}.cif --symbol)
  set_tests_properties(cssr_oracle_symbol_${case} PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
endforeach()
