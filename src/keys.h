#pragma once

// Reading one key at a terminal whose line mode is off, the way a person
// means it: an arrow or function key, or a character beyond ASCII, is
// several bytes, and all of them are the one key.

// Reads the rest of the key whose first byte, `byte`, has been read from
// standard input, so that none of it is left for whoever reads next.
void read_rest_of_key(unsigned char byte);
