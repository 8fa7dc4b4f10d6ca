#include "splice.h"

#include <cerrno>

// This system has no way to hand a pipe our pages: every row is written.

bool splice_ready()
{
    return false;
}

ssize_t splice_pieces(const iovec*, int)
{
    errno = ENOSYS;
    return -1;
}
