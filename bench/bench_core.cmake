vx_bench(core_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_bench.cpp DEPS engine_core)
