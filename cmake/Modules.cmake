# vx_module(NAME SOURCES ... DEPS ...)
# One shared library per engine module or game subsystem. Shared, because components register their
# types from static initialisers that nothing else references: a loaded library always runs them, and
# a module reached through several others is still linked once. The top-level CMakeLists links with
# --no-as-needed so a module nothing calls directly still loads.
function(vx_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/lib")
  set_property(GLOBAL APPEND PROPERTY VX_MODULES ${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# Links modules and libraries into an executable (tests, benchmarks, the game).
function(vx_link_modules target)
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order.
function(vx_add_module_folders dir)
  file(GLOB children RELATIVE "${PROJECT_SOURCE_DIR}/${dir}" "${PROJECT_SOURCE_DIR}/${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS "${PROJECT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt")
      add_subdirectory("${dir}/${child}")
    endif()
  endforeach()
endfunction()

# vx_test(NAME SOURCES ... DEPS ...): one GoogleTest executable, registered with CTest.
function(vx_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  vx_link_modules(${name} ${ARG_DEPS} vx_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VX_ASSETS=${PROJECT_SOURCE_DIR}/assets;SDL_VIDEODRIVER=offscreen")
endfunction()

# vx_bench(NAME SOURCES ... DEPS ...): one Google Benchmark executable.
function(vx_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  vx_link_modules(${name} ${ARG_DEPS} benchmark::benchmark_main)
endfunction()
