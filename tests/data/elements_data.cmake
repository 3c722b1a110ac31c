# elements.ini against python3-ase and python3-gemmi, and against its generator.
add_test(NAME elements_data
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/check_elements.py
          ${SUITE_DATA_DIR}elements.ini ${CMAKE_SOURCE_DIR}/tools/gen_elements.py)
