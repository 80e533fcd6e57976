# The scenario suite: one set of tables run on every machine (the virtual PC
# here and the PC simulator; see tests/machines.cpp), plus the core's
# routines tested directly on the virtual PC.
add_library(machines STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/machines.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/virtual_pc.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/scenario.cpp)
target_include_directories(machines PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(machines PUBLIC vpc_platform simulator selfdoc_tool selfdoc_cli_support GTest::gtest)
target_compile_options(machines PRIVATE -Wall -Wextra)

add_executable(scenario_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/test_core_document.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_core_navigation.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_core_render.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_scenario_field.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_scenario_help_print.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_scenario_import.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_scenario_scroll.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_scenario_search.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_scenario_spine.cpp)
target_link_libraries(scenario_tests PRIVATE machines selfdoc_import GTest::gtest_main)
# Rows are named from their description: CTest takes gtest's names as they
# are, without the printed parameter.
gtest_discover_tests(scenario_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)

# Scenarios also run on the shipped documents' images.
target_compile_definitions(machines PRIVATE DOCUMENTS_DIR="${CMAKE_BINARY_DIR}/documents")
add_dependencies(scenario_tests documents)
