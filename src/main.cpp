#include "height.h"
#include "options.h"
#include "report.h"
#include "rows.h"
#include "system.h"

#include <cstdint>

namespace {

// The exit statuses, as the manual page gives them.
constexpr int status_done = 0;
constexpr int status_failed = 1; // a write, or the pause, failed
constexpr int status_usage = 2;  // an argument was not understood

} // namespace

int main(int argc, char* argv[])
{
    // --help and --version are answered, and what is not understood is
    // said, without drawing anything.
    const Answer answer = answer_arguments(argc, argv);
    if (answer.what == Answer::refused)
        return status_usage;
    if (answer.what == Answer::answered) {
        if (answer.write_error == 0)
            return status_done;
        report_write_error(answer.write_error);
        return status_failed;
    }

    // Nothing is kept back: the prompt is out before the read waits.  A
    // question that could not be asked is not waited on for its answer.
    static const char prompt[] = "Please input the height of triangle:";
    int write_error = write_out(prompt, sizeof prompt - 1);
    const int height = write_error == 0 ? read_height() : 0;

    // In static storage: the line the rows are cut from is more than a
    // stack may hold.  64 bits, so that neither count can overflow for any
    // int height.
    static Rows rows;
    rows.start(height);
    std::int64_t spaces = std::int64_t{height} - 1;
    std::int64_t stars = 1;
    for (int row = 0; row < height && write_error == 0; ++row) {
        write_error = rows.write(spaces, stars);
        --spaces;
        stars += 2;
    }

    // After a failed write the pause still comes, where there is one; its
    // own failures are told only where the drawing's were not.
    const Paused paused = pause_console();
    if (write_error == 0)
        write_error = paused.write_error;

    int status = status_done;
    if (write_error != 0) {
        report_write_error(write_error);
        status = status_failed;
    }
    if (paused.failure != 0) {
        report_pause_failure(paused.failure);
        status = status_failed;
    }
    return status;
}
