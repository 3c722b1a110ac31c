# Distances, angles and torsion angles with s.u. against gemmi and numpy, in
# each crystal system (the cell parameters it ties move together); a
# monoclinic cell whose unique angle is 90 with an s.u. keeps that s.u.
foreach(case "triclinic|${CMAKE_SOURCE_DIR}/tests/fixtures/measure/triclinic_p-1.cif"
             "monoclinic|${CMAKE_SOURCE_DIR}/tests/fixtures/cif/p21c_molecule.cif"
             "monoclinic_b_at_90|${CMAKE_SOURCE_DIR}/tests/fixtures/measure/monoclinic_p121n1_right.cif"
             "monoclinic_c_at_90|${CMAKE_SOURCE_DIR}/tests/fixtures/measure/monoclinic_p1121b_right.cif"
             "cubic|${CMAKE_SOURCE_DIR}/tests/fixtures/measure/rock_salt_fm-3m.cif"
             "hexagonal|${CMAKE_SOURCE_DIR}/tests/fixtures/measure/hexagonal_p63mc.cif"
             "trigonal|${CMAKE_SOURCE_DIR}/tests/fixtures/cif/quartz.cif"
             "rhombohedral|${CMAKE_SOURCE_DIR}/tests/fixtures/measure/rhombohedral_r-3m.cif")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 src)
  add_test(NAME measure_oracle_${name}
           COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/measure_oracle.py $<TARGET_FILE:toka-driver> ${src})
  set_tests_properties(measure_oracle_${name} PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
endforeach()
