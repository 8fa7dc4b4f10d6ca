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
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        fail("mkostemp");
    unlink(path.c_str());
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
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const std::string filler(4096, '#');
    std::size_t total = 0;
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
    return state == '\0' || state == 'S' || state == 'Z' || state == 'X';
}

// SIGPIPE ignored in the tests themselves: a program that dies early must
// not take the test down with it while its input is written.
const bool sigpipe_ignored = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}();

} // namespace

bool Result::exited_with(int code) const
{
    return !timed_out && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

bool Result::killed_by(int sig) const
{
    return !timed_out && WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

std::string Result::describe() const
{
    std::string text;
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
        options.wrapper = words;
        options.args = {"--version"};
        return run(options).exited_with(0) ? words : std::vector<std::string>{};
    }();
    return wrapper;
}

bool on_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "";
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
    std::vector<std::string> words{
        "env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-qq", "-o", trace, "-e", "trace=" + calls};
    if (!inject.empty())
        words.insert(words.end(), {"-e", "inject=" + inject});
    if (tracer == Tracer::grandchild)
        words.emplace_back("-D");
    return words;
}

std::vector<TracedCall> calls_in(const std::string& trace)
{
    std::ifstream lines(trace);
    std::map<std::string, int> seen;
    std::vector<TracedCall> calls;
    for (std::string line; std::getline(lines, line);) {
        std::string name = line.substr(0, line.find('('));
        if (name.empty() || name.find_first_of(" -+") != std::string::npos)
            continue; // "--- SIGTSTP ...", "+++ exited ..."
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
    const std::size_t name_end = line.rfind(") ");
    return name_end == std::string::npos || name_end + 2 >= line.size() ? '\0' : line[name_end + 2];
}

std::vector<char*> argv_of(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    return argv;
}

Result run(const Options& options)
{
    static_cast<void>(sigpipe_ignored);

    std::array<int, 2> in{-1, -1};
    std::array<int, 2> out{-1, -1};
    std::array<int, 2> err{-1, -1};
    if (options.input_in_file) {
        in[0] = input_file(options.input, options.input_starts_at);
    } else if (options.input_descriptor >= 0 || options.input_closed) {
        // Nothing to write: the program's input is not ours to end.
    } else {
        open_pipe(in);
        if (options.nonblocking_input)
            fcntl(in[0], F_SETFL, O_NONBLOCK);
    }
    open_pipe(err);
    int program_out = -1;
    switch (options.sink) {
    case Sink::pipe:
        open_pipe(out);
        program_out = out[1];
        if (options.nonblocking)
            fcntl(program_out, F_SETFL, O_NONBLOCK);
        if (options.pipe_size > 0 && fcntl(out[0], F_SETPIPE_SZ, options.pipe_size) < 0)
            fail("F_SETPIPE_SZ");
        break;
    case Sink::terminal: {
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&out[0], &out[1], nullptr, &raw, nullptr) != 0)
            fail("openpty");
        fcntl(out[0], F_SETFD, FD_CLOEXEC);
        fcntl(out[1], F_SETFD, FD_CLOEXEC);
        program_out = out[1];
        break;
    }
    case Sink::records:
    case Sink::datagrams:
    case Sink::socket: {
        const int type = options.sink == Sink::records     ? SOCK_SEQPACKET
                         : options.sink == Sink::datagrams ? SOCK_DGRAM
                                                           : SOCK_STREAM;
        if (socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, out.data()) != 0)
            fail("socketpair");
        program_out = out[1];
        if (options.send_buffer > 0 &&
            setsockopt(program_out, SOL_SOCKET, SO_SNDBUF, &options.send_buffer,
                       sizeof options.send_buffer) != 0)
            fail("SO_SNDBUF");
        break;
    }
    case Sink::dev_full:
        program_out = open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (program_out < 0)
            fail("/dev/full");
        out[1] = program_out;
        break;
    case Sink::closed:
        break;
    }
    const std::size_t prefilled = options.full_at_start ? fill_up(program_out) : 0;
    if (options.reader_gone_at_start)
        close_fd(out[0]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.input_closed)
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    else
        posix_spawn_file_actions_adddup2(
            &actions, options.input_descriptor >= 0 ? options.input_descriptor : in[0],
            STDIN_FILENO);
    if (program_out >= 0)
        posix_spawn_file_actions_adddup2(&actions, program_out, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    if (!options.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    if (!options.ignore_sigpipe)
        sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> command = options.wrapper;
    const std::vector<std::string> program =
        options.command.empty() ? program_command() : options.command;
    command.insert(command.end(), program.begin(), program.end());
    command.insert(command.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv = argv_of(command);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    const int input_file_fd = options.input_in_file ? in[0] : -1;
    if (!options.input_in_file)
        close_fd(in[0]);
    close_fd(out[1]);
    close_fd(err[1]);
    if (spawned != 0) {
        errno = spawned;
        fail("cannot start " + command.front());
    }

    Result result;
    // What is still to be written to the input, from when on; and what
    // follows it later, if anything.
    std::string pending = options.input;
    std::size_t written = 0;
    bool more_to_come = !options.more_input.empty();
    bool reaped = false;
    bool input_held = options.input_after_prompt || options.input_once_waiting;
    const bool input_ends = !more_to_come && !options.input_left_open;
    if (options.input.empty() && input_ends && !input_held)
        close_fd(in[1]);
    if (in[1] >= 0)
        fcntl(in[1], F_SETFL, O_NONBLOCK);
    // Readable once the program has ended, for an output read only then,
    // and for a datagram socket, which has no end of its own to read.
    int ended = -1;
    if (options.read_after_exit || options.sink == Sink::datagrams) {
        ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (ended < 0)
            fail("pidfd_open");
    }

    const auto started = std::chrono::steady_clock::now();
    std::size_t filler_left = prefilled;
    const auto deadline = started + options.timeout;
    const bool stopping = options.stop_every.count() > 0;
    auto next_stop_or_go = std::chrono::steady_clock::now() + options.stop_every;
    bool stopped = false;
    std::string buffer(std::size_t{256} * 1024, '\0');
    // Held back until the program is seen waiting, asleep: the output it
    // found full, and the input once the prompt has come.  The output also
    // until it holds enough.
    bool output_until_waiting = options.full_at_start;
    bool input_until_waiting = options.input_once_waiting;
    bool output_held = options.read_once_holding > 0;
    while (out[0] >= 0 || err[0] >= 0) {
        const auto now = std::chrono::steady_clock::now();
        std::array<pollfd, 4> watch{};
        nfds_t count = 0;
        const bool looking = output_until_waiting || (input_until_waiting && !input_held);
        if (looking && waiting_or_ended(pid)) {
            output_until_waiting = false;
            if (!input_held)
                input_until_waiting = false;
        }
        if (output_held) {
            int holding = 0;
            output_held = out[0] >= 0 && ioctl(out[0], FIONREAD, &holding) == 0 &&
                          static_cast<std::size_t>(holding) < options.read_once_holding;
        }
        if (out[0] >= 0 && !output_until_waiting && !output_held &&
            !(options.read_after_exit && !reaped))
            watch[count++] = {out[0], POLLIN, 0};
        if (err[0] >= 0)
            watch[count++] = {err[0], POLLIN, 0};
        if (ended >= 0)
            watch[count++] = {ended, POLLIN, 0};
        if (more_to_come && written == pending.size() &&
            now >= started + options.more_input_after) {
            // Whether the program waited for it is seen before it is sent.
            result.ended_before_more_input = waitpid(pid, &result.status, WNOHANG) == pid;
            reaped = result.ended_before_more_input;
            pending = options.more_input;
            written = 0;
            more_to_come = false;
        }
        if (in[1] >= 0 && !input_held && !input_until_waiting && written < pending.size())
            watch[count++] = {in[1], POLLOUT, 0};

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (left.count() <= 0) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        auto wait = left;
        if (more_to_come)
            wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(
                                      started + options.more_input_after - now + 1ms));
        // Nothing says when a program goes to sleep or a pipe fills: they
        // are looked at again and again.
        if (looking || output_held)
            wait = std::min(wait, 1ms);
        if (stopping)
            wait = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  next_stop_or_go - std::chrono::steady_clock::now()),
                              std::chrono::milliseconds(0), left);
        if (poll(watch.data(), count, static_cast<int>(wait.count())) < 0 && errno != EINTR)
            fail("poll");
        if (stopping && std::chrono::steady_clock::now() >= next_stop_or_go) {
            stopped = !stopped;
            kill(pid, stopped ? SIGSTOP : SIGCONT);
            next_stop_or_go += options.stop_every;
        }

        for (nfds_t i = 0; i < count; ++i) {
            const pollfd& ready = watch[i];
            if (ready.revents == 0)
                continue;
            if (ready.fd == ended) {
                reaped = waitpid(pid, &result.status, 0) == pid;
                if (reaped && out[0] >= 0)
                    result.pipe_size = fcntl(out[0], F_GETPIPE_SZ);
                // What the program sent is still read, and then the end.
                if (reaped && out[0] >= 0 && options.sink == Sink::datagrams)
                    shutdown(out[0], SHUT_RD);
                close_fd(ended);
                continue;
            }
            if (ready.fd == in[1]) {
                const ssize_t n = write(in[1], pending.data() + written, pending.size() - written);
                if (n > 0)
                    written += static_cast<std::size_t>(n);
                if (n < 0 && errno != EAGAIN)
                    close_fd(in[1]); // the program has gone; what it did not read is lost
                if (written == pending.size() && !more_to_come && !options.input_left_open)
                    close_fd(in[1]);
                continue;
            }
            const ssize_t n = read(ready.fd, buffer.data(), buffer.size());
            if (n <= 0) {
                close_fd(ready.fd == out[0] ? out[0] : err[0]);
                continue;
            }
            std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
            if (ready.fd == err[0]) {
                result.err.append(chunk);
                continue;
            }
            const std::size_t filler = std::min(filler_left, chunk.size());
            filler_left -= filler;
            chunk.remove_prefix(filler);
            if (chunk.empty())
                continue;
            input_held = false;
            if (options.consume) {
                if (!options.consume(chunk))
                    close_fd(out[0]);
            } else {
                result.out.append(chunk);
                if (options.sink == Sink::records || options.sink == Sink::datagrams)
                    result.records.emplace_back(chunk);
            }
        }
    }
    if (stopped)
        kill(pid, SIGCONT);
    close_fd(in[1]);
    close_fd(out[0]);
    close_fd(err[0]);
    close_fd(ended);
    while (!reaped && waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {}
    if (input_file_fd >= 0) {
        result.input_offset = lseek(input_file_fd, 0, SEEK_CUR);
        close(input_file_fd);
    }
    return result;
}

} // namespace proc
