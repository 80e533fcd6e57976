CMakeFiles/core16.dir/screen/screen.cpp.o: /work/main/screen/screen.cpp \
 /work/main/screen/screen.h /work/main/document/document.h \
 /work/main/platform/platform.h \
 /usr/lib/gcc/x86_64-linux-gnu/12/include/stddef.h \
 /usr/lib/gcc/x86_64-linux-gnu/12/include/stdint.h \
 /usr/lib/gcc/x86_64-linux-gnu/12/include/stdint-gcc.h \
 /work/main/platform/dos/hot.h /work/main/viewer/viewer.h \
 /work/main/viewer/viewer_state.h
