#pragma once

// Runs the program on a pseudo-terminal of its own, as if someone sat at it,
// under a small stand-in for an interactive shell that does job control as a
// shell does, and reports what became of the program and of the terminal.

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

namespace term {

// How the stand-in starts the program.
struct Start {
    // Changes the terminal's settings first (nullptr: as a new terminal has
    // them); the program must leave them as they are then.
    void (*settings)(termios&) = nullptr;
    // Local modes (c_lflag bits) locked as they are at start, which no
    // program can then change, though the change is said to succeed
    // (TIOCSLCKTRMIOS; only root may lock them).
    tcflag_t locked_modes = 0;
    int ignored = 0; // a signal the program is started with ignored
    int blocked = 0; // a signal the program is started with blocked
    // Standard output a pipe whose reader has gone once the height's prompt
    // came through it, instead of the terminal.  The stand-in says
    // "@reader-gone" when it has closed its end.
    bool reader_gone = false;
    // Standard output the file at this path instead of the terminal, or,
    // with `through_pipe`, a pipe whose reader copies all of it there.
    const char* out_file = nullptr;
    bool through_pipe = false;
    // That file opened for reading alone, as a terminal opened to read
    // from may be handed over.
    bool out_read_only = false;
    // The program started in the background, as by `triangle &`: the
    // stand-in keeps the terminal, and reads commands from the start.
    bool background = false;
    // The program in a session of its own (setsid), for which the terminal
    // is not the controlling terminal: no key there can signal it.
    bool own_session = false;
    // While the program is stopped the stand-in leaves the terminal as the
    // program left it, as dash does, instead of putting its own settings
    // back, as bash does.
    bool leaves_stopped_settings = false;
    // While the program is stopped or in the background, the stand-in has
    // the terminal in settings of its own for editing its command line, as
    // bash does, made by `editing` from those at start; it puts those at
    // start back before it brings the job to the foreground.  The program
    // must leave the editing settings alone: a report says whether the
    // terminal is as the stand-in last set it.
    void (*editing)(termios&) = nullptr;
    // The terminal's width (0: as a new one has it), 40 lines high.
    unsigned short columns = 0;
    // The terminal handed to the program non-blocking, as a parent may.
    bool nonblocking_input = false;
    // Words that start the program, before its own: a tracer, say.
    std::vector<std::string> wrapper;
};

// What the stand-in saw happen to the program: it stopped, or it ended.
struct Report {
    int status = -1;            // the program's wait status
    bool settings_kept = false; // the terminal's settings are as the program found them
    int leftover = -1;          // once it ended: bytes of input it left unread

    bool stopped() const;
    bool exited_with(int code) const;
    bool killed_by(int sig) const;
};

// Whether the terminal whose other side is `master` is as a program sets it
// to read keys as they come: line mode and echo off, but for echo where
// its owner locked it on (`locked_modes`).
bool taken_for_keys(int master, tcflag_t locked_modes = 0);

class Session {
public:
    explicit Session(const Start& start = {}); // starts the program; throws when it cannot
    ~Session();                                // kills whatever still runs
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void type(const std::string& bytes);
    // Sends `sig` to the terminal's foreground, as a terminal or a shell would.
    void signal_foreground(int sig);
    // A command to the stand-in while the program is stopped or in the
    // background, as a person types it at a shell: "fg", "bg", or "kill N",
    // which sends signal N and then SIGCONT, as shells do to a stopped job.
    void command(const std::string& line);

    // True once the screen shows `text` (at `from` or later), false if it
    // has not within `limit`.
    bool shows(const std::string& text, std::chrono::milliseconds limit, std::size_t from = 0);
    // True once a program has taken the terminal to read keys as they
    // come (taken_for_keys), false if it has not within `limit`.
    bool in_key_mode(std::chrono::milliseconds limit);
    // True once the program has read all that was typed (the terminal holds
    // no complete line for it), false if it has not within `limit`.  It
    // looks as often as it can, so that it returns as soon as it is so.
    // Typed bytes reach the terminal's queue a little after type() returns:
    // wait for their echo first.
    bool typed_is_read(std::chrono::milliseconds limit);
    // True if the stand-in has nothing new to report after `span`.
    bool still_running_after(std::chrono::milliseconds span);
    // Whether the program is there, and has not ended, as the system says
    // of it now.
    bool program_is_there() const;
    // As a second reader of the terminal: takes what was typed and is still
    // unread, once the program is held by its tracer (as in a call that the
    // tracer holds up) with `unread` bytes of it left, and returns it; "" if
    // that has not come within `limit`.  The program must be the tracer's
    // grandchild, so that the job is the program itself.
    std::string take_typed_while_held(std::size_t unread, std::chrono::milliseconds limit);
    // True once the program sleeps in a call, as in a wait: neither held by
    // a tracer nor running.  False if it has not within `limit`, or has
    // ended.
    bool asleep_within(std::chrono::milliseconds limit);
    // Waits for the stand-in's next report.
    bool next_report(Report& report, std::chrono::milliseconds limit);

    // All the terminal showed, and where the last report ended in it.
    const std::string& screen() const { return screen_; }
    std::size_t reported_up_to() const { return reported_; }

private:
    bool read_some(std::chrono::milliseconds limit);

    int master_ = -1;
    tcflag_t locked_modes_ = 0;
    pid_t stand_in_ = -1;
    pid_t program_ = -1;
    std::string screen_;
    std::size_t reported_ = 0;
};

} // namespace term
