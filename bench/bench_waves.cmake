# The peak loads the whole main scene, so it links every game module (like the executable): a module
# left out would leave its components out of the scene, with an error line for each.
get_property(vx_all_modules GLOBAL PROPERTY VX_MODULES)
vx_bench(waves_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/waves_bench.cpp DEPS ${vx_all_modules})
target_compile_definitions(waves_bench PRIVATE VX_BENCH_ASSETS="${PROJECT_SOURCE_DIR}/assets")
