# Molecule readers checked against Open Babel (molecules it builds and
# writes in each format) and ASE (cube files, a GAMESS input with its basis
# after each atom), under the system interpreter.
foreach(case openbabel-paracetamol openbabel-aspirin openbabel-halides cube cube-downward gamess-basis gamess-symmetry pdb-gemmi)
  add_test(NAME molecule_oracle_${case}
    COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/molecule_oracle.py $<TARGET_FILE:toka-driver> ${case})
  set_tests_properties(molecule_oracle_${case} PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}" TIMEOUT 300)
endforeach()
# The xyz bond comparison reports a bond taken out of TOKA's list and one added.
add_test(NAME molecule_oracle_planted_xyz_bond_faults_are_caught
  COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/molecule_oracle.py $<TARGET_FILE:toka-driver>
          openbabel-paracetamol --plant)
set_tests_properties(molecule_oracle_planted_xyz_bond_faults_are_caught PROPERTIES
  ENVIRONMENT "SELKO=${SUITE_DATA_DIR}" TIMEOUT 300)
