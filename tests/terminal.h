#pragma once

// Runs the program on a pseudo-terminal of its own, as if someone sat at
// it, and reports what the terminal looked like once the program was gone.

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/types.h>

namespace term {

// What a small stand-in for the login shell saw: it starts the program on
// the terminal, waits for it, and then looks at the terminal.
struct Report {
    int status = -1;            // the program's wait status
    bool settings_kept = false; // the terminal's settings are as before
    int leftover = -1;          // bytes of input the program left unread
};

class Session {
public:
    Session();  // starts the program; throws when it cannot
    ~Session(); // kills whatever still runs
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void type(const std::string& bytes);
    // Sends `sig` to the terminal's foreground, as a terminal or a shell would.
    void signal_foreground(int sig);
    // True once the screen shows `text` (at `from` or later), false if it
    // has not within `limit`.
    bool shows(const std::string& text, std::chrono::milliseconds limit, std::size_t from = 0);
    // True if the program is still running after `span`.
    bool still_running_after(std::chrono::milliseconds span);
    // Waits for the stand-in's report; `screen` then holds all it showed.
    bool finish(Report& report, std::chrono::milliseconds limit);

    const std::string& screen() const { return screen_; }

private:
    bool read_some(std::chrono::milliseconds limit);

    int master_ = -1;
    pid_t guard_ = -1;
    std::string screen_;
};

} // namespace term
