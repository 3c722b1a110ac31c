# The editor's windows under the X server (the suite runs one around ctest).
if(TARGET toka_ui AND TARGET toka_view)
  add_executable(editor_dialog_gui ${CMAKE_CURRENT_SOURCE_DIR}/editor_dialog_gui.cpp
    ${CMAKE_SOURCE_DIR}/tests/widgets/leak_check.cpp)
  target_link_libraries(editor_dialog_gui PRIVATE
    "$<LINK_GROUP:RESCAN,toka_ui,toka_export_dialog,toka_editor_core,toka_view,toka_measure,toka_files,toka_model,common_gui>"
    widgets GTest::gtest_main ${CMAKE_DL_LIBS})
  target_compile_definitions(editor_dialog_gui PRIVATE TEST_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures/")
  add_test(NAME editor_dialog_gui COMMAND editor_dialog_gui)
  set_tests_properties(editor_dialog_gui PROPERTIES
    LABELS gui TIMEOUT 300 RUN_SERIAL TRUE
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    ENVIRONMENT "SELKO=${SUITE_DATA_DIR};HOME=${CMAKE_CURRENT_BINARY_DIR};XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}")
endif()
