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

// The status after a write that failed if `write_error` is not 0, said so.
int written(int write_error)
{
    if (write_error == 0)
        return status_done;
    report_write_error(write_error);
    return status_failed;
}

// Answers arguments that ask for something else than a drawing: prints the
// usage or the version, or says what is not understood; returns the status.
int answer(const Request& request)
{
    switch (request.what) {
    case Request::help:
        return written(write_out(help_text, help_size));
    case Request::version: {
        // One write: the name, the line end and a null.
        static const char name[] = "triangle " TRIANGLE_VERSION;
        char text[sizeof name + line_end_most];
        std::memcpy(text, name, sizeof name - 1);
        std::strcpy(text + sizeof name - 1, line_end);
        return written(write_out(text, std::strlen(text)));
    }
    case Request::unknown:
        report_unknown_argument(request.word);
        return status_usage;
    case Request::operand:
    case Request::height_operand:
        report_unexpected_argument(request.word, request.what == Request::height_operand);
        return status_usage;
    case Request::draw:
        break;
    }
    return status_done;
}

} // namespace

int main(int argc, char* argv[])
{
    // --help and --version are answered, and what is not understood is
    // said, without drawing anything.
    const Request request = parse_arguments(argc, argv);
    if (request.what != Request::draw)
        return answer(request);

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
    if (write_error != 0)
        status = written(write_error);
    if (paused.failure.what != nullptr) {
        report_pause_failure(paused.failure);
        status = status_failed;
    }
    return status;
}
