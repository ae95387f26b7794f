# Native build: the module simulator, the core check and the fuzz targets.

file(GLOB MODSIM_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/modsim/*.cpp)
if(MODSIM_SRC)
  add_executable(modsim ${MODSIM_SRC})
  target_link_libraries(modsim modcfg_core Threads::Threads)
endif()

# Core files must stay free of Win32: no windows.h, winsock or other platform
# headers outside the *_win files.
add_test(NAME core_is_platform_free COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-core.sh ${CMAKE_SOURCE_DIR})
add_test(NAME modcfg_layers_have_no_cycle COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-modcfg-layers.sh ${CMAKE_SOURCE_DIR})

# Fuzz targets (libFuzzer) build only with clang: configure with
# CXX=clang++ -DBUILD_FUZZ=ON (scripts/test.sh does this in build/fuzz).
option(BUILD_FUZZ "Build the libFuzzer targets" OFF)
if(BUILD_FUZZ)
  # The cores are instrumented too, so the fuzzer sees coverage inside them.
  foreach(core linkbench_core modcfg_core)
    target_compile_options(${core} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -g)
    target_link_options(${core} INTERFACE -fsanitize=address,undefined)
  endforeach()
  file(GLOB FUZZ_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(f ${FUZZ_SRC})
    get_filename_component(name ${f} NAME_WE)
    add_executable(${name} ${f})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -g)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} linkbench_core modcfg_core)
  endforeach()
endif()

# Benchmarks (Google Benchmark) of the cores, built but never run by the tests.
find_package(benchmark QUIET)
file(GLOB BENCH_CORE_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
if(benchmark_FOUND AND BENCH_CORE_SRC)
  foreach(f ${BENCH_CORE_SRC})
    get_filename_component(name ${f} NAME_WE)
    add_executable(${name} ${f})
    target_link_libraries(${name} linkbench_core modcfg_core benchmark::benchmark)
  endforeach()
endif()
