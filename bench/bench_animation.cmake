vx_bench(animation_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/animation_bench.cpp DEPS engine_core engine_animation)
target_compile_definitions(animation_bench PRIVATE VX_BENCH_ASSETS="${PROJECT_SOURCE_DIR}/tests/fixtures/bench")
