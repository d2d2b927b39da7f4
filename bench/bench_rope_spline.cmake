vx_bench(rope_spline_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/rope_spline_bench.cpp DEPS engine_core engine_physics engine_render)
