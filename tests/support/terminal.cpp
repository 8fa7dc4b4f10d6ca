#include "terminal.h"

#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace term {
namespace {

constexpr const char* report_tag = "@report ";

// Every flag and every control character the same, those no terminal has
// among them: a stricter look than the program's own.
bool same_flags_and_characters(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

void say(const char* format, int a = 0, int b = 0, int c = 0)
{
    std::printf(format, a, b, c);
    std::fflush(stdout);
}

// Whatever input is still queued, complete line or not, read and counted.
int unread_input()
{
    termios now{};
    tcgetattr(STDIN_FILENO, &now);
    termios peek = now;
    peek.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    peek.c_cc[VMIN] = 0;
    peek.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &peek);
    char junk[256];
    const ssize_t leftover = read(STDIN_FILENO, junk, sizeof junk);
    tcsetattr(STDIN_FILENO, TCSANOW, &now);
    return static_cast<int>(leftover < 0 ? 0 : leftover);
}

[[noreturn]] void run_program(const std::vector<std::string>& command, const Start& start, int out,
                              int go)
{
    if (start.own_session)
        setsid();
    else
        setpgid(0, 0);
    // Until the stand-in has made us its foreground job and said so.
    char nothing = 0;
    static_cast<void>(read(go, &nothing, 1));
    close(go);
    // SIGPIPE too: the tests themselves ignore it.
    for (const int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGTERM, SIGHUP, SIGPIPE})
        std::signal(sig, SIG_DFL);
    if (start.ignored != 0)
        std::signal(start.ignored, SIG_IGN);
    if (start.blocked != 0) {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, start.blocked);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
    }
    const rlimit no_core{0, 0}; // SIGQUIT leaves nothing behind
    setrlimit(RLIMIT_CORE, &no_core);
    if (out >= 0)
        dup2(out, STDOUT_FILENO);
    if (start.nonblocking_input)
        fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    std::vector<char*> argv = proc::argv_of(command);
    execvp(argv[0], argv.data());
    _exit(127);
}

// The program while the stand-in has not yet seen it end.
volatile std::sig_atomic_t running_job = 0;

// The stand-in is ended with SIGTERM, and takes its job with it: a job of
// its own, the program could outlive it, stopped, on a terminal nobody reads.
extern "C" void end_stand_in(int)
{
    if (running_job > 0)
        killpg(running_job, SIGKILL);
    _exit(0);
}

// Carries out one command typed at the stand-in; false if it knows none.
bool carry_out(const std::string& line, pid_t program)
{
    if (line == "fg") {
        tcsetpgrp(STDIN_FILENO, program);
        killpg(program, SIGCONT);
    } else if (line == "bg") {
        killpg(program, SIGCONT);
    } else if (line.rfind("kill ", 0) == 0) {
        killpg(program, std::atoi(line.c_str() + 5));
        killpg(program, SIGCONT);
    } else {
        return false;
    }
    return true;
}

// The terminal as the stand-in starts on it: its settings changed, and
// some locked, as `start` says; returns them.  The job-control signals are
// the stand-in's to ignore, as a shell's.
termios prepare_terminal(const Start& start)
{
    for (const int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU})
        std::signal(sig, SIG_IGN);
    termios before{};
    if (start.settings != nullptr) {
        tcgetattr(STDIN_FILENO, &before);
        start.settings(before);
        tcsetattr(STDIN_FILENO, TCSANOW, &before);
    }
    tcgetattr(STDIN_FILENO, &before);
    if (start.locked_modes != 0) {
        termios lock{};
        lock.c_lflag = start.locked_modes;
        if (ioctl(STDIN_FILENO, TIOCSLCKTRMIOS, &lock) != 0)
            _exit(126);
    }
    return before;
}

// Where the job's standard output goes, when not the terminal: the end the
// program is handed, the one the stand-in reads, and a reader of its own
// that copies a pipe into a file.
struct JobOutput {
    int program = -1; // -1: the terminal
    int stand_in = -1;
    pid_t reader = -1;
};

// A reader of its own, as `cat > file` at the end of a pipeline, of the
// pipe whose ends are `from` and `into`, the program's.
pid_t copy_into(int from, int into, const char* file)
{
    const pid_t reader = fork();
    if (reader != 0)
        return reader;
    close(into); // or it would never see the pipe's end
    const int to = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char some[4096];
    for (ssize_t n = 0; (n = read(from, some, sizeof some)) > 0;)
        static_cast<void>(write(to, some, static_cast<std::size_t>(n)));
    _exit(0);
}

JobOutput open_job_output(const Start& start)
{
    JobOutput output;
    if (start.reader_gone || start.through_pipe) {
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC) != 0)
            _exit(126);
        output.program = ends[1];
        output.stand_in = ends[0];
    } else if (start.out_file != nullptr) {
        output.program = start.out_read_only
                             ? open(start.out_file, O_RDONLY | O_CLOEXEC)
                             : open(start.out_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (output.program < 0)
            _exit(126);
    }
    if (start.through_pipe) {
        output.reader = copy_into(output.stand_in, output.program, start.out_file);
        close(output.stand_in);
        output.stand_in = -1;
    }
    return output;
}

// Starts the program as a job of its own, in the foreground unless `start`
// says otherwise, and says "@job PID" once it may write.
pid_t start_job(const std::vector<std::string>& command, const Start& start, JobOutput& output)
{
    int go[2] = {-1, -1};
    if (pipe2(go, O_CLOEXEC) != 0)
        _exit(126);
    const pid_t program = fork();
    if (program == 0) {
        // Else the job would wait on itself for the word to go.
        close(go[1]);
        if (output.stand_in >= 0)
            close(output.stand_in);
        run_program(command, start, output.program, go[0]);
    }
    close(go[0]);
    running_job = program;
    std::signal(SIGTERM, end_stand_in);
    if (!start.own_session) { // a group leader could not make a session of its own
        setpgid(program, program);
        if (!start.background)
            tcsetpgrp(STDIN_FILENO, program);
    }
    say("@job %d\n", program); // the program may write once this is on the screen
    close(go[1]);
    if (output.program >= 0)
        close(output.program);
    if (start.reader_gone) {
        // A reader that takes the prompt, as `head -c 6` would, and goes.
        char some[64];
        static_cast<void>(read(output.stand_in, some, sizeof some));
        close(output.stand_in);
        say("@reader-gone\n");
    }
    return program;
}

// The stand-in's life once the job runs: it waits for the job, and
// whenever the job stops or ends, it takes the terminal back and reports
// how the job left it; then it puts its own settings back, as an
// interactive shell does, and reads commands until the job is in the
// foreground again.
class Shell {
public:
    Shell(const Start& start, pid_t program, pid_t reader, const termios& before)
        : start_(start), program_(program), reader_(reader), before_(before), editing_(before),
          in_foreground_(!start.background)
    {
        if (start.editing != nullptr)
            start.editing(editing_);
    }
    [[noreturn]] void run()
    {
        for (;;) {
            wait_for_the_job();
            if (!in_foreground_)
                read_a_command();
        }
    }

private:
    void wait_for_the_job();
    void read_a_command();

    const Start& start_;
    pid_t program_;
    pid_t reader_;
    termios before_;
    termios editing_;
    // What the job must leave on the terminal: the settings at start while
    // it is in the foreground, the stand-in's own while it is not.
    const termios* expected_ = &before_;
    bool in_foreground_;
    std::string typed_so_far_;
};

void Shell::wait_for_the_job()
{
    int status = 0;
    if (waitpid(program_, &status, WUNTRACED | (in_foreground_ ? 0 : WNOHANG)) != program_)
        return;
    if (!WIFSTOPPED(status))
        running_job = 0;
    tcsetpgrp(STDIN_FILENO, getpgrp());
    in_foreground_ = false;
    termios now{};
    tcgetattr(STDIN_FILENO, &now);
    const int kept = same_flags_and_characters(*expected_, now) ? 1 : 0;
    if (!WIFSTOPPED(status)) {
        if (reader_ > 0)
            waitpid(reader_, nullptr, 0);
        say("@report status=%d kept=%d leftover=%d\n", status, kept, unread_input());
        _exit(0);
    }
    say("@report status=%d kept=%d leftover=%d\n", status, kept, -1);
    if (start_.editing != nullptr) {
        tcsetattr(STDIN_FILENO, TCSANOW, &editing_);
        expected_ = &editing_;
    } else if (!start_.leaves_stopped_settings) {
        tcsetattr(STDIN_FILENO, TCSANOW, &before_);
    }
}

// Stopped or in the background: commands, and a look at the job now and
// then, as a shell does when it shows its next prompt.  A line at a time,
// even where the terminal was left out of line mode.
void Shell::read_a_command()
{
    pollfd typed{STDIN_FILENO, POLLIN, 0};
    if (poll(&typed, 1, 20) <= 0)
        return;
    char some[64];
    const ssize_t n = read(STDIN_FILENO, some, sizeof some);
    if (n <= 0)
        _exit(1);
    typed_so_far_.append(some, static_cast<std::size_t>(n));
    const std::size_t end = typed_so_far_.find_first_of("\r\n");
    if (end == std::string::npos)
        return;
    const std::string line = typed_so_far_.substr(0, end);
    typed_so_far_.clear();
    in_foreground_ = line == "fg";
    if (in_foreground_ && start_.editing != nullptr) {
        tcsetattr(STDIN_FILENO, TCSANOW, &before_);
        expected_ = &before_;
    }
    if (!carry_out(line, program_))
        say("@unknown command\n");
}

// The child on the terminal, a shell in miniature: it runs the program as
// a job of its own and does what a shell does for it.
[[noreturn]] void stand_in(const std::vector<std::string>& command, const Start& start)
{
    const termios before = prepare_terminal(start);
    JobOutput output = open_job_output(start);
    const pid_t program = start_job(command, start, output);
    Shell(start, program, output.reader, before).run();
}

} // namespace

bool Report::stopped() const
{
    return WIFSTOPPED(status);
}

bool Report::exited_with(int code) const
{
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

bool Report::killed_by(int sig) const
{
    return WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

Session::Session(const Start& start) : locked_modes_(start.locked_modes)
{
    std::vector<std::string> command = start.wrapper;
    const std::vector<std::string> program = proc::program_command();
    command.insert(command.end(), program.begin(), program.end());
    winsize size{40, start.columns, 0, 0};
    stand_in_ = forkpty(&master_, nullptr, nullptr, start.columns != 0 ? &size : nullptr);
    if (stand_in_ < 0)
        throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (stand_in_ == 0)
        stand_in(command, start);
    if (!shows("\n", std::chrono::seconds(10)) ||
        std::sscanf(screen_.c_str(), "@job %d", &program_) != 1)
        throw std::runtime_error("the stand-in shell did not start the program: " + screen_);
    reported_ = screen_.find('\n') + 1;
}

Session::~Session()
{
    if (stand_in_ > 0) {
        kill(stand_in_, SIGTERM);
        waitpid(stand_in_, nullptr, 0);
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
    if (foreground <= 0 || kill(-foreground, sig) != 0)
        throw std::runtime_error(std::string("cannot signal the terminal: ") +
                                 std::strerror(errno));
}

void Session::command(const std::string& line)
{
    type(line + "\n");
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
    while (screen_.find(text, from) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !read_some(left))
            return false;
    }
    return true;
}

bool taken_for_keys(int master, tcflag_t locked_modes)
{
    const tcflag_t off = ICANON | (ECHO & ~locked_modes);
    termios now{};
    return tcgetattr(master, &now) == 0 && (now.c_lflag & off) == 0;
}

bool Session::in_key_mode(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (taken_for_keys(master_, locked_modes_))
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        read_some(std::min(left, std::chrono::milliseconds(20)));
    }
}

bool Session::typed_is_read(std::chrono::milliseconds limit)
{
    // The terminal's other side, opened for a look at what waits in it.
    const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int waiting = 1;
    while (ioctl(slave, FIONREAD, &waiting) == 0 && waiting > 0 &&
           std::chrono::steady_clock::now() < deadline) {}
    close(slave);
    return waiting == 0;
}

bool Session::still_running_after(std::chrono::milliseconds span)
{
    return !shows(report_tag, span, reported_);
}

bool Session::program_is_there() const
{
    // Z once it has ended, until the stand-in has seen it end.
    const char state = proc::state_of(program_);
    return state != '\0' && state != 'Z' && state != 'X';
}

std::string Session::take_typed_while_held(std::size_t unread, std::chrono::milliseconds limit)
{
    // A reader of its own, on the terminal's other side, as a job beside the
    // program or a script that reads the terminal would be.
    const int slave = open(ptsname(master_), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0)
        return "";
    // Under a tracer the program stops briefly at every call it makes; only
    // where just `unread` bytes are left has it read the rest, and come to
    // the call held up, or the wait just before it.
    std::string taken;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (taken.empty() && std::chrono::steady_clock::now() < deadline) {
        int waiting = 0;
        if (proc::state_of(program_) != 't' || ioctl(slave, FIONREAD, &waiting) != 0 ||
            static_cast<std::size_t>(waiting) != unread) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        char some[64];
        const ssize_t n = read(slave, some, sizeof some);
        if (n > 0)
            taken.assign(some, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EAGAIN)
            break;
    }
    close(slave);
    return taken;
}

bool Session::asleep_within(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const char state = proc::state_of(program_);
        if (state == 'S')
            return true;
        if (state == '\0' || state == 'Z' || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool Session::next_report(Report& report, std::chrono::milliseconds limit)
{
    if (!shows(report_tag, limit, reported_))
        return false;
    const std::size_t at = screen_.find(report_tag, reported_);
    if (!shows("\n", limit, at))
        return false;
    int kept = 0;
    if (std::sscanf(screen_.c_str() + at, "@report status=%d kept=%d leftover=%d", &report.status,
                    &kept, &report.leftover) != 3)
        return false;
    report.settings_kept = kept == 1;
    reported_ = screen_.find('\n', at) + 1;
    return true;
}

} // namespace term
