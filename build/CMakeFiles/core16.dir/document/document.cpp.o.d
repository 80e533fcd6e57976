CMakeFiles/core16.dir/document/document.cpp.o: \
 /work/main/document/document.cpp /work/main/document/document.h \
 /work/main/platform/platform.h \
 /usr/lib/gcc/x86_64-linux-gnu/12/include/stddef.h \
 /usr/lib/gcc/x86_64-linux-gnu/12/include/stdint.h \
 /usr/lib/gcc/x86_64-linux-gnu/12/include/stdint-gcc.h \
 /work/main/platform/dos/hot.h /work/main/viewer/viewer_state.h
