# CIF reading and crystal building checked against gemmi (run under the
# system interpreter, which sees Debian's python3-gemmi).
foreach(case p1_corner nacl rutile quartz p21c_molecule pnma pbnm hexagonal
        rhombohedral_hex_axes rhombohedral_axes)
  add_test(NAME cif_oracle_${case}
    COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/cif_oracle.py
            $<TARGET_FILE:toka-driver> ${CMAKE_SOURCE_DIR}/tests/fixtures/cif ${case})
  set_tests_properties(cif_oracle_${case} PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
endforeach()
