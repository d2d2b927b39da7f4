vx_bench(car_horde_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/car_horde_bench.cpp
  DEPS engine_core engine_physics engine_navigation engine_pool engine_assets engine_scene engine_animation engine_render
       engine_vehicle game_enemies_cars game_weapons_close_range game_enemies game_weapons game_vehicle game_health)
target_compile_definitions(car_horde_bench PRIVATE VX_BENCH_ASSETS="${PROJECT_SOURCE_DIR}/assets")
