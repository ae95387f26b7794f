# Windows build: the two programs, the GUI driver, the glue tests and the
# end-to-end tests, which run under Wine.

# Self-contained executables: C and C++ runtimes and winpthread linked in.
set(WIN_LINK_STATIC -static -static-libgcc -static-libstdc++)
set(WIN_GUI_LINK -municode)
set(WIN_DEFS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
set(WIN_SYSLIBS ws2_32 iphlpapi setupapi comctl32 comdlg32 gdi32 user32 kernel32 advapi32 shell32 uuid)

target_compile_definitions(platform_core PUBLIC ${WIN_DEFS})
target_compile_definitions(linkbench_core PUBLIC ${WIN_DEFS})
target_compile_definitions(modcfg_core PUBLIC ${WIN_DEFS})

# The manifest and version resource of both programs come from one shared
# fragment, resources/common/version.rc2; each program's manifest is made from
# one template with the program's name and version.
function(program_resources target name version)
  set(PROGRAM_NAME ${name})
  set(PROGRAM_VERSION ${version})
  configure_file(${CMAKE_SOURCE_DIR}/resources/common/program.manifest.in
                 ${CMAKE_BINARY_DIR}/resources/${name}/${name}.manifest @ONLY)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/resources/common
                             ${CMAKE_BINARY_DIR}/resources/${name})
endfunction()

# ---- the shared platform library -------------------------------------------
add_library(platform STATIC ${PF_GLUE})
target_link_libraries(platform PUBLIC platform_core ${WIN_SYSLIBS})

# ---- the dialog framework of both programs ------------------------------------
file(GLOB DLGKIT_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/dlgkit/*.cpp)
add_library(dlgkit STATIC ${DLGKIT_SRC})
target_include_directories(dlgkit PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(dlgkit PUBLIC ${WIN_DEFS})
target_link_libraries(dlgkit PUBLIC platform ${WIN_SYSLIBS})

# ---- linkbench ------------------------------------------------------------
# The glue lives in a library so that the glue tests link the same objects.
list(FILTER LB_GLUE EXCLUDE REGEX "/shell/entry_win\\.cpp$")
add_library(linkbench_glue STATIC ${LB_GLUE})
target_link_libraries(linkbench_glue PUBLIC linkbench_core dlgkit ${WIN_SYSLIBS})
# The program from an entry source: the glue, the resources, linked alone.
function(add_linkbench_program name entry)
  add_executable(${name} WIN32 ${entry} linkbench/resources/linkbench.rc)
  target_link_libraries(${name} linkbench_glue ${WIN_LINK_STATIC} ${WIN_GUI_LINK})
  program_resources(${name} linkbench 1.1.0.0)
endfunction()
add_linkbench_program(linkbench linkbench/shell/entry_win.cpp)
# A test build whose Ping runs cannot open a raw socket, as for a user without
# the right to open one; the end-to-end test of that case starts it. The
# shipped program has no such switch.
add_linkbench_program(linkbench_no_raw_socket tests/programs/linkbench_no_raw_socket.cpp)

# ---- modcfg -------------------------------------------------------------------
list(FILTER MC_GLUE EXCLUDE REGEX "/app/entry_win\\.cpp$")
add_library(modcfg_glue STATIC ${MC_GLUE})
target_link_libraries(modcfg_glue PUBLIC modcfg_core dlgkit ${WIN_SYSLIBS})
add_executable(modcfg WIN32
  modcfg/app/entry_win.cpp
  modcfg/resources/modcfg.rc)
target_link_libraries(modcfg modcfg_glue ${WIN_LINK_STATIC} ${WIN_GUI_LINK})
program_resources(modcfg modcfg 2.0.2.2)

# ---- the GUI driver of the end-to-end tests ------------------------------------
file(GLOB DRIVER_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/guidriver/*.cpp)
add_executable(guidriver ${DRIVER_SRC})
target_compile_definitions(guidriver PRIVATE ${WIN_DEFS})
target_link_libraries(guidriver platform ${WIN_SYSLIBS} psapi version ${WIN_LINK_STATIC})
# A window whose controls change their texts while the driver reads them
# (tests/e2e/test_driver_protocol.py).
add_executable(driver_text_changes WIN32 tests/programs/driver_text_changes.cpp)
target_compile_definitions(driver_text_changes PRIVATE ${WIN_DEFS})
target_link_libraries(driver_text_changes user32 ${WIN_LINK_STATIC} ${WIN_GUI_LINK})

# Every Windows test program runs under Wine inside the end-to-end session (its
# namespace, wineserver, prefix and mapped COM ports), through the rig's
# runner, so that none runs on the host's network.
set(E2E_DIR ${CMAKE_SOURCE_DIR}/tests/e2e)
set(E2E_ENV "E2E_BUILD=${CMAKE_BINARY_DIR}" "PYTHONDONTWRITEBYTECODE=1")
# The ctest entry NAME of the program TARGET runs in the session.
function(test_in_session name target)
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "python3;${E2E_DIR}/run_in_session.py")
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED e2e ENVIRONMENT "${E2E_ENV}")
endfunction()

# Unit tests of the cores, Windows build.
foreach(t linkbench_unit modcfg_unit platform_unit)
  target_link_libraries(${t} ${WIN_LINK_STATIC})
  test_in_session(${t} ${t})
endforeach()

# ---- glue tests under Wine (no window needed: pty serial, loopback sockets) --
# One glue test executable of a library: the sources (and dialog templates)
# of tests/wine that start with PREFIX, run inside the end-to-end session as
# ctest entry NAME.
function(add_glue_tests name prefix library)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/${prefix}_*.cpp
       ${CMAKE_SOURCE_DIR}/tests/wine/${prefix}_*.rc)
  add_executable(${prefix}_glue_tests ${sources})
  target_link_libraries(${prefix}_glue_tests ${library} gtest gmock gtest_main ${WIN_LINK_STATIC})
  add_test(NAME ${name} COMMAND ${prefix}_glue_tests)
  test_in_session(${name} ${prefix}_glue_tests)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endfunction()
add_glue_tests(glue_linkbench linkbench linkbench_glue)
# The text tests read the dialog templates of the program file itself.
add_dependencies(linkbench_glue_tests linkbench)
add_glue_tests(glue_modcfg modcfg modcfg_glue)
add_glue_tests(glue_platform platform platform)
add_glue_tests(glue_dlgkit dlgkit dlgkit)

# ---- control identifiers of the end-to-end tests and benchmarks -----------------
# Each program's resource.h becomes a Python module (ids/lb_ids.py,
# ids/mc_ids.py) that the tests and benchmarks import through the rig. The
# build fails when a Python file names a control that a header no longer has,
# or when a dialog gives two controls one identifier.
file(GLOB LB_RC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/linkbench/resources/*.rc)
file(GLOB MC_RC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/modcfg/resources/*.rc)
file(GLOB IDS_USERS CONFIGURE_DEPENDS ${E2E_DIR}/*.py ${CMAKE_SOURCE_DIR}/bench/*.py)
set(LB_RES_H ${CMAKE_SOURCE_DIR}/linkbench/resources/resource.h)
set(MC_RES_H ${CMAKE_SOURCE_DIR}/modcfg/resources/resource.h)
set(LB_PINNED ${CMAKE_SOURCE_DIR}/tests/ids/linkbench.txt)
set(MC_PINNED ${CMAKE_SOURCE_DIR}/tests/ids/modcfg.txt)
string(REPLACE ";" "," LB_RC_LIST "${LB_RC}")
string(REPLACE ";" "," MC_RC_LIST "${MC_RC}")
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/ids/checked.stamp
  COMMAND python3 ${E2E_DIR}/control_ids.py ${CMAKE_BINARY_DIR}/ids ${CMAKE_BINARY_DIR}/ids/checked.stamp
          "lb_ids=${LB_RES_H}:${LB_RC_LIST}@${LB_PINNED}" "mc_ids=${MC_RES_H}:${MC_RC_LIST}@${MC_PINNED}" -- ${IDS_USERS}
  DEPENDS ${E2E_DIR}/control_ids.py ${LB_RES_H} ${MC_RES_H} ${LB_PINNED} ${MC_PINNED} ${LB_RC} ${MC_RC} ${IDS_USERS}
  COMMENT "Control identifiers for the end-to-end tests"
  VERBATIM)
add_custom_target(control_ids ALL DEPENDS ${CMAKE_BINARY_DIR}/ids/checked.stamp)

# ---- end-to-end tests ------------------------------------------------------------
# One ctest entry per test file, run one at a time, each with a hard time-out
# so that a stray modal box fails its test instead of hanging the run. They
# share one session (Xvfb, namespaces, Wine prefix, wineserver), set up and torn
# down by the fixture entries.
add_test(NAME e2e_session_setup COMMAND python3 ${E2E_DIR}/session.py setup)
add_test(NAME e2e_session_teardown COMMAND python3 ${E2E_DIR}/session.py teardown)
set_tests_properties(e2e_session_setup PROPERTIES FIXTURES_SETUP e2e ENVIRONMENT "${E2E_ENV}" TIMEOUT 180 RUN_SERIAL TRUE)
set_tests_properties(e2e_session_teardown PROPERTIES FIXTURES_CLEANUP e2e ENVIRONMENT "${E2E_ENV}" TIMEOUT 60 RUN_SERIAL TRUE)
file(GLOB E2E_TESTS CONFIGURE_DEPENDS ${E2E_DIR}/test_*.py)
foreach(t ${E2E_TESTS})
  get_filename_component(name ${t} NAME_WE)
  string(REGEX REPLACE "^test_" "e2e_" name ${name})
  add_test(NAME ${name} COMMAND python3 ${t})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED e2e ENVIRONMENT "${E2E_ENV}" TIMEOUT 240 RUN_SERIAL TRUE)
endforeach()

# The shipped programs: PE32+ GUI executables importing system DLLs only.
set(SHIPPED $<TARGET_FILE:linkbench> $<TARGET_FILE:modcfg>)
add_test(NAME programs_import_system_dlls_only COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-imports.sh ${SHIPPED})
add_test(NAME programs_read_no_environment COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-no-environment.sh ${SHIPPED})

# ---- benchmark helpers (run by hand, never by the tests) ------------------------
# The receive floor: the same reads as linkbench's receive workers, each chunk
# written to a file, nothing else (bench/receive_bench.py).
add_executable(receive_floor bench/receive_floor_win.cpp)
target_link_libraries(receive_floor ws2_32 ${WIN_LINK_STATIC})
