#pragma once

// Reads the height from standard input, as a C++ stream extracts an int in
// the C locale: white space first is skipped (space, \t, \n, \v, \f, \r),
// then an optional sign and decimal digits are taken, and the first other
// byte ends the number and is left unread.  A number beyond the range of
// int reads as the nearest end of it; no digits, or input that ends first,
// read as 0.  Where the system's text files end at a byte of their own
// (system.h), that byte ends the input wherever it stands.  An input that
// could not be read, whatever came before, is no height at all.
struct Height {
    int value;
    int error; // the input could not be read (read_input), for this errno: no height
};
Height read_height();
