# Tests of the authoring tool: image building and checking, the CP437 table,
# the source format, the selfdoc command line and the shipped documents.
add_executable(test_tools
  ${CMAKE_CURRENT_SOURCE_DIR}/test_tools_image.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_tools_source.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_tools_cli.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_tools_documents.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_tools_import.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_tools_import_reference.cpp)
# Running selfdoc and reading files back, for every test binary.
add_library(selfdoc_cli_support STATIC ${CMAKE_CURRENT_SOURCE_DIR}/selfdoc_cli.cpp)
target_include_directories(selfdoc_cli_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(selfdoc_cli_support PUBLIC selfdoc_tool GTest::gtest)
target_compile_definitions(selfdoc_cli_support PRIVATE SELFDOC_PATH="$<TARGET_FILE:selfdoc>")
add_dependencies(selfdoc_cli_support selfdoc)

# Imported art is compared with libansilove's picture of it.
find_package(PNG REQUIRED)
target_include_directories(test_tools PRIVATE ${ANSILOVE_INCLUDE_DIR})
target_link_libraries(test_tools PRIVATE GTest::gtest_main selfdoc_tool selfdoc_import selfdoc_cli_support
                      PNG::PNG ${ANSILOVE_LIBRARY})
target_compile_options(test_tools PRIVATE -Wall -Wextra)
target_compile_definitions(test_tools PRIVATE
  SELFDOC_PATH="$<TARGET_FILE:selfdoc>"
  INTRO_VIEWER="$<TARGET_FILE:intro_viewer>"
  DOCUMENTS_DIR="${CMAKE_BINARY_DIR}/documents"
  DOCUMENT_SOURCES_DIR="${CMAKE_SOURCE_DIR}/shipped_documents")
add_dependencies(test_tools selfdoc intro_viewer documents)
gtest_discover_tests(test_tools)
