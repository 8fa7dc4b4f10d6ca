#pragma once

#include "system.h"

#include <sys/types.h>
#include <sys/uio.h>

// The POSIX writer: one loop for every call that hands standard output
// bytes, write and writev, or a call that hands a pipe our pages
// (splice_linux.cpp).

// A call that takes pieces as writev does.
using WriteCall = ssize_t (*)(int fd, const iovec* piece, int count);

// Hands `call` the batch until all of it is out on standard output, by the
// rules of retry (retry.h), going on where a call stopped short, and in
// smaller calls where a message socket refuses one as too long; a call that
// takes nothing is EIO.  Done, or failed (Handed, system.h).
Handed write_all(WriteCall call, Batch batch);
