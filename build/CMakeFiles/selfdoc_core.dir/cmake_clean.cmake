file(REMOVE_RECURSE
  "CMakeFiles/selfdoc_core.dir/document/document.cpp.o"
  "CMakeFiles/selfdoc_core.dir/document/document.cpp.o.d"
  "CMakeFiles/selfdoc_core.dir/screen/screen.cpp.o"
  "CMakeFiles/selfdoc_core.dir/screen/screen.cpp.o.d"
  "CMakeFiles/selfdoc_core.dir/search/field.cpp.o"
  "CMakeFiles/selfdoc_core.dir/search/field.cpp.o.d"
  "CMakeFiles/selfdoc_core.dir/search/search.cpp.o"
  "CMakeFiles/selfdoc_core.dir/search/search.cpp.o.d"
  "CMakeFiles/selfdoc_core.dir/viewer/help.cpp.o"
  "CMakeFiles/selfdoc_core.dir/viewer/help.cpp.o.d"
  "CMakeFiles/selfdoc_core.dir/viewer/print.cpp.o"
  "CMakeFiles/selfdoc_core.dir/viewer/print.cpp.o.d"
  "CMakeFiles/selfdoc_core.dir/viewer/scroll.cpp.o"
  "CMakeFiles/selfdoc_core.dir/viewer/scroll.cpp.o.d"
  "CMakeFiles/selfdoc_core.dir/viewer/viewer.cpp.o"
  "CMakeFiles/selfdoc_core.dir/viewer/viewer.cpp.o.d"
  "libselfdoc_core.a"
  "libselfdoc_core.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/selfdoc_core.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
