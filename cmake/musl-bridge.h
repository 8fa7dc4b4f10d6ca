/* Included first in every file built on musl (linux-musl.cmake).
 * libstdc++'s headers on Debian were configured for glibc, and ask glibc's
 * version with __GLIBC_PREREQ, which musl does not define: musl is no
 * version of glibc. */
#define __GLIBC_PREREQ(major, minor) 0
