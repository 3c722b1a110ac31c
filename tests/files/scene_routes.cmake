# Scenes toka-driver writes and reads back: isotropic atoms stay isotropic,
# molecules keep their atoms and bonds, a cell without atoms reads.
add_test(NAME toka_driver_scene_routes
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scene_routes.sh $<TARGET_FILE:toka-driver>
          ${CMAKE_SOURCE_DIR}/tests/fixtures ${CMAKE_CURRENT_BINARY_DIR}/scene_routes)
set_tests_properties(toka_driver_scene_routes PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
