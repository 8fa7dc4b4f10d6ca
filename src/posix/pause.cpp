#include "system.h"

#include "keys.h"
#include "retry.h"
#include "signals.h"
#include "terminal.h"

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

// There is no PAUSE in a POSIX shell, and handing the word to one would run
// whatever program of that name comes first on the PATH.  So the key is read
// here, straight from the terminal, with the terminal taken for it
// (terminal.h) and the pause's signals held (signals.h) for that wait only.
//
// The pause is for a person who watched the drawing at a terminal and has
// yet to read it.  When the drawing went elsewhere, or nobody can press a
// key or interrupt the wait, or be asked for one, there is nothing to wait
// for.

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
    return terminal_gone(error) ? 0 : error;
}

// The descriptor the keys are read from, for the whole pause: the terminal
// opened anew, non-blocking and ours alone.  Standard input's open file is
// shared with the shell and whoever else reads the terminal, whose reads
// would fail too were it made non-blocking; so a key that another reader
// takes between the wait and the read leaves the read nothing at once, and
// the pause goes back to its wait, where its signals are heard.
//
// Kept only where it is standard input's own terminal, the one whose
// settings the pause changes: /dev/tty is whatever the file system has
// there, which a mount namespace may make another terminal or a file.
// Kept only inside what select watches, too.  Otherwise standard input
// serves, and a key taken by another reader is waited for.
class KeyDescriptor {
public:
    KeyDescriptor()
    {
        const int opened = open("/dev/tty", O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (opened < 0)
            return;
        if (opened < FD_SETSIZE && one_terminal(STDIN_FILENO, opened))
            fd_ = opened;
        else
            static_cast<void>(close(opened));
    }
    ~KeyDescriptor()
    {
        if (fd_ != STDIN_FILENO)
            static_cast<void>(close(fd_));
    }
    KeyDescriptor(const KeyDescriptor&) = delete;
    KeyDescriptor& operator=(const KeyDescriptor&) = delete;

    int fd() const { return fd_; }

    // Whether a key can be read from it: standard input may be the
    // terminal opened for writing alone.
    bool readable() const
    {
        const int flags = fcntl(fd_, F_GETFL);
        return flags >= 0 && (flags & O_ACCMODE) != O_WRONLY;
    }

private:
    int fd_ = STDIN_FILENO;
};

// What a wait for the next byte of the keys came to: done, with the byte,
// or none where the time given is up or another reader took it; again, as
// a signal came; or the terminal gone, or a failure.
struct Next {
    Outcome outcome;
    std::optional<unsigned char> byte;
};

long long now_ms()
{
    timespec now = {};
    static_cast<void>(clock_gettime(CLOCK_MONOTONIC, &now)); // cannot fail
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// The pause, which owns what it holds for as long as it waits: the
// descriptor of the keys and the hearing of SIGCONT, for the whole of it;
// the signals and the terminal, for each wait for a key.  Each is put back
// as it was found when it goes.
class Pause {
public:
    Paused run();

private:
    Outcome wait_for_one_key();
    Outcome read_key(const signals::Held& held);
    Next next_byte(const signals::Held& held, const timespec* limit);

    KeyDescriptor keys_;
    signals::Continues continues_;
};

// Once continued, the prompt again, as a shell brings a job back with
// nothing but its name on the screen: a continue at any moment from here on
// is heard, even one before the prompt is out.  Where no continue can be
// heard, every new wait says it waits.  Written with the terminal as
// found, so that a signal the write raises cannot leave it changed.  Where
// the prompt cannot be written nobody is asked, and nothing is waited for.
Paused Pause::run()
{
    if (!keys_.readable())
        return {};
    Paused paused;
    Outcome outcome{Outcome::again};
    bool prompted = false;
    while (wait_for_foreground()) {
        if (!prompted || continues_.came() || !continues_.heard()) {
            continues_.forget();
            paused.write_error = write_to_terminal(prompt, sizeof prompt - 1);
            if (paused.write_error != 0)
                return paused;
            prompted = true;
        }
        outcome = wait_for_one_key();
        if (outcome.kind != Outcome::again)
            break;
    }
    if (prompted)
        paused.write_error = write_to_terminal(line_end, std::strlen(line_end));
    if (outcome.kind == Outcome::failed)
        paused.failure = outcome.failure;
    return paused;
}

// One wait for a key, with the pause's signals held throughout: the
// terminal taken, the key read, the terminal given back, and then a signal
// noted meanwhile acts, by its default action: it ends the program there,
// or stops it until it is continued, and the wait begins again then.  Not
// after a continue that came since the prompt, or is pending, which may
// have followed a stop in which the shell took the terminal, nor from the
// background: the prompt, or the foreground, comes first then.
Outcome Pause::wait_for_one_key()
{
    Outcome outcome{Outcome::again};
    bool signalled = false;
    {
        const signals::Held held(continues_);
        if (!continues_.came() && in_foreground() && !continues_.pending()) {
            const TakenTerminal terminal(held, continues_, outcome);
            if (outcome.kind == Outcome::done)
                outcome = read_key(held);
        }
        signalled = held.noted() != 0;
    }
    // Still here after a signal: it stopped us and we were continued, or
    // its default action here is to do nothing.
    if (signalled && outcome.kind != Outcome::failed)
        return {Outcome::again};
    return outcome;
}

// Reads one key whole, so that none of it is left for whoever reads next:
// its first byte as long as it takes, and the rest within the bounds
// above.  Again: a signal was noted, or we were continued after a stop that
// could not be caught (whoever stopped us may have changed the terminal
// meanwhile).  A signal noted during the rest of a key ends the key there.
Outcome Pause::read_key(const signals::Held& held)
{
    Next next;
    do {
        if (held.noted() != 0 || continues_.came())
            return {Outcome::again};
        next = next_byte(held, nullptr);
    } while (next.outcome.kind == Outcome::again ||
             (next.outcome.kind == Outcome::done && !next.byte));
    if (next.outcome.kind != Outcome::done)
        return next.outcome;

    const long long end_ms = now_ms() + key_most_ms;
    Key key;
    for (int bytes = 1; key.wants_more(*next.byte) && bytes < key_most_bytes; ++bytes) {
        do {
            const long long left_ms = end_ms - now_ms();
            if (left_ms <= 0 || held.noted() != 0)
                return {Outcome::done};
            const long long wait_ms = left_ms < soon_ms ? left_ms : soon_ms;
            const timespec limit{0, static_cast<long>(wait_ms) * 1000000L};
            next = next_byte(held, &limit);
        } while (next.outcome.kind == Outcome::again);
        if (!next.byte)
            break;
    }
    return {Outcome::done};
}

// Waits for a byte of the keys for at most `limit` (nullptr: as long as it
// takes), with the held signals let through for the wait alone, so that
// each is either noted before it or pending until it; and reads it.
Next Pause::next_byte(const signals::Held& held, const timespec* limit)
{
    const int fd = keys_.fd();
    fd_set ready = fd_set_of(fd);
    const int n = pselect(fd + 1, &ready, nullptr, nullptr, limit, &held.start_mask());
    if (n < 0)
        return errno == EINTR ? Next{{Outcome::again}, {}}
                              : Next{{Outcome::failed, {cannot_wait, errno}}, {}};
    if (n == 0)
        return {};
    // A plain read: every signal we handle is blocked outside the wait, so
    // none interrupts it, and a byte another reader took first leaves it
    // nothing at once.
    unsigned char byte = 0;
    const ssize_t got = read(fd, &byte, 1);
    if (got == 1)
        return {{Outcome::done}, byte};
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return {};
    if (got == 0 || terminal_gone(errno))
        return {{Outcome::gone}, {}};
    return {{Outcome::failed, {cannot_read, errno}}, {}};
}

} // namespace

Paused pause_console()
{
    // Nobody is there to read the drawing and press a key: standard input or
    // output is not a terminal, or they are two terminals, where whoever
    // sees the drawing is not the one who would be asked for a key.  Piped
    // output stays clean.  (Nor when the terminal is not our controlling
    // one: see wait_for_foreground; nor where no key can be read from it:
    // Pause::run.)
    if (!one_terminal(STDIN_FILENO, STDOUT_FILENO))
        return {};
    Pause pause;
    return pause.run();
}
