vx_bench(audio_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_bench.cpp DEPS engine_audio)
target_compile_definitions(audio_bench PRIVATE VX_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
