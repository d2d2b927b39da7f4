vx_bench(debug_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/debug_bench.cpp DEPS game_core_debug engine_services engine_ui engine_render)
