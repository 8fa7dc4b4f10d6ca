#include "pause.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>

int main()
{
    // Our own buffer on std::cout lets a long run reach the system in one write
    // instead of being copied through stdio's.  std::cin stays tied to std::cout,
    // so the prompt still shows before the read.
    std::ios::sync_with_stdio(false);

    // One row is a window onto this line: up to `block` spaces, then up to
    // `block` asterisks.  The byte after the row's last asterisk is turned
    // into the newline for the length of one write, so a row of any length up
    // to a block each way leaves in a single system call, and memory stays the
    // same whatever the height.  Longer runs go out a block at a time; once a
    // write has failed the rest of the row costs nothing, as the stream
    // ignores writes after a failure.
    constexpr std::ptrdiff_t block = std::ptrdiff_t{64} * 1024;
    char line[2 * block + 1];
    std::memset(line, ' ', block);
    std::memset(line + block, '*', block + 1);
    char* const stars_at = line + block;

    // errno of the first failed write to standard output, taken at once,
    // before anything else can change it; 0 while every write has succeeded.
    int write_error = 0;
    const auto note_write_error = [&write_error] {
        if (!std::cout && write_error == 0)
            write_error = errno != 0 ? errno : EIO;
    };

    // Flushed here rather than by the read, so that a failure is noted
    // before the read can disturb errno.
    std::cout << "Please input the height of triangle:" << std::flush;
    note_write_error();

    int height = 0;
    std::cin >> height;

    // 64 bits, so that neither count can overflow for any int height.
    std::int64_t spaces = std::int64_t{height} - 1;
    std::int64_t stars = 1;
    for (int row = 0; row < height && write_error == 0; ++row) {
        std::int64_t left = spaces;
        for (; left > block; left -= block)
            std::cout.write(line, block);

        const char* from = stars_at - static_cast<std::ptrdiff_t>(left);
        std::int64_t run = stars;
        for (; run > block; run -= block) {
            std::cout.write(from, stars_at + block - from);
            from = stars_at;
        }

        char* const end = stars_at + static_cast<std::ptrdiff_t>(run);
        *end = '\n';
        std::cout.write(from, end + 1 - from);
        *end = '*';
        std::cout.flush();

        note_write_error();
        --spaces;
        stars += 2;
    }

    const int pause_error = pause_console();
    if (write_error == 0)
        write_error = pause_error;

    if (write_error != 0) {
        std::fprintf(stderr, "triangle: write error: %s\n", std::strerror(write_error));
        return 1;
    }
    return 0;
}
