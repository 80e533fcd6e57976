
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/document/document.cpp" "CMakeFiles/selfdoc_core.dir/document/document.cpp.o" "gcc" "CMakeFiles/selfdoc_core.dir/document/document.cpp.o.d"
  "/work/main/screen/screen.cpp" "CMakeFiles/selfdoc_core.dir/screen/screen.cpp.o" "gcc" "CMakeFiles/selfdoc_core.dir/screen/screen.cpp.o.d"
  "/work/main/search/field.cpp" "CMakeFiles/selfdoc_core.dir/search/field.cpp.o" "gcc" "CMakeFiles/selfdoc_core.dir/search/field.cpp.o.d"
  "/work/main/search/search.cpp" "CMakeFiles/selfdoc_core.dir/search/search.cpp.o" "gcc" "CMakeFiles/selfdoc_core.dir/search/search.cpp.o.d"
  "/work/main/viewer/help.cpp" "CMakeFiles/selfdoc_core.dir/viewer/help.cpp.o" "gcc" "CMakeFiles/selfdoc_core.dir/viewer/help.cpp.o.d"
  "/work/main/viewer/print.cpp" "CMakeFiles/selfdoc_core.dir/viewer/print.cpp.o" "gcc" "CMakeFiles/selfdoc_core.dir/viewer/print.cpp.o.d"
  "/work/main/viewer/scroll.cpp" "CMakeFiles/selfdoc_core.dir/viewer/scroll.cpp.o" "gcc" "CMakeFiles/selfdoc_core.dir/viewer/scroll.cpp.o.d"
  "/work/main/viewer/viewer.cpp" "CMakeFiles/selfdoc_core.dir/viewer/viewer.cpp.o" "gcc" "CMakeFiles/selfdoc_core.dir/viewer/viewer.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
