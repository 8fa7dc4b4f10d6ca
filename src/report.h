#pragma once

// Says on standard error, in one line, that a write to standard output
// failed and why (`error` is its errno); returns the exit status for it.
int report_write_error(int error);
