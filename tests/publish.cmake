# Publishing a document: pictures of its pages (selfdoc render), the web page
# (selfdoc html) and the installed package.
find_package(PNG REQUIRED)

find_program(CHROMIUM chromium REQUIRED)

add_executable(test_publish
  ${CMAKE_CURRENT_SOURCE_DIR}/test_publish_render.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_publish_html.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_publish_package.cpp)
target_compile_definitions(test_publish PRIVATE CHROMIUM="${CHROMIUM}" CPACK="${CMAKE_CPACK_COMMAND}"
  BUILD_DIR="${CMAKE_BINARY_DIR}" PROJECT_VERSION="${PROJECT_VERSION}")
target_link_libraries(test_publish PRIVATE vpc_platform selfdoc_tool selfdoc_cli_support PNG::PNG
  GTest::gtest_main)
target_compile_options(test_publish PRIVATE -Wall -Wextra)
add_dependencies(test_publish selfdoc intro_viewer notes_viewer dos_programs man_pages)
gtest_discover_tests(test_publish)
