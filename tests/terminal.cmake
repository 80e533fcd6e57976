# The terminal viewer: its key and colour mapping, and end-to-end runs in
# tmux panes (Debian package tmux), which need no terminal of their own.

# Shows any image file with the terminal platform, for fixtures.
add_executable(term_fixture_viewer ${CMAKE_CURRENT_SOURCE_DIR}/terminal/fixture_viewer.cpp)
target_link_libraries(term_fixture_viewer PRIVATE term_platform)

add_executable(test_terminal_mapping ${CMAKE_CURRENT_SOURCE_DIR}/terminal/test_terminal_mapping.cpp)
target_link_libraries(test_terminal_mapping PRIVATE term_platform GTest::gtest_main)
target_compile_options(test_terminal_mapping PRIVATE -Wall -Wextra)
gtest_discover_tests(test_terminal_mapping)

add_executable(test_terminal
  ${CMAKE_CURRENT_SOURCE_DIR}/terminal/test_terminal.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/terminal/tmux_pane.cpp)
target_include_directories(test_terminal PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/terminal)
target_link_libraries(test_terminal PRIVATE selfdoc_tool GTest::gtest_main)
target_compile_options(test_terminal PRIVATE -Wall -Wextra)
target_compile_definitions(test_terminal PRIVATE
  FIXTURE_VIEWER="$<TARGET_FILE:term_fixture_viewer>"
  INTRO_VIEWER="$<TARGET_FILE:intro_viewer>"
  NOTES_VIEWER="$<TARGET_FILE:notes_viewer>"
  SELFDOC="$<TARGET_FILE:selfdoc>"
  DOCUMENT_SOURCES_DIR="${CMAKE_SOURCE_DIR}/shipped_documents")
add_dependencies(test_terminal term_fixture_viewer intro_viewer notes_viewer selfdoc)
gtest_discover_tests(test_terminal PROPERTIES LABELS terminal)
