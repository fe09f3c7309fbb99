# Run by rizurude_add_test_groups after a build: lists the program's tests
# and writes one add_test per suite (per test for the suites matching SPLIT,
# SHARDS entries for the suites matching SHARD).
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 600)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result})")
endif()

# Lines are "Suite." (maybe with a comment) or "  Test" (maybe with one).
string(REPLACE ";" ";" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(suite "")
# Every entry's environment: the leak check's suppressions (LSAN_SUPPRESSIONS,
# the file), and what the entry adds.
set(environment "")
if(NOT LSAN_SUPPRESSIONS STREQUAL "")
  set(environment "LSAN_OPTIONS=suppressions=${LSAN_SUPPRESSIONS}")
endif()
macro(add_entry name filter extra)
  set(entry_environment "${environment}")
  if(NOT "${extra}" STREQUAL "")
    if(entry_environment STREQUAL "")
      set(entry_environment "${extra}")
    else()
      set(entry_environment "${entry_environment};${extra}")
    endif()
  endif()
  string(APPEND content
    "add_test([=[${name}]=] \"${PROGRAM}\" [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${name}]=] PROPERTIES TIMEOUT ${TIMEOUT} ENVIRONMENT \"${entry_environment}\")\n")
endmacro()
# Each shard runs the tests of the suite whose index modulo SHARDS is its own.
macro(add_shards suite)
  math(EXPR last "${SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    add_entry("${suite}.shard${number}of${SHARDS}" "${suite}.*"
              "GTEST_TOTAL_SHARDS=${SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT SHARD STREQUAL "" AND suite MATCHES "^(${SHARD})$")
      add_shards("${suite}")
    elseif(SPLIT STREQUAL "" OR NOT suite MATCHES "^(${SPLIT})$")
      add_entry("${suite}" "${suite}.*" "")
    endif()
  elseif(line MATCHES "^  ([^ ]+)")
    set(test "${CMAKE_MATCH_1}")
    if(NOT SPLIT STREQUAL "" AND suite MATCHES "^(${SPLIT})$")
      add_entry("${suite}.${test}" "${suite}.${test}" "")
    endif()
  endif()
endforeach()
file(WRITE "${OUT}" "${content}")
