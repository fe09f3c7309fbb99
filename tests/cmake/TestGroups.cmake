# Registers a GoogleTest program with CTest as one entry per test suite, so
# a process is started per suite rather than per case. The suites are listed
# from the built program after each build (like gtest_discover_tests).
# Suites named in SPLIT (regular expressions) get one entry per test: they
# hold long whole-game tests that are better spread over the cores.
#   rizurude_add_test_groups(<target> TIMEOUT <seconds> [SPLIT <regex>...])
function(rizurude_add_test_groups target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SPLIT" ${ARGN})
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_include.cmake")
  string(REPLACE ";" "|" split "${ARG_SPLIT}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D "PROGRAM=$<TARGET_FILE:${target}>"
      -D "OUT=${tests_file}"
      -D "TIMEOUT=${ARG_TIMEOUT}"
      -D "SPLIT=${split}"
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
