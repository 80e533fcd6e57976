
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/document/document.cpp" "CMakeFiles/core16.dir/document/document.cpp.o" "gcc" "CMakeFiles/core16.dir/document/document.cpp.o.d"
  "/work/main/screen/screen.cpp" "CMakeFiles/core16.dir/screen/screen.cpp.o" "gcc" "CMakeFiles/core16.dir/screen/screen.cpp.o.d"
  "/work/main/search/field.cpp" "CMakeFiles/core16.dir/search/field.cpp.o" "gcc" "CMakeFiles/core16.dir/search/field.cpp.o.d"
  "/work/main/search/search.cpp" "CMakeFiles/core16.dir/search/search.cpp.o" "gcc" "CMakeFiles/core16.dir/search/search.cpp.o.d"
  "/work/main/viewer/help.cpp" "CMakeFiles/core16.dir/viewer/help.cpp.o" "gcc" "CMakeFiles/core16.dir/viewer/help.cpp.o.d"
  "/work/main/viewer/print.cpp" "CMakeFiles/core16.dir/viewer/print.cpp.o" "gcc" "CMakeFiles/core16.dir/viewer/print.cpp.o.d"
  "/work/main/viewer/scroll.cpp" "CMakeFiles/core16.dir/viewer/scroll.cpp.o" "gcc" "CMakeFiles/core16.dir/viewer/scroll.cpp.o.d"
  "/work/main/viewer/viewer.cpp" "CMakeFiles/core16.dir/viewer/viewer.cpp.o" "gcc" "CMakeFiles/core16.dir/viewer/viewer.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
