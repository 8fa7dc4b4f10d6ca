/*
 * The floor with no C library at all, for x86-64 Linux: floor.c as it
 * stands, with its read(2), write(2) and memset made here of raw system
 * calls, and started at _start with nothing run before main.  What is left
 * of start-up is the kernel's exec and exit: the least any program pays.
 */
#include "floor.c"

#include <stddef.h>
#include <sys/types.h>

static long system_call(long number, long a, long b, long c)
{
    long result;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c)
                     : "rcx", "r11", "memory");
    return result;
}

/* A failure is -errno, below 0 as floor.c looks for. */
ssize_t read(int fd, void *bytes, size_t size)
{
    return system_call(0 /* read */, fd, (long)bytes, (long)size);
}

ssize_t write(int fd, const void *bytes, size_t size)
{
    return system_call(1 /* write */, fd, (long)bytes, (long)size);
}

/* In assembly: a loop in C may be compiled into a call of memset itself. */
void *memset(void *to, int byte, size_t size)
{
    void *at = to;
    __asm__ volatile("rep stosb" : "+D"(at), "+c"(size) : "a"(byte) : "memory");
    return to;
}

/* The stack as the kernel leaves it is aligned for a call. */
__asm__(".globl _start\n"
        "_start:\n"
        "    xor %ebp, %ebp\n"
        "    call main\n"
        "    mov %eax, %edi\n"
        "    mov $231, %eax\n" /* exit_group */
        "    syscall\n");
