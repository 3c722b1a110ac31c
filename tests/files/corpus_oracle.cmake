# The real corpora of three Debian packages (libavogadro-data,
# pymatgen-test-files, xcrysden-data), every structure and grid file read by
# toka-driver and ruma-driver and compared with gemmi, ase and Open Babel;
# corpus_differences.txt lists the differences that are meant. Each piece
# runs in shards, so that ctest spreads them over the cores.
set(CORPUS_TABLE ${CMAKE_CURRENT_SOURCE_DIR}/corpus_differences.txt)
foreach(piece_shards "avogadro;4" "pymatgen;4" "pymatgen-grids;4" "xcrysden;2")
  list(GET piece_shards 0 piece)
  list(GET piece_shards 1 shards)
  math(EXPR last "${shards} - 1")
  foreach(k RANGE ${last})
    add_test(NAME corpus_oracle_${piece}_${k}
      COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/corpus_oracle.py
              $<TARGET_FILE:toka-driver> $<TARGET_FILE:ruma-driver>
              ${CMAKE_CURRENT_BINARY_DIR}/corpus/${piece}-${k} ${CORPUS_TABLE} ${piece} ${k} ${shards})
    set_tests_properties(corpus_oracle_${piece}_${k} PROPERTIES
      ENVIRONMENT "SELKO=${SUITE_DATA_DIR}" TIMEOUT 900)
  endforeach()
endforeach()
# A moved atom, a changed grid value and a table entry for a file that
# agrees are each reported: the comparison can fail.
add_test(NAME corpus_oracle_planted_faults_are_caught
  COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/corpus_oracle.py
          $<TARGET_FILE:toka-driver> $<TARGET_FILE:ruma-driver>
          ${CMAKE_CURRENT_BINARY_DIR}/corpus/plant ${CORPUS_TABLE} --plant)
set_tests_properties(corpus_oracle_planted_faults_are_caught PROPERTIES
  ENVIRONMENT "SELKO=${SUITE_DATA_DIR}" TIMEOUT 300)
