#pragma once

// The program's exit statuses, as its manual page gives them.
namespace exit_status {

inline constexpr int done = 0;
inline constexpr int failed = 1; // a write, the read or the pause failed
inline constexpr int usage = 2;  // an argument was not understood

} // namespace exit_status
