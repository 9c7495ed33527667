# 32-bit Windows (the program as shipped), with Debian's mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TRACKLORE_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
