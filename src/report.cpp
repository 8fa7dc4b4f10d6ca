#include "report.h"

#include "system.h"

#include <cstring>

void Message::put(char byte)
{
    if (size_ == sizeof text_) {
        write_err(text_, size_);
        size_ = 0;
    }
    text_[size_++] = byte;
}

Message& Message::add(const char* text)
{
    for (; *text != '\0'; ++text)
        put(*text);
    return *this;
}

Message& Message::add_shown(const char* word)
{
    constexpr char hex[] = "0123456789abcdef";
    put('\'');
    for (; *word != '\0'; ++word) {
        const auto byte = static_cast<unsigned char>(*word);
        if (byte >= 0x20 && byte < 0x7f) {
            put(*word);
        } else {
            put('\\');
            put('x');
            put(hex[byte >> 4]);
            put(hex[byte & 0xf]);
        }
    }
    put('\'');
    return *this;
}

void Message::end()
{
    add(line_end);
    write_err(text_, size_);
    size_ = 0;
}

void report_unknown_argument(const char* word)
{
    Message()
        .add("triangle: unknown argument ")
        .add_shown(word)
        .add("; try '")
        .add(help_form)
        .add("'")
        .end();
}

void report_unexpected_argument(const char* word, bool looks_like_height)
{
    Message message;
    message.add("triangle: unexpected argument ").add_shown(word).add("; give the height as input");
    // A height is a sign and digits: it can be shown as it is.  A short one
    // leaves the line within 80 columns.
    if (looks_like_height)
        message.add(": echo ").add(word).add(" | triangle");
    message.end();
}

void report_write_error(int error)
{
    Message().add("triangle: write error: ").add(std::strerror(error)).end();
}

void report_read_error(int error)
{
    Message().add("triangle: cannot read the input: ").add(std::strerror(error)).end();
}

void report_pause_failure(const Failure& failure)
{
    Message().add("triangle: ").add(failure.what).add(": ").add(std::strerror(failure.error)).end();
}
