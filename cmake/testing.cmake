# sj_add_gtest(<target> SOURCES <files...> [LIBS <libs...>] [RESOURCES <rc files...>] [NEEDS_MAILSTORE]
#              [RESOURCE_LOCK <names...>])
# RESOURCE_LOCK keeps tests that share something machine-wide (such as the single-instance mutex of
# storejoiner.exe) from running at the same time.
# Builds a GoogleTest program and registers each of its tests; they run under Wine through the emulator.
include(GoogleTest)

function(sj_add_gtest target)
  cmake_parse_arguments(A "NEEDS_MAILSTORE" "" "SOURCES;LIBS;RESOURCES;RESOURCE_LOCK" ${ARGN})
  add_executable(${target} ${A_SOURCES} ${A_RESOURCES})
  target_link_libraries(${target} PRIVATE sj_gtest_main ${A_LIBS})
  set(props TIMEOUT 120)
  if(A_NEEDS_MAILSTORE)
    list(APPEND props FIXTURES_REQUIRED mailstore)
  endif()
  if(A_RESOURCE_LOCK)
    string(REPLACE ";" "\\;" locks "${A_RESOURCE_LOCK}")
    list(APPEND props RESOURCE_LOCK "${locks}")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES ${props})
endfunction()
