# INTRO.EXE in a second DOS emulator: DOSBox-X compiled to WebAssembly, run
# headless in node by the npm package `emulators` (tests/package.json; `npm
# ci` in tests/ installs it, as scripts/setup.sh does). SNAP.COM is the
# DOSBox test's.
add_test(NAME DosBoxX.TheIntroductionRunsPrintsAndLeavesNothingPending
  COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/dosbox_x/test_dosbox_x.js ${CMAKE_BINARY_DIR}/dos/INTRO.EXE ${SNAP_COM}
          ${CMAKE_BINARY_DIR}/documents/intro.img)
set_tests_properties(DosBoxX.TheIntroductionRunsPrintsAndLeavesNothingPending PROPERTIES LABELS dosbox TIMEOUT 300)
