#pragma once

#include <sys/types.h>
#include <sys/uio.h>

// The POSIX writer's one loop, for the layers that hand it several pieces
// at once, or hand a pipe our pages (rows.cpp).

// A call that takes pieces as writev does: writev itself, or one that
// hands a pipe the pages instead.
using WriteCall = ssize_t (*)(int fd, const iovec* piece, int count);

// writev, or write where there is one piece.
ssize_t write_pieces(int fd, const iovec* piece, int count);

// Hands `call` the `count` pieces at `piece` until all of them are out, by
// the rules of retried (retry.h), going on where a call stopped short; a
// call that takes nothing is EIO.  Returns 0, or the errno of the call
// that failed, with `piece` and `count` left at what was still to go:
// nothing of the failed call went.
int write_all(WriteCall call, int fd, iovec*& piece, int& count);
