# Test programs are Windows executables: ctest runs each under Wine in the
# project's own prefix (prepared by scripts/wine-prefix.sh).
set(WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix used by the tests")
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env;WINEPREFIX=${WINE_PREFIX};WINEDEBUG=-all;wine)

# GoogleTest from Debian's sources, built with the same cross compiler.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

include(GoogleTest)

# add_wine_gtest(<name> SOURCES ... [LIBS ...] [PROPERTIES ...])
# Builds one GoogleTest program and registers each of its cases with ctest.
function(add_wine_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} project_warnings GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    # A ctest name is the GoogleTest name alone, no printed parameter, so -R '^name$' finds it.
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    PROPERTIES TIMEOUT 180 ${T_PROPERTIES})
endfunction()
