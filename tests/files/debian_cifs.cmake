# Real-world CIFs from a Debian package, read through the whole pipeline.
add_test(NAME debian_cifs_read
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/debian_cifs.sh $<TARGET_FILE:toka-driver>
          ${CMAKE_BINARY_DIR}/debian-cifs)
set_tests_properties(debian_cifs_read PROPERTIES
  ENVIRONMENT "SELKO=${SUITE_DATA_DIR}" TIMEOUT 900)
# Every CIF at hand (the package's, the fixtures, the benchmark's) builds
# the crystal that the file's own operations make, elements included,
# against gemmi's reading of the same file.
add_test(NAME cif_sites_oracle_all
  COMMAND bash -c "dir=$(bash \"$0\" \"$1\") && exec \"$2\" \"$3\" \"$4\" \"$dir\" \"$5\" \"$6\""
          ${CMAKE_CURRENT_SOURCE_DIR}/pymatgen_cifs.sh ${CMAKE_BINARY_DIR}/debian-cifs
          ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/cif_sites_oracle.py $<TARGET_FILE:toka-driver>
          ${CMAKE_SOURCE_DIR}/tests/fixtures/cif ${CMAKE_SOURCE_DIR}/bench/fixtures)
set_tests_properties(cif_sites_oracle_all PROPERTIES
  ENVIRONMENT "SELKO=${SUITE_DATA_DIR}" TIMEOUT 900)
# Sites that name no element (a dummy atom Du, residual peaks Q, a marker
# Xx) are no atoms, against gemmi's reading of the file.
add_test(NAME cif_sites_oracle_dummy_atoms
  COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/cif_sites_oracle.py $<TARGET_FILE:toka-driver>
          ${CMAKE_SOURCE_DIR}/tests/fixtures/readers/dummy_atoms.cif)
set_tests_properties(cif_sites_oracle_dummy_atoms PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
