# Registers a GoogleTest program with CTest as one entry per test suite, so
# a process is started per suite rather than per case. The suites are listed
# from the built program after each build (like gtest_discover_tests).
# Suites named in SPLIT (regular expressions) get one entry per test: they
# hold long whole-game tests that are better spread over the cores. Suites
# named in SHARD get SHARDS entries that each run every SHARDS-th test of the
# suite (GoogleTest's sharding): many short cases spread over the cores
# without a process per case.
# Every entry's COST and whether it mostly waits come from
# tests/cmake/EntryCosts.txt (see ListTestGroups.cmake).
#   rizurude_add_test_groups(<target> TIMEOUT <seconds> [SPLIT <regex>...]
#                            [SHARD <regex>...] [SHARDS <count>])
function(rizurude_add_test_groups target)
  cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS" "SPLIT;SHARD" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_include.cmake")
  string(REPLACE ";" "|" split "${ARG_SPLIT}")
  string(REPLACE ";" "|" shard "${ARG_SHARD}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D "PROGRAM=$<TARGET_FILE:${target}>"
      -D "OUT=${tests_file}"
      -D "TIMEOUT=${ARG_TIMEOUT}"
      -D "SPLIT=${split}"
      -D "SHARD=${shard}"
      -D "SHARDS=${ARG_SHARDS}"
      -D "LSAN_SUPPRESSIONS=${RZ_LSAN_SUPPRESSIONS}"
      -D "COSTS=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EntryCosts.txt"
      -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ListTestGroups.cmake"
    BYPRODUCTS "${tests_file}"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS \"${tests_file}\")\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
