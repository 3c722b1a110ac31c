# The structure editor's working copy, atom table and setting
# transformations, headless; and the setting changes checked with gemmi.
foreach(name editor_transforms_test editor_atom_table_test)
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE
    "$<LINK_GROUP:RESCAN,toka_editor_core,toka_files,toka_model,toka_view_stub>"
    GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE
    TEST_DATA_DIR="${SUITE_DATA_DIR}"
    TEST_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures/")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
endforeach()

set(_fx ${CMAKE_SOURCE_DIR}/tests/fixtures)
add_test(NAME editor_setting_oracle
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/setting_oracle.py
                 $<TARGET_FILE:toka-driver> ${_fx})
set_tests_properties(editor_setting_oracle PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
