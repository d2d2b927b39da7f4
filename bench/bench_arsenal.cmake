vx_bench(arsenal_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/arsenal_bench.cpp
  DEPS engine_core engine_physics engine_navigation engine_pool engine_assets engine_scene engine_animation engine_render
       game_enemies game_enemies_cars game_vehicle game_health game_weapons game_weapons_area game_weapons_close_range
       game_economy)
target_compile_definitions(arsenal_bench PRIVATE VX_BENCH_ASSETS="${PROJECT_SOURCE_DIR}/assets")
