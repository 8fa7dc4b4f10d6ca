# Cross-compiles for 32-bit Arm Linux with hardware floating point (Debian:
# g++-arm-linux-gnueabihf), whose in-process tests run under qemu-user
# (Debian: qemu-user).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(triangle_triplet arm-linux-gnueabihf)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
