# pelko_unit_test(NAME SOURCES... LIBS ...): one GoogleTest executable per library, registered
# with CTest test by test so that a failure names the case.
#
# The MinGW build makes the same executables (NAME.exe, in tests/ of the build, linked static so
# that Wine needs no DLLs of ours) from GoogleTest's sources, and lists them in wine_tests.cmake;
# the native build's CTest runs each under Wine (tests/wine). That catches what only Windows
# does differently: a 32-bit `long`, text-mode files, backslashes in paths.
if(WIN32 AND NOT TARGET gtest)
  set(PELKO_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "GoogleTest sources for the cross-built unit tests")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  # Its CMake defines the GTest:: names that the native build gets from find_package.
  add_subdirectory(${PELKO_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL
                   SYSTEM)
  # The compiler's win32 thread model has no std::mutex, which GoogleTest's Notification needs.
  target_compile_definitions(gtest PUBLIC GTEST_HAS_NOTIFICATION_=1)
  target_compile_options(gtest PUBLIC
    -include ${CMAKE_CURRENT_LIST_DIR}/mingw_gtest_notification.h)
  set_property(GLOBAL PROPERTY PELKO_WINE_TESTS "")
endif()

function(pelko_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} pelko_warnings GTest::gtest_main GTest::gmock)
  # -O3 inlining makes GCC 12 warn falsely in test bodies (PR 105329 on string concatenation,
  # null dereference after an ASSERT on size): a Release build (the mingw preset, or a plain
  # configure) compiles them at -O2, as the native preset does anyway.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O2>)
  endif()
  if(WIN32)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    set_property(GLOBAL APPEND PROPERTY PELKO_WINE_TESTS ${name})
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${PELKO_TEST_PREFIX}"
                       PROPERTIES LABELS unit)
endfunction()

# The list is written once every directory has declared its tests.
function(pelko_write_wine_test_list)
  get_property(names GLOBAL PROPERTY PELKO_WINE_TESTS)
  file(WRITE ${PROJECT_BINARY_DIR}/wine_tests.cmake
       "set(PELKO_WINE_TEST_DIR \"${PROJECT_BINARY_DIR}/tests\")\n"
       "set(PELKO_WINE_TESTS \"${names}\")\n")
endfunction()
if(WIN32)
  cmake_language(DEFER CALL pelko_write_wine_test_list)
endif()
