# XSF, WIEN2k struct and VASP reading checked on the example files of
# Debian's xcrysden-data and against ase (under the system interpreter,
# which sees Debian's python3-ase).
set(DFT_EXAMPLES /usr/share/doc/xcrysden/examples)
if(EXISTS ${DFT_EXAMPLES}/WIEN_struct_files)
  add_test(NAME dft_oracle_real_files
    COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/dft_oracle.py
            $<TARGET_FILE:toka-driver> ${CMAKE_CURRENT_BINARY_DIR}/dft_real real ${DFT_EXAMPLES})
  set_tests_properties(dft_oracle_real_files PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
  # The comparison reports an atom of TOKA's result moved by 0.02 Å.
  add_test(NAME dft_oracle_real_files_planted_fault_is_caught
    COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/dft_oracle.py
            $<TARGET_FILE:toka-driver> ${CMAKE_CURRENT_BINARY_DIR}/dft_real_plant real ${DFT_EXAMPLES} --plant)
  set_tests_properties(dft_oracle_real_files_planted_fault_is_caught PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
else()
  add_missing_oracle_test(dft_oracle_real_files "xcrysden-data (${DFT_EXAMPLES})")
endif()
foreach(case triclinic rutile monoclinic atoms100 atoms228 elements70 kinds104 nio_magnetic elements99)
  add_test(NAME dft_oracle_ase_${case}
    COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/dft_oracle.py
            $<TARGET_FILE:toka-driver> ${CMAKE_CURRENT_BINARY_DIR}/dft_ase ase ${case})
  set_tests_properties(dft_oracle_ase_${case} PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
endforeach()
