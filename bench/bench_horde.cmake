vx_bench(horde_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/horde_bench.cpp
  DEPS engine_core engine_physics engine_navigation engine_pool engine_assets engine_scene engine_animation engine_render
       game_enemies game_vehicle game_health)
target_compile_definitions(horde_bench PRIVATE VX_BENCH_ASSETS="${PROJECT_SOURCE_DIR}/assets")
