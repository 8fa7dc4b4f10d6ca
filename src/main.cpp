#include "height.h"
#include "options.h"
#include "report.h"
#include "rows.h"
#include "system.h"

#include <cstring>

namespace {

// The exit statuses, as the manual page gives them.
constexpr int status_done = 0;
constexpr int status_failed = 1; // a write, the read or the pause failed
constexpr int status_usage = 2;  // an argument was not understood

// Writes what was asked for instead of a drawing, the usage or the
// version; returns 0, or the error of the write that failed.
int write_asked_for(Request::What what)
{
    if (what == Request::help)
        return write_out(help_text, help_size);
    // One write: the name, the line end and a null.
    static const char name[] = "triangle " TRIANGLE_VERSION;
    char text[sizeof name + line_end_most];
    std::memcpy(text, name, sizeof name - 1);
    std::strcpy(text + sizeof name - 1, line_end);
    return write_out(text, std::strlen(text));
}

} // namespace

int main(int argc, char* argv[])
{
    // --help and --version are answered, and what is not understood is
    // said, without drawing anything.
    const Request request = parse_arguments(argc, argv);
    switch (request.what) {
    case Request::unknown:
        report_unknown_argument(request.word);
        return status_usage;
    case Request::operand:
    case Request::height_operand:
        report_unexpected_argument(request.word, request.what == Request::height_operand);
        return status_usage;
    case Request::help:
    case Request::version:
        if (const int error = write_asked_for(request.what); error != 0) {
            report_write_error(error);
            return status_failed;
        }
        return status_done;
    case Request::draw:
        break;
    }

    // Nothing is kept back: the prompt is out before the read waits.  A
    // question that could not be asked is not waited on for its answer.
    static const char prompt[] = "Please input the height of triangle:";
    int write_error = write_out(prompt, sizeof prompt - 1);
    const Height height = write_error == 0 ? read_height() : Height{0, 0};

    // Static (system.h).
    static Rows rows;
    if (write_error == 0)
        write_error = rows.draw(height.value);

    // Whatever went wrong before, the pause still comes, where there is
    // one; its own write failures are told only where the drawing's were
    // not.
    const Paused paused = pause_console();
    if (write_error == 0)
        write_error = paused.write_error;

    int status = status_done;
    if (height.error != 0) {
        report_read_error(height.error);
        status = status_failed;
    }
    if (write_error != 0) {
        report_write_error(write_error);
        status = status_failed;
    }
    if (paused.failure.what != nullptr) {
        report_pause_failure(paused.failure);
        status = status_failed;
    }
    return status;
}
