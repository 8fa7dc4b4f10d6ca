/*
 * Forks a child onto a new pseudo-terminal, where it runs the program, waits for it to end and
 * prints one tagged line about what was left behind. The test side holds the master end: it writes
 * keys there and gathers all output in `screen_`, which `shows` searches and the other waits build
 * on. The child's report comes through that same output, so `finish` parses it out of the screen
 * text. After a successful `finish` the child has been reaped.
 */
#include "terminal.h"

#include "process.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace term {
namespace {

// `finish` spells this tag out again in its sscanf format, so the two must change together.
constexpr const char* report_tag = "@report ";

bool same_settings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The signals sent to the terminal's foreground in the tests.
constexpr int foreground_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The child on the terminal: like a shell, it runs the program in the
// foreground, waits, and then checks what the program left behind.  It
// ignores the signals sent to the foreground itself, and gives the program
// their default.
[[noreturn]] void stand_in(const std::vector<std::string>& command)
{
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    for (const int sig : foreground_signals)
        std::signal(sig, SIG_IGN);

    const pid_t program = fork();
    if (program == 0) {
        // Ignored signals stay ignored across fork and exec, so without this reset the program
        // could not be ended by them.
        for (const int sig : foreground_signals)
            std::signal(sig, SIG_DFL);
        std::signal(SIGPIPE, SIG_DFL); // the tests themselves ignore it
        std::vector<char*> argv = proc::argv_of(command);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = -1;
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {}

    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    const bool kept = same_settings(before, after);

    // Whatever is still queued, complete line or not.
    termios peek = after;
    // In line mode read() would hold back an unfinished line; with VMIN and VTIME both 0 it
    // returns at once, even with nothing queued. The count stops at 256, the size of `junk`.
    peek.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    peek.c_cc[VMIN] = 0;
    peek.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &peek);
    char junk[256];
    const ssize_t leftover = read(STDIN_FILENO, junk, sizeof junk);
    tcsetattr(STDIN_FILENO, TCSANOW, &after);

    // `status` is the raw wait status: exit code 1 prints as 256, death by SIGINT as 2.
    std::printf("%sstatus=%d kept=%d leftover=%d\n", report_tag, status, kept ? 1 : 0,
                static_cast<int>(leftover < 0 ? 0 : leftover));
    std::fflush(stdout);
    _exit(0);
}

} // namespace

Session::Session()
{
    const std::vector<std::string> command = proc::program_command();
    guard_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (guard_ < 0)
        throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (guard_ == 0)
        stand_in(command);
}

Session::~Session()
{
    if (guard_ > 0) {
        kill(guard_, SIGKILL);
        waitpid(guard_, nullptr, 0);
    }
    if (master_ >= 0)
        close(master_);
}

void Session::type(const std::string& bytes)
{
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("cannot type on the terminal");
}

void Session::signal_foreground(int sig)
{
    const pid_t foreground = tcgetpgrp(master_);
    // A group of 0 must not reach kill(), which would then signal the tests' own process group.
    if (foreground <= 0 || kill(-foreground, sig) != 0)
        throw std::runtime_error(std::string("cannot signal the terminal: ") +
                                 std::strerror(errno));
}

bool Session::read_some(std::chrono::milliseconds limit)
{
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(limit.count())) <= 0)
        return false;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) // EIO once the terminal has no one left on it
        return false;
    screen_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool Session::shows(const std::string& text, std::chrono::milliseconds limit, std::size_t from)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The whole screen is searched again after each read, so text split between two reads is still
    // found, as is text that came before the call.
    while (screen_.find(text, from) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !read_some(left))
            return false;
    }
    return true;
}

bool Session::still_running_after(std::chrono::milliseconds span)
{
    return !shows(report_tag, span);
}

bool Session::finish(Report& report, std::chrono::milliseconds limit)
{
    if (!shows(report_tag, limit))
        return false;
    const std::size_t at = screen_.find(report_tag);
    // The tag may arrive before the rest of its line, and numbers cut short would still parse.
    // This wait gets the full `limit` anew.
    if (!shows("\n", limit, at))
        return false;
    int kept = 0;
    if (std::sscanf(screen_.c_str() + at, "@report status=%d kept=%d leftover=%d", &report.status,
                    &kept, &report.leftover) != 3)
        return false;
    report.settings_kept = kept == 1;
    waitpid(guard_, nullptr, 0);
    // Keeps the destructor from signalling a process id that is already reaped and may be reused.
    guard_ = -1;
    return true;
}

} // namespace term
