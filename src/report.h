#pragma once

#include <cstddef>

// One line on standard error, put together from its parts and written in
// one go where it fits, so that it does not mingle with another program's.
class Message {
public:
    Message& add(const char* text);
    // `word` in quotes, each byte that is not printable ASCII shown as its
    // code (\x1b), so that naming it cannot move the cursor or change the
    // terminal's colours.
    Message& add_shown(const char* word);
    // Ends the line, writes it, and returns `status`.
    int end(int status);

private:
    void put(char byte);

    char text_[512];
    std::size_t size_ = 0;
};

// Says in one line that a write to standard output failed and why (`error`
// is its errno); returns the exit status for it.
int report_write_error(int error);

// The same for the terminal's settings, which could not be given back.
int report_settings_error(int error);
