#pragma once

#include <cstddef>

// The program's messages: each one line on standard error.  Which exit
// status follows is main's to say.

// One line, put together from its parts and written in one go where it
// fits, so that it does not mingle with another program's.
class Message {
public:
    Message& add(const char* text);
    // `word` in quotes, each byte that is not printable ASCII shown as its
    // code (\x1b), so that naming it cannot move the cursor or change the
    // terminal's colours.
    Message& add_shown(const char* word);
    // Ends the line and writes it.
    void end();

private:
    void put(char byte);

    // A write no longer than this reaches a pipe whole, never mingled with
    // another writer's.  A longer line goes in several writes, between which
    // another writer's may come.
    char text_[512]; // the least PIPE_BUF of any POSIX system
    std::size_t size_ = 0;
};

// Says in one line that `word` is no option of the program's, and how to
// ask for the help.
void report_unknown_argument(const char* word);

// Says in one line that the program takes no operand such as `word`: the
// height is read from standard input, and, where `word` looks like a
// height, how to give it there.
void report_unexpected_argument(const char* word, bool looks_like_height);

// Says in one line that a write to standard output failed and why (`error`
// is its errno).
void report_write_error(int error);

// Says in one line that the input could not be read and why (`error` is
// its errno).
void report_read_error(int error);

// Says in one line what of the pause failed, in the system's words, and
// why (Failure, system.h).
struct Failure;
void report_pause_failure(const Failure& failure);
