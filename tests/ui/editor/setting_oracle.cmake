# The structure editor's setting changes and origin shifts checked with gemmi.
add_test(NAME editor_setting_oracle
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/setting_oracle.py
                 $<TARGET_FILE:toka-driver> ${CMAKE_SOURCE_DIR}/tests/fixtures)
set_tests_properties(editor_setting_oracle PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
