# The scenario suite: one set of tables run on every machine in
# tests/machines.cpp, plus the core's routines tested directly on the
# virtual PC.
add_library(machines STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/machines.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/virtual_pc.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/scenario.cpp)
target_include_directories(machines PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(machines PUBLIC vpc_platform selfdoc_tool selfdoc_cli_support GTest::gtest)

file(GLOB SCENARIO_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/test_scenario_*.cpp
                         ${CMAKE_CURRENT_SOURCE_DIR}/test_core_*.cpp)
add_executable(scenario_tests ${SCENARIO_TESTS})
target_link_libraries(scenario_tests PRIVATE machines GTest::gtest_main)
gtest_discover_tests(scenario_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)

# Scenarios also run on the shipped documents' images.
target_compile_definitions(machines PRIVATE DOCUMENTS_DIR="${CMAKE_BINARY_DIR}/documents")
add_dependencies(scenario_tests documents)
