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

# Python style of the tests, benchmarks and scripts (configuration: .flake8).
add_test(NAME python_style COMMAND flake8 tests bench scripts WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})

# C++ format of every tracked source and header (configuration: .clang-format).
add_test(NAME cpp_format COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-format.sh ${CMAKE_SOURCE_DIR})

# The build step that makes the tests' control identifier modules.
add_test(NAME control_ids_tool COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/tools/test_control_ids.py)

# The tests' namespace helper, its ip commands answered without namespaces.
add_test(NAME netns_helper COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/tools/test_netns.py)

# linkbench's one table of texts: printf arguments alike in both halves,
# English halves in English, no Chinese text without its English half.
add_test(NAME linkbench_texts_table COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/tools/test_texts_table.py)

# Fuzz targets (libFuzzer) build only with clang: configure with
# CXX=clang++ -DBUILD_FUZZ=ON (scripts/test.sh does this in build/fuzz).
option(BUILD_FUZZ "Build the libFuzzer targets" OFF)
if(BUILD_FUZZ)
  # The cores are instrumented too, so the fuzzer sees coverage inside them.
  # Undefined behaviour stops the run like a crash: with the sanitizers'
  # default recovery a report would scroll by and the run still pass.
  set(FUZZ_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all)
  foreach(core linkbench_core modcfg_core)
    target_compile_options(${core} PRIVATE -fsanitize=fuzzer-no-link ${FUZZ_SANITIZE} -g)
    target_link_options(${core} INTERFACE ${FUZZ_SANITIZE})
  endforeach()
  file(GLOB FUZZ_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(f ${FUZZ_SRC})
    get_filename_component(name ${f} NAME_WE)
    add_executable(${name} ${f})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${FUZZ_SANITIZE} -g)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer ${FUZZ_SANITIZE})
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
