/*
 * The floor: the least a program can do to draw the same bytes, built as
 * triangle is (static-pie), with no stdio at all.  It reads the height with
 * read(2) and a parse of its own, and writes the prompt and then each row
 * with one write(2) from a line of spaces and asterisks filled once, whose
 * newline moves to just after the row's last asterisk.  Rows longer than
 * the line, which the benchmark never draws, go in line-sized pieces, so
 * that the bytes are right at any height.
 */
#include <limits.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

enum { block = 64 * 1024 };

static char line[2 * block + 1];

static int put(const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(STDOUT_FILENO, data, size);
        if (n <= 0)
            return -1;
        data += n;
        size -= (size_t)n;
    }
    return 0;
}

static int read_height(void)
{
    char in[256];
    ssize_t n = read(STDIN_FILENO, in, sizeof in);
    int64_t value = 0;
    int negative = 0;
    ssize_t i = 0;
    while (i < n && (in[i] == ' ' || (in[i] >= '\t' && in[i] <= '\r')))
        ++i;
    if (i < n && (in[i] == '+' || in[i] == '-'))
        negative = in[i++] == '-';
    for (; i < n && in[i] >= '0' && in[i] <= '9'; ++i)
        if ((value = value * 10 + (in[i] - '0')) > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    return negative ? (int)-value : (int)value;
}

int main(void)
{
    static const char prompt[] = "Please input the height of triangle:";
    if (put(prompt, sizeof prompt - 1) != 0)
        return 1;
    int height = read_height();
    int64_t most = height - (int64_t)1 < block ? height - (int64_t)1 : block;
    if (height > 0) {
        memset(line + block - most, ' ', (size_t)most);
        memset(line + block, '*', 2 * (int64_t)height - 1 < block ? 2 * (size_t)height - 1 : block);
    }
    for (int64_t r = 0; r < height; ++r) {
        int64_t spaces = height - 1 - r, stars = 2 * r + 1;
        if (spaces <= block && stars <= block) {
            line[block + stars] = '\n';
            int failed = put(line + block - spaces, (size_t)(spaces + stars + 1));
            line[block + stars] = '*';
            if (failed)
                return 1;
            continue;
        }
        for (; spaces > 0; spaces -= block)
            if (put(line + block - (spaces < block ? spaces : block),
                    (size_t)(spaces < block ? spaces : block)) != 0)
                return 1;
        for (; stars > 0; stars -= block)
            if (put(line + block, (size_t)(stars < block ? stars : block)) != 0)
                return 1;
        if (put("\n", 1) != 0)
            return 1;
    }
    return 0;
}
