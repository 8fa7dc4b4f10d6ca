#pragma once

// The seed of a test's random choices: TRIANGLE_TEST_SEED, to run a
// failure again, or a new one each time, so that every run tries choices
// of its own.  A test that uses it names it in its failures, as
// `TRIANGLE_TEST_SEED=N`.

#include <cstdlib>
#include <random>
#include <string>

namespace seeded {

inline unsigned seed()
{
    if (const char* given = std::getenv("TRIANGLE_TEST_SEED"))
        return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    return std::random_device()();
}

// How a failure names the seed, to run it again.
inline std::string again(unsigned seed)
{
    return "TRIANGLE_TEST_SEED=" + std::to_string(seed) + " runs these choices again";
}

} // namespace seeded
