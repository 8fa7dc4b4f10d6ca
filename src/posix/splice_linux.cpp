#include "output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// A pipe on Linux takes the pages of our memory with vmsplice, instead of
// copies of them: then the reader's copy out of the pipe is the only copy.

namespace {

ssize_t splice_call(int fd, const iovec* piece, int count)
{
    return vmsplice(fd, piece, static_cast<unsigned long>(count), 0);
}

// Whether a failed splice means that the pipe will not take our pages, but
// would take written bytes: it cannot be done here at all (ENOSYS, EINVAL,
// EBADF, EPERM), or the kernel has no memory left to pin them (ENOMEM).
bool cannot_splice(int error)
{
    return error == ENOSYS || error == EINVAL || error == EBADF || error == EPERM ||
           error == ENOMEM;
}

} // namespace

bool ready_output_for_pages()
{
    struct stat out = {};
    if (fstat(STDOUT_FILENO, &out) != 0 || !S_ISFIFO(out.st_mode))
        return false;
    // Enlarged, as a small pipe holds few pages: to the most Linux lets
    // anyone ask for unless its pipe-max-size is raised, 256 pages of 4
    // KiB.  Never made smaller: whoever made it larger may need all of it,
    // as a parent that reads only once we have ended does.  Best effort: a
    // per-user limit may refuse it, and the pipe still works.
    constexpr int pipe_size = 1 << 20; // Linux's pipe-max-size, by default
    const int size = fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
    if (size >= 0 && size < pipe_size)
        static_cast<void>(fcntl(STDOUT_FILENO, F_SETPIPE_SZ, pipe_size));
    return true;
}

Handed hand_out_pages(Batch batch)
{
    Handed handed = write_all(splice_call, batch);
    if (handed.outcome == Handed::failed && cannot_splice(handed.error))
        handed.outcome = Handed::pages_refused;
    return handed;
}
