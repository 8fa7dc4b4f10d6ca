#include "splice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool splice_ready()
{
    struct stat out = {};
    if (fstat(STDOUT_FILENO, &out) != 0 || !S_ISFIFO(out.st_mode))
        return false;
    // Best effort: a per-user limit may refuse it, and the pipe still works.
    static_cast<void>(fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20));
    return true;
}

ssize_t splice_pieces(const iovec* piece, int count)
{
    return vmsplice(STDOUT_FILENO, piece, static_cast<unsigned long>(count), 0);
}
