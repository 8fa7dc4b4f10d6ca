#include "height.h"
#include "options.h"
#include "output.h"
#include "pause.h"
#include "report.h"
#include "rows.h"

#include <cstdint>

int main(int argc, char* argv[])
{
    // --help and --version are answered, and what is not understood is
    // said, without drawing anything.
    if (const int status = answer_arguments(argc, argv); status != keep_drawing)
        return status;

    // Nothing is kept back: the prompt is out before the read waits.
    static const char prompt[] = "Please input the height of triangle:";
    int write_error = write_out(prompt, sizeof prompt - 1);
    const int height = read_height();

    // 64 bits, so that neither count can overflow for any int height.
    start_rows(height);
    std::int64_t spaces = std::int64_t{height} - 1;
    std::int64_t stars = 1;
    for (int row = 0; row < height && write_error == 0; ++row) {
        write_error = write_row(spaces, stars);
        --spaces;
        stars += 2;
    }

    const Paused paused = pause_console();
    if (write_error == 0)
        write_error = paused.write_error;

    int status = 0;
    if (write_error != 0)
        status = report_write_error(write_error);
    if (paused.settings_error != 0)
        status = report_settings_error(paused.settings_error);
    return status;
}
