# Real-world CIFs from a Debian package, read through the whole pipeline.
add_test(NAME debian_cifs_read
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/debian_cifs.sh $<TARGET_FILE:toka-driver>
          ${CMAKE_BINARY_DIR}/debian-cifs)
set_tests_properties(debian_cifs_read PROPERTIES
  ENVIRONMENT "SELKO=${SUITE_DATA_DIR}" TIMEOUT 900)
