#include "options.h"
#include "pause.h"
#include "report.h"
#include "rows.h"

#include <cerrno>
#include <cstdint>
#include <iostream>

int main(int argc, char* argv[])
{
    // --help and --version are answered, and what is not understood is
    // said, without drawing anything.
    if (const int status = answer_arguments(argc, argv); status != keep_drawing)
        return status;

    // Streams with buffers of their own rather than stdio's.  std::cin
    // stays tied to std::cout, so the prompt still shows before the read.
    std::ios::sync_with_stdio(false);

    // Flushed here rather than by the read, so that a failure is noted, by
    // the errno of the first failed write, before the read can disturb it.
    std::cout << "Please input the height of triangle:" << std::flush;
    int write_error = 0;
    if (!std::cout)
        write_error = errno != 0 ? errno : EIO;

    int height = 0;
    std::cin >> height;

    // 64 bits, so that neither count can overflow for any int height.
    start_rows(height);
    std::int64_t spaces = std::int64_t{height} - 1;
    std::int64_t stars = 1;
    for (int row = 0; row < height && write_error == 0; ++row) {
        write_error = write_row(spaces, stars);
        --spaces;
        stars += 2;
    }

    const int pause_error = pause_console();
    if (write_error == 0)
        write_error = pause_error;

    if (write_error != 0)
        return report_write_error(write_error);
    return 0;
}
