# INTRO.EXE in a real DOS emulator: Debian's dosbox on an Xvfb display, keys
# typed with xdotool, the window read back with xwd. SNAP.COM, a DOS program
# of the test's own, records the return code and the text screen after each
# run.
set(SNAP_OBJECT ${CMAKE_CURRENT_BINARY_DIR}/snap.o)
set(SNAP_COM ${CMAKE_CURRENT_BINARY_DIR}/SNAP.COM)
add_custom_command(OUTPUT ${SNAP_COM}
  COMMAND ${CMAKE_CXX_COMPILER} -m32 -c ${CMAKE_CURRENT_SOURCE_DIR}/dosbox/snap.S -o ${SNAP_OBJECT}
  COMMAND ld -m elf_i386 -Ttext 0x100 -e _start --oformat binary ${SNAP_OBJECT} -o ${SNAP_COM}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dosbox/snap.S
  COMMENT "Building SNAP.COM for the DOSBox test")
add_custom_target(snap_com ALL DEPENDS ${SNAP_COM})

add_executable(test_dosbox ${CMAKE_CURRENT_SOURCE_DIR}/dosbox/test_dosbox.cpp)
target_link_libraries(test_dosbox PRIVATE GTest::gtest_main)
target_compile_options(test_dosbox PRIVATE -Wall -Wextra)
target_compile_definitions(test_dosbox PRIVATE SNAP_COM="${SNAP_COM}" INTRO_EXE="${CMAKE_BINARY_DIR}/dos/INTRO.EXE")
add_dependencies(test_dosbox snap_com dos_programs)
gtest_discover_tests(test_dosbox PROPERTIES LABELS dosbox TIMEOUT 300)
