# CIF reading and crystal building checked against gemmi (run under the
# system interpreter, which sees Debian's python3-gemmi).
foreach(case p1_corner nacl rutile quartz p21c_molecule pnma pbnm hexagonal
        rhombohedral_hex_axes rhombohedral_axes)
  add_test(NAME cif_oracle_${case}
    COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/cif_oracle.py
            $<TARGET_FILE:toka-driver> ${CMAKE_SOURCE_DIR}/tests/fixtures/cif ${case})
  set_tests_properties(cif_oracle_${case} PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
endforeach()

# toka-driver read prints the summary and the counts; a failed read exits
# non-zero; save writes a scene file that reads back to the same crystal.
add_output_test(toka_driver_read_cif "Space group number  225.*atoms=27 bonds=0 polyhedra=0"
  $<TARGET_FILE:toka-driver> read ${CMAKE_SOURCE_DIR}/tests/fixtures/cif/nacl.cif)
set_tests_properties(toka_driver_read_cif PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
add_test(NAME toka_driver_read_missing
  COMMAND sh -c "out=$(\"$0\" read \"$1\"); test $? -eq 1 && echo \"$out\" | grep -q 'was not opened'"
          $<TARGET_FILE:toka-driver> ${CMAKE_CURRENT_BINARY_DIR}/no_such_file.cif)
set_tests_properties(toka_driver_read_missing PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
add_output_test(toka_driver_save_cif "atoms=27 bonds=0 polyhedra=0"
  sh -c "\"$0\" save \"$1\" \"$2\" && \"$0\" read \"$2\""
  $<TARGET_FILE:toka-driver> ${CMAKE_SOURCE_DIR}/tests/fixtures/cif/nacl.cif
  ${CMAKE_CURRENT_BINARY_DIR}/nacl_saved.tko)
set_tests_properties(toka_driver_save_cif PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
# read --bond builds with the bond specification as dump does: the same
# counts of atoms, bonds and tetrahedra.
add_test(NAME toka_driver_read_bond
  COMMAND sh -c "out=$(\"$0\" read \"$1\" --bond Si O 1.8) || exit 1
                 d=$(\"$0\" dump \"$1\" --bond Si O 1.8) || exit 1
                 want=\"atoms=$(echo \"$d\" | grep -c '^atom ') bonds=$(echo \"$d\" | grep -c '^bond ') polyhedra=$(echo \"$d\" | grep -c '^poly ')\"
                 echo \"$out\" | tail -n 1; echo \"$want\"
                 test \"$(echo \"$out\" | tail -n 1)\" = \"$want\" && test \"$want\" = 'atoms=40 bonds=32 polyhedra=8'"
          $<TARGET_FILE:toka-driver> ${CMAKE_SOURCE_DIR}/bench/fixtures/cristobalite_fd3m.cif)
set_tests_properties(toka_driver_read_bond PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
