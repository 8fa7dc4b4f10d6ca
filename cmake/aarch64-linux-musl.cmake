# 64-bit Arm Linux on musl (Debian: g++-aarch64-linux-gnu and
# musl-dev:arm64), run here under qemu-user (Debian: qemu-user).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triangle_triplet aarch64-linux-gnu)
set(triangle_musl aarch64-linux-musl)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
