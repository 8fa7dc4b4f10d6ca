#pragma once

// Generated cases for the in-process tests that check a part of the program
// against an oracle: a seed that a failure names, and a budget of time, so
// that CI runs each check for a bounded while on every build.

#include "seed.h"

#include <chrono>
#include <random>
#include <string>

namespace generated {

using seeded::seed;

// At least `least` cases, however long they take: a test whose cases
// depended on the machine's speed would fail on a slow one, under an
// emulator or beside a busy suite.  Beyond that, cases for about a second,
// and at most `most`: tens of thousands on any machine, and still a short
// test on a slow one.
class Budget {
public:
    Budget(long least, long most) : least_(least), most_(most) {}
    bool more()
    {
        ++done_;
        return done_ <= least_ || (done_ <= most_ && std::chrono::steady_clock::now() < deadline_);
    }
    long done() const { return done_ - 1; }

private:
    long least_;
    long most_;
    long done_ = 0;
    std::chrono::steady_clock::time_point deadline_ =
        std::chrono::steady_clock::now() + std::chrono::seconds(1);
};

// A number in [0, n).
inline std::size_t below(std::mt19937& random, std::size_t n)
{
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
}

} // namespace generated
