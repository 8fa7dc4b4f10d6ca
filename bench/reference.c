/*
 * The limit the benchmark measures against: the same bytes as triangle,
 * written with as little work as the system allows.  Every row is a window
 * onto one pre-filled line of spaces and asterisks, handed to writev together
 * with its newline; no byte is copied in user space.  Rows longer than the
 * line go out in line-sized pieces, so memory is the same at any height.
 */
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

enum { block = 64 * 1024, max_pieces = 64 };

static char line[2 * block];

static int flush_pieces(struct iovec *piece, int *count)
{
    int at = 0;
    while (at < *count) {
        ssize_t n = writev(STDOUT_FILENO, piece + at, *count - at);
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

int main(void)
{
    static const char prompt[] = "Please input the height of triangle:";
    int height = 0;
    struct iovec piece[max_pieces];
    int count = 0;

    memset(line, ' ', block);
    memset(line + block, '*', block);
    if (write(STDOUT_FILENO, prompt, sizeof prompt - 1) < 0 || scanf("%d", &height) < 0)
        height = 0;

    for (int64_t r = 0; r < height; ++r) {
        int64_t spaces = height - 1 - r, stars = 2 * r + 1;
        for (; spaces > block; spaces -= block)
            if (add(piece, &count, line, block) != 0)
                return 1;
        const char *from = line + block - spaces;
        for (; stars > block; stars -= block, from = line + block)
            if (add(piece, &count, from, (size_t)(line + 2 * block - from)) != 0)
                return 1;
        if (add(piece, &count, from, (size_t)(line + block + stars - from)) != 0 ||
            add(piece, &count, "\n", 1) != 0 || flush_pieces(piece, &count) != 0)
            return 1;
    }
    return 0;
}
