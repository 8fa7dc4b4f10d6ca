# 32-bit Arm Linux with hardware floating point on musl (Debian:
# g++-arm-linux-gnueabihf and musl-dev:armhf), run here under qemu-user
# (Debian: qemu-user).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(triangle_triplet arm-linux-gnueabihf)
set(triangle_musl arm-linux-musleabihf)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
# This compiler takes -static-pie for Arm, and starts the program with
# musl's rcrt1.o, but then asks the linker for a dynamic program with a
# loader; these are the words it passes the linker for static-pie on x86.
set(triangle_static_pie_link "-Wl,-static -Wl,--no-dynamic-linker -Wl,-z,text")
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
