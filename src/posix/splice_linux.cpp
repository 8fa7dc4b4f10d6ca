#include "splice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool splice_ready()
{
    struct stat out = {};
    if (fstat(STDOUT_FILENO, &out) != 0 || !S_ISFIFO(out.st_mode))
        return false;
    // The most Linux lets anyone ask for unless its pipe-max-size is
    // raised: 256 pages of 4 KiB.  Best effort: a per-user limit may refuse
    // it, and the pipe still works.
    constexpr int pipe_size = 1 << 20;
    static_cast<void>(fcntl(STDOUT_FILENO, F_SETPIPE_SZ, pipe_size));
    return true;
}

ssize_t splice_pieces(const iovec* piece, int count)
{
    return vmsplice(STDOUT_FILENO, piece, static_cast<unsigned long>(count), 0);
}
