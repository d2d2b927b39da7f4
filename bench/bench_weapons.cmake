vx_bench(weapons_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/weapons_bench.cpp
  DEPS engine_core engine_physics engine_pool game_weapons game_enemies_base game_health game_vehicle)
