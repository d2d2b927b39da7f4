vx_bench(tween_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/tween_bench.cpp DEPS engine_tween engine_pool)
