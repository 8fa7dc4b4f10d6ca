# Cross-compiles for 32-bit x86 Linux (Debian: g++-i686-linux-gnu), whose
# in-process tests this machine's kernel runs as they are.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triangle_triplet i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
