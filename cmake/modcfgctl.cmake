# modcfgctl, the command-line module tool, in both builds from the same
# sources: its platform-free core (every source of modcfgctl/ except the
# *_posix and *_win platform layers) links modcfg_core, the protocol, record
# and .cfg cores of modcfg; the native build adds the POSIX layer, the Windows
# build the Win32 layer (a console program).
file(GLOB MCTL_ALL CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/modcfgctl/*.cpp)
set(MCTL_CORE ${MCTL_ALL})
list(FILTER MCTL_CORE EXCLUDE REGEX "_(posix|win)\\.cpp$")
add_library(modcfgctl_core STATIC ${MCTL_CORE})
target_link_libraries(modcfgctl_core PUBLIC modcfg_core)

file(GLOB MCTL_UNIT_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/modcfgctl/*.cpp)

if(WIN32)
  # The Windows definitions and system libraries come with modcfg_core and
  # platform.
  add_executable(modcfgctl modcfgctl/main_win.cpp modcfgctl/platform_win.cpp)
  target_link_libraries(modcfgctl modcfgctl_core platform ${WIN_LINK_STATIC} -municode)
  if(MCTL_UNIT_SRC)
    # The same unit tests under Wine, with the Win32 code-page conversion.
    add_executable(modcfgctl_unit ${MCTL_UNIT_SRC} modcfgctl/platform_win.cpp)
    target_link_libraries(modcfgctl_unit modcfgctl_core platform gtest gmock gtest_main ${WIN_LINK_STATIC})
    add_test(NAME modcfgctl_unit COMMAND modcfgctl_unit)
    test_in_session(modcfgctl_unit modcfgctl_unit)
  endif()
  # A console program that imports system DLLs only.
  add_test(NAME modcfgctl_imports_system_dlls_only
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-imports.sh --console $<TARGET_FILE:modcfgctl>)
else()
  add_executable(modcfgctl modcfgctl/main_posix.cpp modcfgctl/platform_posix.cpp)
  target_link_libraries(modcfgctl modcfgctl_core)
  if(MCTL_UNIT_SRC)
    # The unit tests drive the core with a fake socket and also exercise the
    # code-page conversion of the build's platform layer.
    add_executable(modcfgctl_unit ${MCTL_UNIT_SRC} modcfgctl/platform_posix.cpp)
    target_link_libraries(modcfgctl_unit modcfgctl_core ${UNIT_GTEST})
    add_test(NAME modcfgctl_unit COMMAND modcfgctl_unit)
  endif()
  # The native tool against the module simulator, in namespaces of its own
  # (each test file its own pair, so the two can run at once).
  foreach(t native provision)
    add_test(NAME modcfgctl_${t} COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/modcfgctl/test_modcfgctl_${t}.py)
    set_tests_properties(modcfgctl_${t} PROPERTIES
      ENVIRONMENT "MODCFGCTL=$<TARGET_FILE:modcfgctl>;MODSIM=$<TARGET_FILE:modsim>;PYTHONDONTWRITEBYTECODE=1"
      TIMEOUT 600)
  endforeach()
endif()

# The fuzz target of modcfgctl's readers and writers links its core, which
# is instrumented as the others are (cmake/native.cmake).
if(BUILD_FUZZ AND TARGET modcfgctl_provision_fuzz)
  target_compile_options(modcfgctl_core PRIVATE -fsanitize=fuzzer-no-link ${FUZZ_SANITIZE} -g)
  target_link_options(modcfgctl_core INTERFACE ${FUZZ_SANITIZE})
  target_link_libraries(modcfgctl_provision_fuzz modcfgctl_core)
endif()
