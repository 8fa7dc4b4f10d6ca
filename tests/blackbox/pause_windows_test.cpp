// Black-box tests of the pause on Windows, which is the command processor's
// PAUSE: at a console under wine, the command processor that runs it, and
// the handles it is given however the program was started.

#include "at_the_pause.h"
#include "expect.h"
#include "process.h"
#include "temporary.h"
#include "terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::chrono_literals;

using namespace expect;
using namespace at_the_pause;
using expect::operator<<;

// The screen as a person sees it: without the escape sequences that hide
// the cursor or erase a line's end, and with line ends as plain "\n".  The
// console of wine draws a run of blanks by moving the cursor forward over
// them, so that move is seen as the blanks it passes.
std::string seen_on(std::string_view screen)
{
    std::string seen;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        const char c = screen[i];
        if (c == '\x1b' && i + 1 < screen.size() && screen[i + 1] == '[') {
            const std::size_t from = i += 2;
            while (i < screen.size() && !(screen[i] >= 0x40 && screen[i] <= 0x7e))
                ++i;
            if (i < screen.size() && screen[i] == 'C') {
                const std::string count(screen.substr(from, i - from));
                seen.append(count.empty() ? 1 : std::stoul(count), ' ');
            }
        } else if (c == '\x1b' && i + 1 < screen.size() && screen[i + 1] == ']') {
            while (i < screen.size() && screen[i] != '\a')
                ++i;
        } else if (c == '\x1b') {
            // A sequence of two bytes, or, at the end, one whose rest has
            // not come yet: it shows nothing.
            ++i;
        } else if (c != '\r') {
            seen += c;
        }
    }
    return seen;
}

// The Windows program at a console: the rows show exactly, then the words
// of PAUSE, which waits for a key.  At 4097 the last rows are longer than
// the most the program hands a console in one write, so they go in several
// writes; the console is wider than they are, so that none wraps, and they
// show on the screen as they are.  The console of wine draws slowly: the
// larger drawing takes it a minute or two.
struct Console {
    int height;
    unsigned short columns;
    std::chrono::seconds limit;
    const char* what;
};

class CommandProcessorPause : public ::testing::TestWithParam<Console> {};

TEST_P(CommandProcessorPause, AtAConsole)
{
    NEEDS(Need::windows);
    const Console& c = GetParam();
    // wine starts slowly; nothing here measures it.
    constexpr auto wine_limit = 60s;
    const std::string drawing = with_posix_line_ends(rows(c.height));
    term::Start start;
    start.columns = c.columns;
    term::Session session(start);
    // The console reads keys as they come, so Enter is what a terminal
    // sends for it, a carriage return, typed once the console has taken the
    // terminal.
    ASSERT_TRUE(session.shows(prompt, wine_limit)) << visible(session.screen());
    ASSERT_TRUE(session.in_key_mode(wine_limit)) << "the console kept line mode";
    session.type(std::to_string(c.height) + "\r");

    // The words of PAUSE, whatever they are, follow the rows; and then it
    // waits for a key, well after it has said so.  Only the end of the
    // screen is looked at while it draws.
    const auto words_shown = [&] {
        const std::string_view screen = session.screen();
        const std::string tail =
            seen_on(screen.substr(screen.size() > 100000 ? screen.size() - 100000 : 0));
        const std::size_t last_star = tail.rfind('*');
        return last_star != std::string::npos &&
               tail.find_first_not_of(" \n", last_star + 1) != std::string::npos;
    };
    const auto deadline = std::chrono::steady_clock::now() + c.limit;
    while (!words_shown() && std::chrono::steady_clock::now() < deadline)
        ASSERT_TRUE(session.still_running_after(100ms))
            << visible(session.screen().substr(0, 2000));
    ASSERT_TRUE(words_shown()) << "nothing after the rows: "
                               << visible(session.screen().substr(0, 2000));
    ASSERT_TRUE(session.still_running_after(2s)) << "did not wait for a key";

    // On the screen: the prompt, the height typed, its line end, the rows.
    const std::string seen = seen_on(session.screen());
    const std::string typed = prompt + std::to_string(c.height) + "\n";
    const std::size_t typed_at = seen.find(typed);
    ASSERT_NE(typed_at, std::string::npos) << visible(seen.substr(0, 2000));
    const std::string shown = prompt + seen.substr(typed_at + typed.size());
    EXPECT_EQ(shown.compare(0, prompt.size() + drawing.size(), prompt + drawing), 0)
        << "the rows are not on the screen as drawn: " << first_difference(shown, drawing);
    // Enter, the one key that ends PAUSE in either of the modes wine's
    // console is found in then: now and then, under load, PAUSE reads the
    // console in line mode, where Enter ends the wait and a letter does not.
    // The program never changes the console's mode, nor reads the console
    // after the height; what becomes of a key is PAUSE's affair.  Under
    // load wine's console also loses the first key typed at PAUSE now and
    // then (one run in six, beside twice as many busy loops as processors:
    // the wait went on, and a second Enter ended it); the wait has been
    // seen above, so Enter is typed again until the program ends.
    term::Report report;
    bool reported = false;
    for (const auto until = std::chrono::steady_clock::now() + wine_limit;
         !reported && std::chrono::steady_clock::now() < until;) {
        session.type("\r");
        reported = session.next_report(report, 5s);
    }
    ASSERT_TRUE(reported) << visible(session.screen().substr(
        session.screen().size() - std::min<std::size_t>(session.screen().size(), 2000)));
    EXPECT_TRUE(report.exited_with(exit_status::done)) << "wait status " << report.status;
    EXPECT_EQ(seen_on(session.screen()).find('*', typed_at + typed.size() + drawing.size()),
              std::string::npos)
        << "more than the rows was drawn";
}

INSTANTIATE_TEST_SUITE_P(Pause, CommandProcessorPause,
                         ::testing::Values(Console{3, 0, 60s, "height 3"},
                                           Console{4097, 8200, 400s,
                                                   "rows longer than one console write"}),
                         case_name<Console>);

// The path wine gives a file of this machine.
std::string windows_path(const std::string& path)
{
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

// The command that starts the program as the helper does (launch.cpp) in
// each of the ways `how` names.
std::vector<std::string> launched(const std::vector<std::string>& how)
{
    std::vector<std::string> command{proc::program_command().front(),
                                     proc::under_test().windows_helpers + "/launch.exe"};
    command.insert(command.end(), how.begin(), how.end());
    command.push_back(windows_path(proc::under_test().program));
    return command;
}

// The command processor that runs PAUSE is never one found in the current
// directory: there, with COMSPEC unset or naming no whole path, a cmd.exe
// someone left does not run, and the pause still shows.  A helper sets
// COMSPEC so, as nothing else can for a Windows program under wine; the
// cmd.exe left there is a probe that leaves a mark, seen to work first.
struct Comspec {
    const char* how; // as the helper takes it
    const char* what;
};

class CommandProcessor : public ::testing::TestWithParam<Comspec> {};

TEST_P(CommandProcessor, IsNotTheOneInTheCurrentDirectory)
{
    NEEDS(Need::windows);
    const Comspec& c = GetParam();
    const std::string& helpers = proc::under_test().windows_helpers;
    const temporary::Directory scratch;
    const std::string& directory = scratch.path();
    const std::string probe = scratch / "cmd.exe";
    const std::string mark = scratch / "probe-ran";
    {
        std::ifstream from(helpers + "/probe_cmd.exe", std::ios::binary);
        std::ofstream to(probe, std::ios::binary);
        to << from.rdbuf();
    }
    const std::string launcher = proc::program_command().front();

    proc::Options probe_alone;
    probe_alone.start.command = {launcher, probe};
    probe_alone.start.directory = directory;
    ASSERT_TRUE(proc::run(probe_alone).exited_with(0));
    ASSERT_EQ(std::remove(mark.c_str()), 0) << "the probe left no mark: it cannot tell";

    proc::Options options;
    options.start.command = launched({c.how});
    options.start.directory = directory;
    options.input.text = "2\n";
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
    EXPECT_TRUE(drew(run, rows(2))) << "the pause's words must follow the rows";
    EXPECT_NE(access(mark.c_str(), F_OK), 0) << "the cmd.exe in the current directory ran";
}

INSTANTIATE_TEST_SUITE_P(Pause, CommandProcessor,
                         ::testing::Values(Comspec{"no-comspec", "COMSPEC unset"},
                                           Comspec{"bare-comspec", "COMSPEC a name, not a path"}),
                         case_name<Comspec>);

// However COMSPEC writes the command processor's whole path, with the
// back slashes of Windows or the forward ones it takes as well, PAUSE
// runs: its words follow the rows, and nothing else is said.
struct Written {
    const char* comspec;
    const char* what;
};

class CommandProcessorPath : public ::testing::TestWithParam<Written> {};

TEST_P(CommandProcessorPath, RunsPauseHoweverItIsWritten)
{
    NEEDS(Need::windows);
    const Written& c = GetParam();
    proc::Options options;
    options.start.command = launched({std::string("comspec:") + c.comspec});
    options.input.text = "2\n";
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
    EXPECT_TRUE(drew(run, rows(2))) << "the pause's words must follow the rows";
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Pause, CommandProcessorPath,
    ::testing::Values(Written{"C:\\windows\\system32\\cmd.exe", "back slashes"},
                      Written{"C:/windows/system32/cmd.exe", "forward slashes"},
                      Written{"C:\\windows\\system32/cmd.exe", "a forward slash last"}),
    case_name<Written>);

// The program started with no console at all (a script runner, a
// scheduler, a service), its handles on files in a directory of the test's
// own: its input "2\n", or NUL, and its output and errors one file.
class Detached {
public:
    explicit Detached(bool input_nul = false)
    {
        if (input_nul)
            in_ = "NUL";
        else
            std::ofstream(scratch_ / "in.txt", std::ios::binary) << "2\n";
    }
    const temporary::Directory& scratch() const { return scratch_; }
    // The helper's word for starting it so (launch.cpp).
    std::string how() const { return "detached:" + in_ + ":" + windows_path(out_); }
    // All it wrote.
    std::string written() const
    {
        std::ifstream file(out_, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

private:
    temporary::Directory scratch_;
    std::string in_ = windows_path(scratch_ / "in.txt");
    std::string out_ = scratch_ / "out.txt";
};

// Started with no console and its handles on files, as a script runner, a
// scheduler or a service starts it, the program hands PAUSE those files:
// its words are in the output, and it ends at the input's end, with no
// console of its own to wait in.
TEST(CommandProcessorOfItsOwn, GetsTheFilesOfAProgramWithoutAConsole)
{
    NEEDS(Need::windows);
    const Detached detached;
    proc::Options options;
    options.start.command = launched({detached.how()});
    proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
    run.out = detached.written();
    EXPECT_TRUE(drew(run, rows(2))) << "the pause's words must follow the rows in the file";
}

// Started with no standard input at all and no console, as by a program
// that hands over only an output (a window's program, a service): there is
// no height to read, which is said, and nobody to press a key, and PAUSE,
// handed NUL for its input, ends at once instead of waiting at the hidden
// console it is given.
struct NoInput {
    const char* input; // as the helper takes it
    const char* what;
};

class CommandProcessorWithoutInput : public ::testing::TestWithParam<NoInput> {};

TEST_P(CommandProcessorWithoutInput, EndsAtOnce)
{
    NEEDS(Need::windows);
    const NoInput& c = GetParam();
    const Detached detached(true);
    proc::Options options;
    options.start.command = launched({detached.how(), c.input});
    options.timeout = 30s; // it ends within seconds, or waits for ever
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::failed)) << run.describe();
    const std::string said = detached.written();
    const std::string read_error =
        "triangle: cannot read the input: " + std::string(std::strerror(EBADF)) + "\r\n";
    EXPECT_EQ(said.rfind(prompt, 0), 0U) << visible(said);
    EXPECT_EQ(said.find('*'), std::string::npos) << visible(said);
    EXPECT_TRUE(said.size() > read_error.size() &&
                said.compare(said.size() - read_error.size(), read_error.size(), read_error) == 0)
        << visible(said);
}

INSTANTIATE_TEST_SUITE_P(Pause, CommandProcessorWithoutInput,
                         ::testing::Values(NoInput{"no-input:null", "NULL"},
                                           NoInput{"no-input:invalid", "INVALID_HANDLE_VALUE"}),
                         case_name<NoInput>);

// A wine server of the test's own, for a test that changes what every
// program of a session sees: a prefix of its own, which shares the suite's
// drive C but is served apart.  Its server goes with it.
class ServerOfItsOwn {
public:
    ServerOfItsOwn()
    {
        namespace fs = std::filesystem;
        const fs::path shared = proc::under_test().wine_prefix;
        const fs::path prefix = place_.path();
        fs::create_directory(prefix / "dosdevices");
        for (const char* kept : {"system.reg", "user.reg", "userdef.reg", ".update-timestamp"})
            fs::copy_file(shared / kept, prefix / kept);
        fs::create_directory_symlink(shared / "drive_c", prefix / "drive_c");
        fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
        fs::create_directory_symlink("/", prefix / "dosdevices" / "z:");
    }
    ~ServerOfItsOwn()
    {
        proc::Options options;
        options.start.command = {"env", "WINEPREFIX=" + place_.path(), "wineserver", "-k"};
        static_cast<void>(proc::run(options));
    }
    ServerOfItsOwn(const ServerOfItsOwn&) = delete;
    ServerOfItsOwn& operator=(const ServerOfItsOwn&) = delete;

    // `command`, which launched() made, started by wine there.
    std::vector<std::string> serving(std::vector<std::string> command) const
    {
        command.front() = proc::under_test().wine;
        command.insert(command.begin(), {"env", "WINEPREFIX=" + place_.path(), "WINEDEBUG=-all",
                                         "WINEDLLOVERRIDES=winemenubuilder.exe=d"});
        return command;
    }

private:
    temporary::Directory place_;
};

// A program started with no standard input hands PAUSE NUL instead; where
// NUL cannot be opened, as where it has been taken away, that is said in
// one line, and the program fails, rather than run PAUSE with no input.
TEST(CommandProcessorOfItsOwn, WithoutNulIsSaid)
{
    NEEDS(Need::windows);
    const Detached detached;
    const ServerOfItsOwn server;
    proc::Options options;
    options.start.command = server.serving(launched({"no-nul", detached.how(), "no-input:null"}));
    options.timeout = 30s;
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::failed)) << run.describe();
    const std::string said = detached.written();
    EXPECT_EQ(said, prompt + "triangle: cannot read the input: " + std::strerror(EBADF) +
                        "\r\ntriangle: cannot open NUL for PAUSE: " + std::strerror(ENOENT) +
                        "\r\n")
        << visible(said);
}

// Without a console the program still gives the command processor one, a
// hidden one, or Windows would open a window of its own for it, waiting
// for a key nobody was asked for.  A probe stands in for the command
// processor, named by COMSPEC, and says whether it has a console.
TEST(CommandProcessorOfItsOwn, OfAProgramWithoutAConsoleIsAHiddenOne)
{
    NEEDS(Need::windows);
    const Detached detached;
    proc::Options options;
    options.start.command =
        launched({"comspec:" + windows_path(proc::under_test().windows_helpers + "/probe_cmd.exe"),
                  detached.how()});
    options.start.directory = detached.scratch().path();
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
    const std::string said = detached.written();
    EXPECT_EQ(said, prompt + " *\r\n***\r\nprobe: a console\r\n") << visible(said);
}

// A PAUSE that cannot be started, as with COMSPEC naming a file that is no
// program, is said in one line, and the program fails.
TEST(CommandProcessorOfItsOwn, ThatCannotStartIsSaid)
{
    NEEDS(Need::windows);
    proc::Options options;
    options.start.command = launched({"comspec:C:\\windows\\win.ini"});
    options.input.text = "2\n";
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::failed)) << run.describe();
    EXPECT_EQ(run.out, prompt + " *\r\n***\r\n") << "the rows, and nothing of a pause";
    EXPECT_EQ(run.err,
              "triangle: cannot run PAUSE: " + std::string(std::strerror(ENOEXEC)) + "\r\n");
}

// The program ends only once PAUSE has: with the input a pipe held open
// after the height, it still runs seconds later, and ends once a byte,
// the key, comes.
TEST(CommandProcessorOfItsOwn, IsWaitedFor)
{
    NEEDS(Need::windows);
    proc::Options options;
    options.input.text = "2\n";
    options.input.more = "x";
    options.input.more_after = 5s;
    const proc::Result run = proc::run(options);
    EXPECT_FALSE(run.ended_before_more_input) << "it ended while PAUSE waited for its key";
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
    EXPECT_TRUE(drew(run, rows(2)));
}

} // namespace
