file(REMOVE_RECURSE
  "CMakeFiles/core16.dir/document/document.cpp.o"
  "CMakeFiles/core16.dir/document/document.cpp.o.d"
  "CMakeFiles/core16.dir/screen/screen.cpp.o"
  "CMakeFiles/core16.dir/screen/screen.cpp.o.d"
  "CMakeFiles/core16.dir/search/field.cpp.o"
  "CMakeFiles/core16.dir/search/field.cpp.o.d"
  "CMakeFiles/core16.dir/search/search.cpp.o"
  "CMakeFiles/core16.dir/search/search.cpp.o.d"
  "CMakeFiles/core16.dir/viewer/help.cpp.o"
  "CMakeFiles/core16.dir/viewer/help.cpp.o.d"
  "CMakeFiles/core16.dir/viewer/print.cpp.o"
  "CMakeFiles/core16.dir/viewer/print.cpp.o.d"
  "CMakeFiles/core16.dir/viewer/scroll.cpp.o"
  "CMakeFiles/core16.dir/viewer/scroll.cpp.o.d"
  "CMakeFiles/core16.dir/viewer/viewer.cpp.o"
  "CMakeFiles/core16.dir/viewer/viewer.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/core16.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
