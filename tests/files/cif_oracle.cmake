# CIF reading and crystal building checked against gemmi (run under the
# system interpreter, which sees Debian's python3-gemmi).
foreach(case p1_corner nacl rutile quartz p21c_molecule pnma pbnm hexagonal
        rhombohedral_hex_axes rhombohedral_axes)
  add_test(NAME cif_oracle_${case}
    COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/cif_oracle.py
            $<TARGET_FILE:toka-driver> ${CMAKE_SOURCE_DIR}/tests/fixtures/cif ${case})
  set_tests_properties(cif_oracle_${case} PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
endforeach()
# One structure in every layout CIF allows, and in malformed ones, against
# gemmi's reading of each written text (the layout table of cif_oracle.py).
foreach(layout gemmi_writer rows_over_lines value_per_line rows_on_a_line lines_of_600 line_of_3000
        blank_and_comment_lines quoted_values semicolon_fields unquoted_commas combined_atom_and_aniso_loop
        aniso_loop_first operations_and_symbol_last items_without_loop upper_case_symbol
        upper_case_orthorhombic_symbol value_too_many value_too_many_whole_rows value_too_few
        value_lost_in_a_row stray_value_after_the_rows odd_values_in_rows_over_lines
        odd_values_in_rows_across_lines value_too_many_then_too_few)
  add_test(NAME cif_oracle_layout_${layout}
    COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/cif_oracle.py
            $<TARGET_FILE:toka-driver> ${CMAKE_SOURCE_DIR}/tests/fixtures/cif layout:${layout})
  set_tests_properties(cif_oracle_layout_${layout} PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
endforeach()
# Rutile with its items in every layout the grammar allows, beside text that
# holds data names where CIF holds none (comments, text fields, quoted
# values, save frames, a second block), malformed numbers and setting
# suffixes in any case, against gemmi (the item table of cif_oracle.py).
foreach(layout as_written values_on_the_next_line several_items_on_a_line items_on_the_data_line
        upper_case_names_and_keywords mixed_case_names_and_keywords aniso_loop_opened_by_upper_case
        comments_holding_data_names text_field_holding_data_names quoted_values_holding_data_names
        save_frame_with_items_and_loops second_block_indented second_block_upper_case second_block_after_a_value
        su_and_esd_items symbol_in_a_text_field cif2_triple_quoted_values coordinate_with_a_comma
        exponent_without_digits hexadecimal_coordinate coordinate_with_two_points cell_length_with_a_comma
        origin_suffix_Z origin_suffix_z_lower_case origin_suffix_colon_2_lower_case origin_suffix_s_lower_case
        origin_suffix_colon_1 axes_suffix_h_lower_case axes_suffix_colon_h_lower_case axes_suffix_H
        water_labels_without_types occupancy_written_as_a_fraction value_beginning_with_a_semicolon_mid_line
        coordinate_written_as_a_point coordinates_written_as_icsd_writes_them coordinate_unknown
        isotropic_displacement_not_given cell_angle_not_given line_numbers_after_text_fields
        line_numbers_after_triple_quoted_values text_field_never_closed triple_quoted_value_never_closed
        data_name_given_twice data_name_given_twice_in_another_case data_name_given_twice_in_a_later_block
        data_name_given_twice_in_a_global_block data_name_given_twice_in_a_save_frame cif2_lists_and_tables magnetic_operations_only magnetic_operations_only_dotted_name
        hash_inside_labels coordinate_code_R_of_a_skewed_cell coordinate_code_R_with_the_group_number_only
        coordinate_code_2_with_the_group_number_only operations_of_an_axis_setting
        operations_of_an_axis_setting_under_the_standard_symbol operations_listed_twice
        operations_listed_twice_without_the_centring operations_listed_twice_outside_the_symbol
        macromolecular_names data_name_given_twice_in_a_longer_later_block aniso_rows_typed_by_their_type_column)
  add_test(NAME cif_oracle_items_${layout}
    COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/cif_oracle.py
            $<TARGET_FILE:toka-driver> ${CMAKE_SOURCE_DIR}/tests/fixtures/cif items:${layout})
  set_tests_properties(cif_oracle_items_${layout} PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
endforeach()
# Real CIFs of the Debian corpora that list their operations: those of an
# orthorhombic axis setting under the setting's own symbol (P b n m, A m m a,
# B m a b ...), and the COD file that lists 4 operations each twice, against
# gemmi (the corpus rows of cif_oracle.py). A missing package fails.
foreach(file
    avogadro/crystals/clays/Mg4Si6O22.82H13.64-Sepiolite.cif
    avogadro/crystals/elements/As-Arsenolamprite.cif
    avogadro/crystals/elements/Br-Bromine.cif
    avogadro/crystals/elements/Cl-Chlorine.cif
    avogadro/crystals/elements/I-Iodine.cif
    avogadro/crystals/elements/Np-Neptunium-alpha.cif
    avogadro/crystals/elements/P-Phosphorus-black.cif
    avogadro/crystals/elements/P-Phosphorus.cif
    avogadro/crystals/oxides/MoO3-Molybdite.cif
    avogadro/crystals/oxides/PbO.cif
    avogadro/crystals/selenides/Sb2Se3-Antimonselite.cif
    avogadro/crystals/sulfates/BaSO4-Barite.cif
    avogadro/crystals/sulfates/CaSO4-Anhydrite.cif
    avogadro/crystals/sulfates/PbSO4-Anglesite.cif
    avogadro/crystals/sulfates/SrSO4-Celestine.cif
    avogadro/crystals/sulfides/Sb2S3-Stibnite.cif
    avogadro/crystals/sulfides/SnS-Herzenbergite.cif
    avogadro/crystals/titanates/CaTiO3-Perovskite.cif
    pymatgen/Senegalite_implicit_hydrogen.cif
    pymatgen/P24Ru4H252C296S24N16.cif
    )
  string(REGEX REPLACE "^.*/([^/]*)\\.cif$" "\\1" name "${file}")
  add_test(NAME cif_oracle_corpus_${name}
    COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/cif_oracle.py
            $<TARGET_FILE:toka-driver> ${CMAKE_SOURCE_DIR}/tests/fixtures/cif corpus:${file})
  set_tests_properties(cif_oracle_corpus_${name} PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
endforeach()
# The bond comparison reports a bond taken out of TOKA's list and one added.
add_test(NAME cif_oracle_planted_bond_faults_are_caught
  COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/cif_oracle.py
          $<TARGET_FILE:toka-driver> ${CMAKE_SOURCE_DIR}/tests/fixtures/cif quartz --plant)
set_tests_properties(cif_oracle_planted_bond_faults_are_caught PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")

# Rock salt by five routes, one table: the same counts from the CIF, both
# ICSD layouts, and the scene file and HOLMAR instruction file written from
# the CIF (nacl_routes.sh). A failed read exits non-zero.
foreach(route
    "cif|file|${CMAKE_SOURCE_DIR}/tests/fixtures/cif/nacl.cif"
    "icsd_new|file|${CMAKE_SOURCE_DIR}/tests/fixtures/readers/nacl_new.ics"
    "icsd_old|file|${CMAKE_SOURCE_DIR}/tests/fixtures/readers/nacl_old.ics"
    "scene|scene|${CMAKE_SOURCE_DIR}/tests/fixtures/cif/nacl.cif"
    "holmar|holmar|${CMAKE_SOURCE_DIR}/tests/fixtures/cif/nacl.cif")
  string(REPLACE "|" ";" parts "${route}")
  list(GET parts 0 name)
  list(GET parts 1 how)
  list(GET parts 2 src)
  add_test(NAME toka_driver_nacl_counts_${name}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/nacl_routes.sh $<TARGET_FILE:toka-driver> ${how} ${src}
            ${CMAKE_CURRENT_BINARY_DIR}/nacl_${name})
  set_tests_properties(toka_driver_nacl_counts_${name} PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
endforeach()
add_test(NAME toka_driver_read_missing
  COMMAND sh -c "out=$(\"$0\" read \"$1\"); test $? -eq 1 && echo \"$out\" | grep -q 'was not opened'"
          $<TARGET_FILE:toka-driver> ${CMAKE_CURRENT_BINARY_DIR}/no_such_file.cif)
set_tests_properties(toka_driver_read_missing PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
# read --bond builds with the bond specification as dump does: the same
# counts of atoms, bonds and tetrahedra.
add_test(NAME toka_driver_read_bond
  COMMAND sh -c "out=$(\"$0\" read \"$1\" --bond Si O 1.8) || exit 1
                 d=$(\"$0\" dump \"$1\" --bond Si O 1.8) || exit 1
                 want=\"atoms=$(echo \"$d\" | grep -c '^atom ') bonds=$(echo \"$d\" | grep -c '^bond ') polyhedra=$(echo \"$d\" | grep -c '^poly ')\"
                 echo \"$out\" | tail -n 1; echo \"$want\"
                 test \"$(echo \"$out\" | tail -n 1)\" = \"$want\" && test \"$want\" = 'atoms=40 bonds=32 polyhedra=8'"
          $<TARGET_FILE:toka-driver> ${CMAKE_SOURCE_DIR}/bench/fixtures/cristobalite_fd3m.cif)
set_tests_properties(toka_driver_read_bond PROPERTIES ENVIRONMENT "SELKO=${SUITE_DATA_DIR}")
