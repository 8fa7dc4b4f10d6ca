#include "system.h"

#include "keys.h"
#include "retry.h"
#include "signals.h"
#include "terminal.h"

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

// There is no PAUSE in a POSIX shell, and handing the word to one would run
// whatever program of that name comes first on the PATH.  So the key is read
// here, straight from the terminal, with the terminal taken for it
// (terminal.h) and the pause's signals held (signals.h) for that wait only.
//
// The pause is for a person who watched the drawing at a terminal and has
// yet to read it.  When the drawing went elsewhere, or nobody can press a
// key or interrupt the wait, there is nothing to wait for.

namespace {

const char prompt[] = "Press any key to continue . . . ";

constexpr char cannot_wait[] = "cannot wait for a key";
constexpr char cannot_read[] = "cannot read a key";

// The rest of a key arrives at once: these only cover a slow line, and
// keep a lone Escape, or a stream that never ends a key, from holding
// the pause.
constexpr int soon_ms = 50; // for each byte: far above a key's spread, far below a person's pace
constexpr int key_most_ms = 250; // for the whole key from its first byte: still at once to a person
constexpr int key_most_bytes = 32; // past twice the longest sent, ESC [ 2 7 ; 1 6 ; 1 2 7 ~ (12)

// Writes the pause's own words to the terminal; one that has gone takes
// nothing, and that is no failure.
int write_to_terminal(const char* text, std::size_t size)
{
    const int error = write_out(text, size);
    return gone(error) ? 0 : error;
}

// The descriptor the keys are read from: the terminal opened anew,
// non-blocking and ours alone.  Standard input's open file is shared with
// the shell and whoever else reads the terminal, whose reads would fail
// too were it made non-blocking; so a key that another reader takes between
// the wait and the read leaves the read nothing at once, and the pause goes
// back to its wait, where its signals are heard.
//
// Kept only where it is standard input's own terminal, the one whose
// settings the pause changes: /dev/tty is whatever the file system has
// there, which a mount namespace may make another terminal or a file.
// Kept only inside what select watches, too.  Otherwise standard input
// serves, and a key taken by another reader is waited for.
int open_key_descriptor()
{
    const int opened = open("/dev/tty", O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0)
        return STDIN_FILENO;
    if (opened < FD_SETSIZE && one_terminal(STDIN_FILENO, opened))
        return opened;
    static_cast<void>(close(opened));
    return STDIN_FILENO;
}

// What a wait for the next byte of the keys came to: a byte; none, as the
// time given is up or another reader took it; a signal came; the terminal
// has gone; or a failure, `error`, at `what`.
struct Next {
    enum Kind { byte, none, signal, gone, failed } kind;
    unsigned char value = 0;
    int error = 0;
    const char* what = nullptr;
};

// Waits for a byte at `keys_fd` for at most `limit` (nullptr: as long as it
// takes), with the signals of `waiting_mask` let through for the wait
// alone, so that each is either noted before it or pending until it; and
// reads it.
Next next_byte(int keys_fd, const sigset_t& waiting_mask, const timespec* limit)
{
    fd_set ready = only(keys_fd);
    const int n = pselect(keys_fd + 1, &ready, nullptr, nullptr, limit, &waiting_mask);
    if (n < 0)
        return errno == EINTR ? Next{Next::signal} : Next{Next::failed, 0, errno, cannot_wait};
    if (n == 0)
        return {Next::none};
    // A plain read: every signal we handle is blocked outside the wait, so
    // none interrupts it, and a byte another reader took first leaves it
    // nothing at once, which sends us back to the wait, where the signals
    // are heard.
    unsigned char byte = 0;
    const ssize_t got = read(keys_fd, &byte, 1);
    if (got == 1)
        return {Next::byte, byte};
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return {Next::none};
    if (got == 0 || gone(errno))
        return {Next::gone};
    return {Next::failed, 0, errno, cannot_read};
}

long long now_ms()
{
    timespec now = {};
    static_cast<void>(clock_gettime(CLOCK_MONOTONIC, &now)); // cannot fail
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Reads one key whole, so that none of it is left for whoever reads next:
// its first byte as long as it takes, and the rest within the bounds
// above.  Again: a signal was noted, or we were continued after a stop that
// could not be caught (whoever stopped us may have changed the terminal
// meanwhile).  A signal noted during the rest of a key ends the key there.
Step read_key(int keys_fd, const sigset_t& waiting_mask)
{
    Next next;
    do {
        if (signals::noted() != 0 || signals::continued())
            return {Step::again};
        next = next_byte(keys_fd, waiting_mask, nullptr);
    } while (next.kind == Next::signal || next.kind == Next::none);
    if (next.kind == Next::gone)
        return {Step::gone};
    if (next.kind == Next::failed)
        return {Step::failed, next.error, next.what};

    const long long end_ms = now_ms() + key_most_ms;
    Key key;
    for (int bytes = 1; key.wants_more(next.value) && bytes < key_most_bytes; ++bytes) {
        do {
            const long long left_ms = end_ms - now_ms();
            if (left_ms <= 0 || signals::noted() != 0)
                return {Step::done};
            const long long wait_ms = left_ms < soon_ms ? left_ms : soon_ms;
            const timespec limit{0, static_cast<long>(wait_ms) * 1000000L};
            next = next_byte(keys_fd, waiting_mask, &limit);
        } while (next.kind == Next::signal);
        if (next.kind != Next::byte)
            break;
    }
    return {Step::done};
}

// One wait for a key, with the pause's signals held throughout: the
// terminal taken, the key read, the terminal given back, and then a signal
// noted meanwhile raised, which acts by its default action: it ends the
// program here, or stops it until it is continued, and the wait begins
// again then.  Not after a continue that came since the prompt, or is
// pending, which may have followed a stop in which the shell took the
// terminal, nor from the background: the prompt, or the foreground, comes
// first then.  A failure to give the terminal back outweighs any other.
Step wait_for_one_key(int keys_fd)
{
    sigset_t start_mask;
    static_cast<void>(sigprocmask(SIG_SETMASK, nullptr, &start_mask)); // cannot fail
    signals::hold(start_mask);

    Step step{Step::again};
    if (!signals::continued() && in_foreground() && !signals::continue_pending()) {
        step = take_terminal();
        if (step.outcome == Step::done) {
            step = read_key(keys_fd, start_mask);
            if (const Step given_back = give_back_terminal(); given_back.outcome == Step::failed)
                step = given_back;
        }
    }

    signals::release();
    const int sig = signals::noted();
    if (sig != 0)
        static_cast<void>(std::raise(sig)); // cannot fail: the signal is valid
    // A signal noted acts here.
    static_cast<void>(sigprocmask(SIG_SETMASK, &start_mask, nullptr)); // cannot fail
    // Still here after a signal: it stopped us and we were continued, or
    // its default action here is to do nothing.
    if (sig != 0 && step.outcome != Step::failed)
        return {Step::again};
    return step;
}

} // namespace

Paused pause_console()
{
    // Nobody is there to read the drawing and press a key: standard input or
    // output is not a terminal, or they are two terminals, where whoever
    // sees the drawing is not the one who would be asked for a key.  Piped
    // output stays clean.  (Nor when the terminal is not our controlling
    // one: see wait_for_foreground.)
    if (!one_terminal(STDIN_FILENO, STDOUT_FILENO))
        return {};

    const int keys_fd = open_key_descriptor();
    signals::hear_continue();
    Paused paused;
    Step step;
    bool prompted = false;
    while (wait_for_foreground()) {
        // Once continued, the prompt again, as a shell brings a job back
        // with nothing but its name on the screen: a continue at any moment
        // from here on is heard, even one before the prompt is out.  Where
        // no continue can be heard, every new wait says it waits.  Written
        // with the terminal as found, so that a signal the write raises
        // cannot leave it changed.
        if (!prompted || signals::continued() || !signals::continue_is_heard()) {
            signals::forget_continue();
            const int failed = write_to_terminal(prompt, sizeof prompt - 1);
            paused.write_error = paused.write_error != 0 ? paused.write_error : failed;
            prompted = true;
        }
        step = wait_for_one_key(keys_fd);
        if (step.outcome != Step::again)
            break;
    }

    signals::stop_hearing_continue();
    if (keys_fd != STDIN_FILENO)
        static_cast<void>(close(keys_fd));
    if (prompted) {
        const int failed = write_to_terminal(line_end, std::strlen(line_end));
        paused.write_error = paused.write_error != 0 ? paused.write_error : failed;
    }
    if (step.outcome == Step::failed) {
        paused.error = step.error;
        paused.failed = step.what;
    }
    return paused;
}
