#include "process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace proc {
namespace {

using namespace std::chrono_literals;

// Reads errno, so it has to come straight after the call that failed. Calls that return their
// error number instead need errno set first, as run() does after spawning.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Every descriptor we open is close-on-exec, so the program sees only the
// three it is handed.
void open_pipe(std::array<int, 2>& ends)
{
    if (pipe2(ends.data(), O_CLOEXEC) != 0)
        fail("pipe2");
}

// Takes the descriptor by reference and leaves -1 behind, so closing twice is harmless and a later
// `>= 0` test tells whether it is still open.
void close_fd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// A file holding `input` from `at` on, with a hole before it, opened for
// reading there, already unlinked.
int input_file(const std::string& input, long long at)
{
    std::string path = ::testing::TempDir() + "triangle-input-XXXXXX";
    // mkostemp replaces the X's inside `path` itself, which is why the string is not const and can
    // be used for the unlink below.
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        fail("mkostemp");
    unlink(path.c_str());
    // pwrite leaves the file offset alone, so the seek is what makes reading begin at `at`. With
    // "abc" at 5 the file is 8 bytes long and the offset is 5.
    if (pwrite(fd, input.data(), input.size(), at) != static_cast<ssize_t>(input.size()) ||
        lseek(fd, at, SEEK_SET) != at)
        fail("the input file");
    return fd;
}

// Makes `fd` non-blocking and writes filler into it until it takes no
// more, even after a pause: a terminal moves what it was given on to its
// other side a little later, and has room again then.  Returns how much it
// took.
std::size_t fill_up(int fd)
{
    // The flag belongs to the open file description, which the program's copy shares, and it is
    // not cleared again: the program meets a non-blocking output too.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const std::string filler(4096, '#');
    std::size_t total = 0;
    // SIZE_MAX forces a first round; the loop ends after a round that adds nothing. If the rounds
    // take 8192, 100 and 0 bytes, the third leaves `total` equal to `before`, and 8292 is
    // returned.
    for (std::size_t before = SIZE_MAX; total != before;) {
        before = total;
        for (ssize_t n = 0; (n = write(fd, filler.data(), filler.size())) > 0;)
            total += static_cast<std::size_t>(n);
        std::this_thread::sleep_for(20ms);
    }
    return total;
}

// Whether the process `pid` waits, asleep, as the program does only for
// its input or for room in its output, or has ended.  (Under an emulator
// the process may also sleep for reasons of its own, which only makes a
// test that waits for this see less.)
bool waiting_or_ended(pid_t pid)
{
    const char state = state_of(pid);
    // '\0' means there was no state to read, and 'Z' is a child that has ended but is not yet
    // reaped. A process stopped by a signal shows 'T' and does not count as waiting.
    return state == '\0' || state == 'S' || state == 'Z' || state == 'X';
}

// SIGPIPE ignored in the tests themselves: a program that dies early must
// not take the test down with it while its input is written.
const bool sigpipe_ignored = [] {
    // An ignored signal stays ignored across exec, so the child would inherit this. run()
    // therefore puts SIGPIPE back to its default for the child unless a test asks otherwise.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}();

} // namespace

bool Result::exited_with(int code) const
{
    return !timed_out && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// False after a timeout even for SIGKILL, since that signal came from run() and not from anything
// the test was looking for.
bool Result::killed_by(int sig) const
{
    return !timed_out && WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

std::string Result::describe() const
{
    std::string text;
    // Tested first because a timed-out program was killed by run() and would otherwise be
    // described as an ordinary death by signal.
    if (timed_out)
        text = "timed out";
    else if (WIFEXITED(status))
        text = "exit status " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        text = std::string("killed by ") + strsignal(WTERMSIG(status));
    else
        text = "wait status " + std::to_string(status);
    return text + ", stderr: \"" + err + "\"";
}

const UnderTest& under_test()
{
    static const UnderTest configured = [] {
        const auto given = [](const char* name, const char* built) {
            const char* value = std::getenv(name);
            return std::string(value != nullptr ? value : built);
        };
        return UnderTest{given("TRIANGLE_TEST_PROGRAM", TRIANGLE_TEST_PROGRAM),
                         given("TRIANGLE_TEST_LAUNCHER", TRIANGLE_TEST_LAUNCHER),
                         given("TRIANGLE_TEST_WINDOWS", TRIANGLE_TEST_WINDOWS ? "1" : "0") == "1",
                         given("TRIANGLE_REFUSE_CALLS", TRIANGLE_REFUSE_CALLS),
                         given("TRIANGLE_TEST_SPLICES", TRIANGLE_TEST_SPLICES ? "1" : "0") == "1",
                         given("TRIANGLE_WINDOWS_HELPERS", TRIANGLE_WINDOWS_HELPERS),
                         given("TRIANGLE_WINE", TRIANGLE_WINE),
                         given("TRIANGLE_WINE_PREFIX", TRIANGLE_WINE_PREFIX)};
    }();
    return configured;
}

// The launcher goes in as one word, without splitting at spaces.
std::vector<std::string> program_command()
{
    std::vector<std::string> command;
    if (!under_test().launcher.empty())
        command.push_back(under_test().launcher);
    command.push_back(under_test().program);
    return command;
}

std::vector<std::string> refusing(const std::string& error, const std::string& calls)
{
    if (under_test().refuse_calls.empty())
        return {};
    return {under_test().refuse_calls, error, calls};
}

std::vector<std::string> refusing_splice()
{
    if (!under_test().splices)
        return {};
    return refusing("ENOSYS", "vmsplice");
}

std::vector<std::string> with_no_descriptors()
{
    static const std::vector<std::string> wrapper = [] {
        const std::vector<std::string> words{"prlimit", "--nofile=0:0"};
        Options options;
        options.start.wrapper = words;
        options.start.args = {"--version"};
        return run(options).exited_with(0) ? words : std::vector<std::string>{};
    }();
    return wrapper;
}

bool on_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "";
    // Takes one directory per round. For "/a:/b" the first round tries "/a" and drops three
    // characters; the second finds no colon, tries "/b" and gives up.
    for (;;) {
        const std::size_t colon = dirs.find(':');
        const std::string file = std::string(dirs.substr(0, colon)) + "/" + name;
        if (access(file.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos)
            return false;
        dirs.remove_prefix(colon + 1);
    }
}

// The sanitizers' leak check cannot run under a tracer.
std::vector<std::string> traced(const std::string& trace, const std::string& calls,
                                const std::string& inject, Tracer tracer)
{
    // The result serves as a wrapper: the command to trace is appended after it, so every option
    // must already be in place. Writing the trace to a file keeps it out of the program's stderr.
    std::vector<std::string> words{
        "env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-qq", "-o", trace, "-e", "trace=" + calls};
    if (!inject.empty())
        words.insert(words.end(), {"-e", "inject=" + inject});
    // Keeps the program itself as the direct child, so the process ID that run() watches and
    // signals is the program's and not the tracer's.
    if (tracer == Tracer::grandchild)
        words.emplace_back("-D");
    return words;
}

// Numbers the calls separately for each name, starting from 1: a trace of write, read, write gives
// write 1, read 1, write 2.
std::vector<TracedCall> calls_in(const std::string& trace)
{
    std::ifstream lines(trace);
    std::map<std::string, int> seen;
    std::vector<TracedCall> calls;
    for (std::string line; std::getline(lines, line);) {
        std::string name = line.substr(0, line.find('('));
        if (name.empty() || name.find_first_of(" -+") != std::string::npos)
            continue; // "--- SIGTSTP ...", "+++ exited ..."
        // Counted before the next line moves `name` away.
        const int nth = ++seen[name];
        calls.push_back({std::move(name), nth, std::move(line)});
    }
    return calls;
}

TracedCall find_call(const std::string& trace,
                     const std::function<bool(const TracedCall&)>& matches, Which which)
{
    TracedCall found{"", 0, ""};
    for (TracedCall& call : calls_in(trace)) {
        if (!matches(call))
            continue;
        found = std::move(call);
        if (which == Which::first)
            break;
    }
    return found;
}

char state_of(pid_t pid)
{
    // In /proc/PID/stat, after the command's name in parentheses.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name may itself contain parentheses, so the last ") " is the one that ends it. In "42 (a
    // (b) c) S 1" that leads to 'S'. If the process is gone the line is empty and the result is
    // '\0'.
    const std::size_t name_end = line.rfind(") ");
    return name_end == std::string::npos || name_end + 2 >= line.size() ? '\0' : line[name_end + 2];
}

// The pointers lead into the strings of `command`, which must outlive the result and stay
// unchanged while it is in use. The closing null is what exec needs to find the end.
std::vector<char*> argv_of(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    return argv;
}

namespace {

// The descriptors of one run: what the program is handed, and the ends the
// test keeps.  Each is -1 where there is none.
struct Ends {
    int in = -1;            // the program's standard input
    bool in_closed = false; // no descriptor 0 at all
    bool in_ours = false;   // `in` is ours to close once the program has it
    int in_file = -1;       // a file the program reads, kept to see its offset at the end
    int to_in = -1;         // the pipe's end the test writes the input into
    int out = -1;           // the program's standard output; none: no descriptor 1
    int from_out = -1;      // the end the test reads it from
    int err = -1;
    int from_err = -1;
    std::size_t prefilled = 0; // filler in the output before the program's own bytes
};

void open_input(const Input& input, Ends& ends)
{
    switch (input.kind) {
    case Input::Kind::file:
        ends.in = ends.in_file = input_file(input.text, input.starts_at);
        return;
    case Input::Kind::descriptor:
        ends.in = input.descriptor;
        return;
    case Input::Kind::closed:
        ends.in_closed = true;
        return;
    case Input::Kind::pipe: {
        std::array<int, 2> pipe_ends{-1, -1};
        open_pipe(pipe_ends);
        ends.in = pipe_ends[0];
        ends.in_ours = true;
        ends.to_in = pipe_ends[1];
        if (input.nonblocking)
            fcntl(ends.in, F_SETFL, O_NONBLOCK);
        fcntl(ends.to_in, F_SETFL, O_NONBLOCK);
        return;
    }
    }
}

void open_socket(const Output& output, std::array<int, 2>& socket_ends)
{
    const int type = output.sink == Sink::records     ? SOCK_SEQPACKET
                     : output.sink == Sink::datagrams ? SOCK_DGRAM
                                                      : SOCK_STREAM;
    if (socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, socket_ends.data()) != 0)
        fail("socketpair");
    if (output.send_buffer > 0 && setsockopt(socket_ends[1], SOL_SOCKET, SO_SNDBUF,
                                             &output.send_buffer, sizeof output.send_buffer) != 0)
        fail("SO_SNDBUF");
}

void open_output(const Output& output, Ends& ends)
{
    std::array<int, 2> pair{-1, -1};
    switch (output.sink) {
    case Sink::pipe:
        open_pipe(pair);
        if (output.nonblocking)
            fcntl(pair[1], F_SETFL, O_NONBLOCK);
        if (output.pipe_size > 0 && fcntl(pair[0], F_SETPIPE_SZ, output.pipe_size) < 0)
            fail("F_SETPIPE_SZ");
        break;
    case Sink::terminal: {
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&pair[0], &pair[1], nullptr, &raw, nullptr) != 0)
            fail("openpty");
        fcntl(pair[0], F_SETFD, FD_CLOEXEC);
        fcntl(pair[1], F_SETFD, FD_CLOEXEC);
        break;
    }
    case Sink::records:
    case Sink::datagrams:
    case Sink::socket:
        open_socket(output, pair);
        break;
    case Sink::dev_full:
        pair[1] = open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (pair[1] < 0)
            fail("/dev/full");
        break;
    case Sink::closed:
        break;
    }
    ends.from_out = pair[0];
    ends.out = pair[1];
    if (output.full_at_start)
        ends.prefilled = fill_up(ends.out);
    if (output.reader_gone_at_start)
        close_fd(ends.from_out);
}

// Starts the program with the descriptors `ends` says, its signals as a
// shell would leave them: none blocked, SIGPIPE at its default unless
// ignored.  Closes the program's ends that are the test's to close.
pid_t spawn(const Start& start, Ends& ends)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (ends.in_closed)
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    else
        posix_spawn_file_actions_adddup2(&actions, ends.in, STDIN_FILENO);
    if (ends.out >= 0)
        posix_spawn_file_actions_adddup2(&actions, ends.out, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends.err, STDERR_FILENO);
    if (!start.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, start.directory.c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    if (!start.sigpipe_ignored)
        sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> command = start.wrapper;
    const std::vector<std::string> program =
        start.command.empty() ? program_command() : start.command;
    command.insert(command.end(), program.begin(), program.end());
    command.insert(command.end(), start.args.begin(), start.args.end());
    std::vector<char*> argv = argv_of(command);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (ends.in_ours)
        close_fd(ends.in);
    close_fd(ends.out);
    close_fd(ends.err);
    if (spawned != 0) {
        errno = spawned;
        fail("cannot start " + command.front());
    }
    return pid;
}

// What passes between the test and the running program: the input as the
// options say when, the output and errors read as they come, the stops,
// until both outputs end or the time is up.
class Exchange {
public:
    Exchange(const Options& options, Ends& ends, pid_t pid);
    bool going() const { return ends_.from_out >= 0 || ends_.from_err >= 0; }
    void step();
    Result finish();

private:
    // Whether the program is being watched for the moment it sleeps.
    bool looking() const { return output_until_waiting_ || (input_until_waiting_ && !input_held_); }
    void look_at_the_program();
    void send_more_input(std::chrono::steady_clock::time_point now);
    int poll_timeout(std::chrono::steady_clock::time_point now) const;
    void take(const pollfd& ready);
    void write_input();
    void read_output(int fd);
    void reap();

    const Options& options_;
    Ends& ends_;
    pid_t pid_;
    Result result_;
    int ended_ = -1; // readable once the program has ended, where that is needed
    bool reaped_ = false;
    std::string pending_; // the input, and what is written of it so far
    std::size_t written_ = 0;
    bool more_to_come_;
    bool input_held_;           // until output has come
    bool input_until_waiting_;  // until then the program sleeps
    bool output_until_waiting_; // a full output: unread until the program sleeps
    bool output_held_;          // unread until it holds enough
    std::size_t filler_left_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point deadline_ = started_ + options_.timeout;
    std::chrono::steady_clock::time_point next_stop_or_go_ = started_ + options_.faults.stop_every;
    bool stopped_ = false;
    std::string buffer_ = std::string(std::size_t{256} * 1024, '\0');
};

Exchange::Exchange(const Options& options, Ends& ends, pid_t pid)
    : options_(options), ends_(ends), pid_(pid), pending_(options.input.text),
      more_to_come_(!options.input.more.empty()),
      input_held_(options.input.when != Input::When::at_start),
      input_until_waiting_(options.input.when == Input::When::once_waiting),
      output_until_waiting_(options.output.full_at_start),
      output_held_(options.reader.once_holding > 0), filler_left_(ends.prefilled)
{
    const bool input_ends = !more_to_come_ && !options.input.left_open;
    if (pending_.empty() && input_ends && !input_held_)
        close_fd(ends_.to_in);
    // A datagram socket has no end of its own to read.
    if (options.reader.after_exit || options.output.sink == Sink::datagrams) {
        ended_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (ended_ < 0)
            fail("pidfd_open");
    }
}

// Nothing says when a program goes to sleep or a pipe fills: they are
// looked at again and again.
void Exchange::look_at_the_program()
{
    if (looking() && waiting_or_ended(pid_)) {
        output_until_waiting_ = false;
        if (!input_held_)
            input_until_waiting_ = false;
    }
    if (output_held_) {
        int holding = 0;
        output_held_ = ends_.from_out >= 0 && ioctl(ends_.from_out, FIONREAD, &holding) == 0 &&
                       static_cast<std::size_t>(holding) < options_.reader.once_holding;
    }
}

// Whether the program waited for it is seen before it is sent.
void Exchange::send_more_input(std::chrono::steady_clock::time_point now)
{
    if (!more_to_come_ || written_ != pending_.size() || now < started_ + options_.input.more_after)
        return;
    result_.ended_before_more_input = waitpid(pid_, &result_.status, WNOHANG) == pid_;
    reaped_ = result_.ended_before_more_input;
    pending_ = options_.input.more;
    written_ = 0;
    more_to_come_ = false;
}

int Exchange::poll_timeout(std::chrono::steady_clock::time_point now) const
{
    using std::chrono::milliseconds;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline_ - now);
    auto wait = left;
    if (more_to_come_)
        wait = std::min(wait, std::chrono::duration_cast<milliseconds>(
                                  started_ + options_.input.more_after - now + 1ms));
    if (looking() || output_held_)
        wait = std::min(wait, 1ms);
    if (options_.faults.stop_every.count() > 0)
        wait = std::clamp(std::chrono::duration_cast<milliseconds>(next_stop_or_go_ - now),
                          milliseconds(0), left);
    return static_cast<int>(wait.count());
}

void Exchange::step()
{
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline_) {
        result_.timed_out = true;
        kill(pid_, SIGKILL);
        close_fd(ends_.from_out);
        close_fd(ends_.from_err);
        return;
    }
    look_at_the_program();
    send_more_input(now);
    std::array<pollfd, 4> watch{};
    nfds_t count = 0;
    if (ends_.from_out >= 0 && !output_until_waiting_ && !output_held_ &&
        !(options_.reader.after_exit && !reaped_))
        watch[count++] = {ends_.from_out, POLLIN, 0};
    if (ends_.from_err >= 0)
        watch[count++] = {ends_.from_err, POLLIN, 0};
    if (ended_ >= 0)
        watch[count++] = {ended_, POLLIN, 0};
    if (ends_.to_in >= 0 && !input_held_ && !input_until_waiting_ && written_ < pending_.size())
        watch[count++] = {ends_.to_in, POLLOUT, 0};
    if (poll(watch.data(), count, poll_timeout(now)) < 0 && errno != EINTR)
        fail("poll");
    if (options_.faults.stop_every.count() > 0 &&
        std::chrono::steady_clock::now() >= next_stop_or_go_) {
        stopped_ = !stopped_;
        kill(pid_, stopped_ ? SIGSTOP : SIGCONT);
        next_stop_or_go_ += options_.faults.stop_every;
    }
    for (nfds_t i = 0; i < count; ++i)
        if (watch[i].revents != 0)
            take(watch[i]);
}

void Exchange::take(const pollfd& ready)
{
    if (ready.fd == ended_)
        reap();
    else if (ready.fd == ends_.to_in)
        write_input();
    else
        read_output(ready.fd);
}

void Exchange::reap()
{
    reaped_ = waitpid(pid_, &result_.status, 0) == pid_;
    if (reaped_ && ends_.from_out >= 0)
        result_.pipe_size = fcntl(ends_.from_out, F_GETPIPE_SZ);
    // What the program sent is still read, and then the end.
    if (reaped_ && ends_.from_out >= 0 && options_.output.sink == Sink::datagrams)
        shutdown(ends_.from_out, SHUT_RD);
    close_fd(ended_);
}

void Exchange::write_input()
{
    const ssize_t n = write(ends_.to_in, pending_.data() + written_, pending_.size() - written_);
    if (n > 0)
        written_ += static_cast<std::size_t>(n);
    if (n < 0 && errno != EAGAIN)
        close_fd(ends_.to_in); // the program has gone; what it did not read is lost
    if (written_ == pending_.size() && !more_to_come_ && !options_.input.left_open)
        close_fd(ends_.to_in);
}

void Exchange::read_output(int fd)
{
    const ssize_t n = read(fd, buffer_.data(), buffer_.size());
    if (n <= 0) {
        close_fd(fd == ends_.from_out ? ends_.from_out : ends_.from_err);
        return;
    }
    std::string_view chunk(buffer_.data(), static_cast<std::size_t>(n));
    if (fd == ends_.from_err) {
        result_.err.append(chunk);
        return;
    }
    const std::size_t filler = std::min(filler_left_, chunk.size());
    filler_left_ -= filler;
    chunk.remove_prefix(filler);
    if (chunk.empty())
        return;
    input_held_ = false;
    if (options_.reader.consume) {
        if (!options_.reader.consume(chunk))
            close_fd(ends_.from_out);
        return;
    }
    result_.out.append(chunk);
    if (options_.output.sink == Sink::records || options_.output.sink == Sink::datagrams)
        result_.records.emplace_back(chunk);
}

Result Exchange::finish()
{
    if (stopped_)
        kill(pid_, SIGCONT);
    close_fd(ends_.to_in);
    close_fd(ends_.from_out);
    close_fd(ends_.from_err);
    close_fd(ended_);
    while (!reaped_ && waitpid(pid_, &result_.status, 0) < 0 && errno == EINTR) {}
    if (ends_.in_file >= 0) {
        result_.input_offset = lseek(ends_.in_file, 0, SEEK_CUR);
        close_fd(ends_.in_file);
    }
    return result_;
}

} // namespace

Result run(const Options& options)
{
    static_cast<void>(sigpipe_ignored);
    Ends ends;
    open_input(options.input, ends);
    std::array<int, 2> err{-1, -1};
    open_pipe(err);
    ends.from_err = err[0];
    ends.err = err[1];
    open_output(options.output, ends);
    const pid_t pid = spawn(options.start, ends);
    Exchange exchange(options, ends, pid);
    while (exchange.going())
        exchange.step();
    return exchange.finish();
}

} // namespace proc
