# pelko_fuzz_target(NAME SOURCES ... LIBS ...): a libFuzzer target, built only in the sanitizer
# build (PELKO_FUZZ, clang). CTest runs each for PELKO_FUZZ_SECONDS from the seed corpus in
# tests/fuzz/corpus/NAME; longer runs are started by hand (see tests/fuzz/README.md).
set(PELKO_FUZZ_SECONDS 15 CACHE STRING "Seconds of each bounded fuzz run in the test suite")

# The fuzz preset builds these targets optimised (tools/fuzz.sh runs them); the sanitizer preset
# builds them unoptimised, for the bounded runs and for stepping through a failing input.
if(PELKO_FUZZ)
  # The standard library's branches and comparisons (string growth, vector reallocation) tell the
  # fuzzer nothing about our code, and traced they cost more than the code under test.
  set(PELKO_FUZZ_IGNORELIST ${PROJECT_BINARY_DIR}/fuzz_coverage_ignorelist.txt)
  file(WRITE ${PELKO_FUZZ_IGNORELIST} "src:/usr/*\n")
  add_compile_options(-fsanitize-coverage-ignorelist=${PELKO_FUZZ_IGNORELIST})
endif()

function(pelko_fuzz_target name)
  if(NOT PELKO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS} pelko_warnings)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY PELKO_FUZZ_TARGETS fuzz_${name})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus_${name})
  set(seeds ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  add_test(NAME ${PELKO_TEST_PREFIX}fuzz.${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            $<TARGET_FILE:fuzz_${name}> -max_total_time=${PELKO_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
            -print_final_stats=1 ${corpus} ${seeds})
  # A hanging input fails the run instead of holding up the suite.
  math(EXPR limit "${PELKO_FUZZ_SECONDS} + 60")
  set_tests_properties(${PELKO_TEST_PREFIX}fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT ${limit})
  file(MAKE_DIRECTORY ${corpus} ${seeds})
endfunction()
