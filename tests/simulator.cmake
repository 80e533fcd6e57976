# The PC simulator: the real DOS program on the Unicorn engine, and the tests
# that only the real program can answer (its file layout, start-up, memory,
# vector, printer faults, the CPU check, the shipped programs).
find_library(UNICORN_LIBRARY unicorn REQUIRED)

add_library(simulator STATIC ${CMAKE_CURRENT_SOURCE_DIR}/simulator.cpp)
target_include_directories(simulator PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(simulator PUBLIC selfdoc_tool selfdoc_cli_support dos_viewer ${UNICORN_LIBRARY} GTest::gtest)
target_compile_options(simulator PRIVATE -Wall -Wextra)

add_executable(dos_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/test_dos_exe.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_dos_simulator.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_dos_start.cpp)
target_link_libraries(dos_tests PRIVATE machines simulator GTest::gtest_main)
target_compile_definitions(dos_tests PRIVATE DOS_BUILD_DIR="${CMAKE_BINARY_DIR}/dos"
  DOCUMENTS_DIR="${CMAKE_BINARY_DIR}/documents" SELFDOC_PATH="$<TARGET_FILE:selfdoc>")
gtest_discover_tests(dos_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# The scenario tables run on the simulator too; the simulator starts from the
# virtual PC's user screen and reports in its record.
target_link_libraries(simulator PUBLIC vpc_platform)
add_dependencies(dos_tests dos_programs)
