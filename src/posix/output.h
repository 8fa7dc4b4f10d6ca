#pragma once

#include "system.h"

#include <sys/types.h>
#include <sys/uio.h>

// The POSIX writer: one loop for every call that hands standard output
// bytes, write and writev, or a call that hands a pipe our pages
// (splice_linux.cpp).

// A call that takes pieces as writev does.
using WriteCall = ssize_t (*)(int fd, const iovec* piece, int count);

// Hands `call` the `count` pieces at `piece` until all of them are out on
// standard output, by the rules of retried (retry.h), going on where a call
// stopped short, and in smaller calls where a message socket refuses one as
// too long; a call that takes nothing is EIO.  Returns 0, or the errno
// of the call that failed, with `piece` and `count` left at what was still
// to go: nothing of the failed call went.
int write_all(WriteCall call, Piece*& piece, int& count);
