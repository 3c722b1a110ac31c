# asfdc.dat against its layout, Z - charge and periodictable's form factors
# and neutron scattering lengths.
add_test(NAME asfdc_data
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_asfdc.py ${SUITE_DATA_DIR}asfdc.dat)
