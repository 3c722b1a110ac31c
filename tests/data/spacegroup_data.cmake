# spgra.dat and spgro.dat against their readers' layouts, spglib's operation
# tables and the crystal builder's axis permutations.
set(SG_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_spacegroup_data.py)
add_test(NAME spacegroup_data_layout
         COMMAND /usr/bin/python3 ${SG_CHECK} layout ${SUITE_DATA_DIR})
add_test(NAME spacegroup_data_operations
         COMMAND /usr/bin/python3 ${SG_CHECK} operations ${SUITE_DATA_DIR} $<TARGET_FILE:toka-driver>)
add_test(NAME spacegroup_data_ortho
         COMMAND /usr/bin/python3 ${SG_CHECK} ortho ${SUITE_DATA_DIR})
add_output_test(spacegroup_driver_fd3m "symbol: F d -3 m\nlattice: F\noperations: 192\nx,y,z\n"
  $<TARGET_FILE:toka-driver> sg 227 2)
set_tests_properties(spacegroup_driver_fd3m PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
add_output_test(spacegroup_driver_p21c
  "^symbol: P 21/c  \nlattice: P\noperations: 4\nx,y,z\n-x,y\\+1/2,-z\\+1/2\n-x,-y,-z\nx,-y\\+1/2,z\\+1/2\n$"
  $<TARGET_FILE:toka-driver> sg 14 1)
set_tests_properties(spacegroup_driver_p21c PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
# Groups and settings the table does not hold, and words that are no
# numbers, refused by toka-driver sg and frame with the reason.
add_test(NAME toka_driver_refusals
  COMMAND ${SUITE_PYTHON} ${CMAKE_SOURCE_DIR}/tests/drivers/refusals.py toka $<TARGET_FILE:toka-driver>
          ${CMAKE_SOURCE_DIR})
