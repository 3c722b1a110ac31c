# Structure exports read back by independent programs (gemmi, openbabel), and
# the symbol written for every entry of the space-group table.
set(_export_oracle ${CMAKE_CURRENT_SOURCE_DIR}/export_oracle.py)
set(_fx ${CMAKE_SOURCE_DIR}/tests/fixtures)
foreach(case
    "cif_aniso_p21c|cif|${_fx}/cif/p21c_molecule.cif"
    "cif_isotropic_tensor|cif|${_fx}/cif/srtio3_isotropic_uani.cif"
    "holmar_isotropic_tensor|holmar|${_fx}/cif/srtio3_isotropic_uani.cif"
    "cif_axis_setting_pbnm|cif|${_fx}/cif/gdfeo3_pbnm.cif"
    "cif_rhombohedral|cif|${_fx}/cif/bismuth_rhomb.cif"
    "cif_origin2_pmmn|cif|${_fx}/holmar/pmmn_origin2.cif"
    "holmar_aniso_p21c|holmar|${_fx}/cif/p21c_molecule.cif"
    "holmar_origin2_pmmn|holmar|${_fx}/holmar/pmmn_origin2.cif"
    "holmar_axis_setting_pbnm|holmar|${_fx}/cif/gdfeo3_pbnm.cif"
    "holmar_hexagonal|holmar|${_fx}/cif/corundum_hex.cif"
    "cartesian_quartz|cartesian|${_fx}/cif/quartz.cif"
    "cartesian_p21c|cartesian|${_fx}/cif/p21c_molecule.cif"
    "all_types_cif_fixtures|all-types|${_fx}/cif"
    "planted_faults_are_caught|plant|${_fx}/cif/nacl.cif"
    "every_table_entry_named|entries|${SUITE_DATA_DIR}spgra.dat"
    "old_scene_short_symbol_quartz|scene|${CMAKE_SOURCE_DIR}/examples/toka/alpha-quartz.tko"
    "old_scene_short_symbol_p21b|scene|${_fx}/scene/short_symbol_p21b.tko"
    "scene_translations_p6122|scene|${_fx}/scene/p6122_decimals.tko")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 mode)
  list(GET parts 2 src)
  add_test(NAME export_oracle_${name}
           COMMAND /usr/bin/python3 ${_export_oracle} $<TARGET_FILE:toka-driver> ${mode} ${src})
  set_tests_properties(export_oracle_${name} PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
endforeach()
