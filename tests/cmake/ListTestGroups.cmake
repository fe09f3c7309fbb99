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
# Each entry's measured time (CTest starts the costliest first, so a long
# entry doesn't start last on a fresh build, which has no timings of its own
# runs yet) and whether it mostly waits (on a slow disk's delays, a display,
# a stopped process) rather than computes. An entry that computes holds one
# of the "cores" of the resource spec tools/test.sh hands CTest, which has
# as many as the machine; one that waits holds none, and runs beside them
# within CTest's parallel level. Without a resource spec (a plain `ctest
# -jN`) entries simply run N at a time.
# Lines of the file: "<entry> <seconds>" or "<entry> <seconds> waits".
set(known_costs "")
if(EXISTS "${COSTS}")
  file(STRINGS "${COSTS}" cost_lines REGEX "^[^#]")
  foreach(cost_line IN LISTS cost_lines)
    if(cost_line MATCHES "^([^ ]+) +([0-9.]+)( +waits)? *$")
      set("cost_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
      if(CMAKE_MATCH_3)
        set("waits_${CMAKE_MATCH_1}" ON)
      endif()
    endif()
  endforeach()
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
  set(entry_cost 0)
  if(DEFINED "cost_${name}")
    set(entry_cost "${cost_${name}}")
  endif()
  set(entry_cores "RESOURCE_GROUPS cores:1")
  if(DEFINED "waits_${name}")
    set(entry_cores "")
  endif()
  string(APPEND content
    "add_test([=[${name}]=] \"${PROGRAM}\" [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${name}]=] PROPERTIES TIMEOUT ${TIMEOUT} ENVIRONMENT \"${entry_environment}\"\n"
    "  COST ${entry_cost} ${entry_cores})\n")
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
