/*
 * The limits the benchmark measures against: the same bytes as triangle,
 * written with as little work as the system allows.  Every row is a window
 * onto one pre-filled line of spaces and asterisks with a newline after
 * them, which is never written again; no byte is copied in user space.
 * Rows longer than the line go out in line-sized pieces, so memory is the
 * same at any height.
 *
 *   reference          into a pipe, hands the pipe the line's pages with one
 *                      vmsplice per row, the pipe enlarged to 1 MiB: the
 *                      reader's copy out of the pipe is the only copy left.
 *                      Elsewhere, and where splicing fails, as below.
 *   reference writev   one writev per row, wherever the output goes.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

enum { block = 64 * 1024, max_pieces = 1024 };

static _Alignas(4096) char line[2 * block + 1];
static int splicing;

static int flush_pieces(struct iovec *piece, int *count)
{
    int at = 0;
    while (at < *count) {
        ssize_t n = splicing ? vmsplice(STDOUT_FILENO, piece + at, (unsigned long)(*count - at), 0)
                             : writev(STDOUT_FILENO, piece + at, *count - at);
        if (n < 0 && splicing && errno != EPIPE) {
            splicing = 0;
            continue;
        }
        if (n < 0)
            return -1;
        while (at < *count && (size_t)n >= piece[at].iov_len)
            n -= (ssize_t)piece[at++].iov_len;
        if (at < *count) {
            piece[at].iov_base = (char *)piece[at].iov_base + n;
            piece[at].iov_len -= (size_t)n;
        }
    }
    *count = 0;
    return 0;
}

static int add(struct iovec *piece, int *count, const char *from, size_t size)
{
    if (*count == max_pieces && flush_pieces(piece, count) != 0)
        return -1;
    piece[*count].iov_base = (void *)from;
    piece[*count].iov_len = size;
    ++*count;
    return 0;
}

int main(int argc, char **argv)
{
    static const char prompt[] = "Please input the height of triangle:";
    int height = 0;
    struct iovec piece[max_pieces];
    int count = 0;
    struct stat out;

    memset(line, ' ', block);
    memset(line + block, '*', block);
    line[2 * block] = '\n';
    if (write(STDOUT_FILENO, prompt, sizeof prompt - 1) < 0 || scanf("%d", &height) < 0)
        height = 0;
    if (!(argc > 1 && strcmp(argv[1], "writev") == 0) && fstat(STDOUT_FILENO, &out) == 0 &&
        S_ISFIFO(out.st_mode)) {
        fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
        splicing = 1;
    }

    for (int64_t r = 0; r < height; ++r) {
        int64_t spaces = height - 1 - r, stars = 2 * r + 1;
        for (; spaces > block; spaces -= block)
            if (add(piece, &count, line, block) != 0)
                return 1;
        if (spaces > 0 && add(piece, &count, line + block - spaces, (size_t)spaces) != 0)
            return 1;
        for (; stars > block; stars -= block)
            if (add(piece, &count, line + block, block) != 0)
                return 1;
        if (add(piece, &count, line + 2 * block - stars, (size_t)stars + 1) != 0 ||
            flush_pieces(piece, &count) != 0)
            return 1;
    }
    return 0;
}
