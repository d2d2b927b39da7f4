vx_bench(waves_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/waves_bench.cpp
  DEPS engine_core engine_physics engine_navigation engine_assets engine_scene engine_render engine_store engine_tween
       engine_input game_core game_vehicle game_health game_enemies game_enemies_waves)
target_compile_definitions(waves_bench PRIVATE VX_BENCH_ASSETS="${PROJECT_SOURCE_DIR}/assets")
