vx_bench(physics_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/physics_bench.cpp DEPS engine_core engine_physics engine_vehicle)
