#pragma once

// Reads the rest of the key whose first byte, `byte`, has been read from
// standard input, so that none of it is left for whoever reads next.
void read_rest_of_key(unsigned char byte);
