# The structure editor's setting changes and origin shifts checked with gemmi.
add_test(NAME editor_setting_oracle
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/setting_oracle.py
                 $<TARGET_FILE:toka-driver> ${CMAKE_SOURCE_DIR}/tests/fixtures)
set_tests_properties(editor_setting_oracle PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
# Standard uncertainties of cell and coordinates through the monoclinic
# setting steps, and the bond lengths and angles measured after them.
add_test(NAME editor_setting_su_oracle
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/setting_su_oracle.py
                 $<TARGET_FILE:toka-driver> ${CMAKE_SOURCE_DIR}/tests/fixtures)
set_tests_properties(editor_setting_su_oracle PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
