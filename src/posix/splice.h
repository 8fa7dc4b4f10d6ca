#pragma once

#include <sys/types.h>
#include <sys/uio.h>

// Handing a pipe the pages of our memory instead of copies of them, where
// the system can: then the reader's copy out of the pipe is the only copy.

// True if standard output is a pipe that can take pages.  It is enlarged
// too, as far as it will go up to 1 MiB, as a small pipe holds few pages.
bool splice_ready();

// As writev on standard output, but the pipe takes the pages themselves:
// they must never change afterwards.  -1 with errno ENOSYS, EINVAL, EBADF
// or EPERM: it cannot be done here, and writev can; ENOMEM: the kernel
// cannot pin the pages, and writev can still copy them.
ssize_t splice_pieces(const iovec* piece, int count);
