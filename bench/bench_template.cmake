vx_bench(template_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/template_bench.cpp DEPS engine_scene engine_assets)
target_compile_definitions(template_bench PRIVATE VX_BENCH_ASSETS="${PROJECT_SOURCE_DIR}/tests/fixtures/bench")
