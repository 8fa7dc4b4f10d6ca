#include "keys.h"

// A key's bytes, as terminals send them:
// - ESC alone is the Escape key; ESC and a key is that key with Alt, and
//   ESC ESC begins Alt with a key that is itself an escape sequence (rxvt's
//   Alt+Up is ESC ESC [ A);
// - ESC [ (CSI) and ESC O (SS3) take parameter and intermediate bytes up to
//   a final byte, 0x40 to 0x7e: ESC [ 1 ; 5 C, ESC O P, ESC O 1 ; 5 P; the
//   Linux console's F1 to F5 send a second '[' and one more byte,
//   ESC [ [ A;
// - a UTF-8 lead byte is followed by one to three continuation bytes.

bool Key::first(unsigned char byte)
{
    if (byte == 0x1b) {
        at_ = At::escape;
        return true;
    }
    if ((byte & 0xe0) == 0xc0)
        continuation_left_ = 1;
    else if ((byte & 0xf0) == 0xe0)
        continuation_left_ = 2;
    else if ((byte & 0xf8) == 0xf0)
        continuation_left_ = 3;
    at_ = At::continuation;
    return continuation_left_ > 0;
}

bool Key::wants_more(unsigned char byte)
{
    switch (at_) {
    case At::start:
        return first(byte);
    case At::escape:
        if (byte == '[' || byte == 'O') {
            at_ = byte == '[' ? At::sequence_start : At::sequence;
            return true;
        }
        if (byte == 0x1b && alt_)
            return false; // a third Escape ends it
        alt_ = true;
        return first(byte);
    case At::sequence_start:
        if (byte == '[') {
            at_ = At::last_byte;
            return true;
        }
        at_ = At::sequence;
        return wants_more(byte);
    case At::sequence:
        return !(byte >= 0x40 && byte <= 0x7e);
    case At::last_byte:
        return false;
    case At::continuation:
        return --continuation_left_ > 0;
    }
    return false;
}
