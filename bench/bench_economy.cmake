vx_bench(economy_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/economy_bench.cpp
  DEPS engine_core engine_physics engine_pool game_economy game_vehicle game_health)
