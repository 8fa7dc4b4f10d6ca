#pragma once

// Reading one key at a terminal whose line mode is off, the way a person
// means it: an arrow or function key, a key with Alt, or a character beyond
// ASCII, is several bytes, and all of them are the one key.

// Tells, a byte at a time, where a key ends.
class Key {
public:
    // Takes the key's next byte, the first one first; true while more bytes
    // of the same key are to come.
    bool wants_more(unsigned char byte);

private:
    bool first(unsigned char byte);

    enum class At { start, escape, sequence_start, sequence, last_byte, continuation };
    At at_ = At::start;
    bool alt_ = false;
    int continuation_left_ = 0;
};
