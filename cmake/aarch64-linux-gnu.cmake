# Cross-compiles for 64-bit Arm Linux (Debian: g++-aarch64-linux-gnu), whose
# in-process tests run under qemu-user (Debian: qemu-user).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triangle_triplet aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
