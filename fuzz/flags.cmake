# Compile flags of the fuzz build (clang only). Included before the modules are added, so every module
# carries the coverage counters libFuzzer steers by and the address and undefined-behaviour checks that
# turn a bad read into a crash it can report. The harnesses alone link libFuzzer's own main.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "VX_FUZZ needs clang: configure with CC=clang CXX=clang++ (scripts/fuzz_setup.sh does)")
endif()
# Asserts stay on: content that reaches one is a fault worth a report. Line tables are enough for
# readable stacks and keep the build short.
set(VX_FUZZ_FLAGS "-O1 -gline-tables-only" CACHE STRING "Optimisation and debug flags of the fuzz build")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "${VX_FUZZ_FLAGS}")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "${VX_FUZZ_FLAGS}")
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
# The fuzz build is the modules and the harnesses only.
set(VX_BUILD_TESTS OFF)
set(VX_BUILD_BENCH OFF)
