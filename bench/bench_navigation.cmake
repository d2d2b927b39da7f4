vx_bench(navigation_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/navigation_bench.cpp DEPS engine_core engine_navigation)
