#include "report.h"

#include "system.h"

#include <cstddef>
#include <cstring>

namespace {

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

void Message::put(char byte)
{
    // A full buffer goes out only when another byte arrives, so a line of exactly 512 bytes is
    // still one write.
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
        // Plain char may be signed, and a negative byte >> 4 would index outside hex. Byte 0x1b
        // gives hex[1] and hex[11], shown as 1b.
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

} // namespace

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
