# 64-bit x86 Linux on musl (Debian: g++ and musl-dev).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triangle_triplet x86_64-linux-gnu)
set(triangle_musl x86_64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
