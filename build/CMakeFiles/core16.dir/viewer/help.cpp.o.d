CMakeFiles/core16.dir/viewer/help.cpp.o: /work/main/viewer/help.cpp \
 /work/main/document/document.h /work/main/platform/platform.h \
 /usr/lib/gcc/x86_64-linux-gnu/12/include/stddef.h \
 /usr/lib/gcc/x86_64-linux-gnu/12/include/stdint.h \
 /usr/lib/gcc/x86_64-linux-gnu/12/include/stdint-gcc.h \
 /work/main/platform/dos/hot.h /work/main/screen/screen.h \
 /work/main/viewer/viewer.h
