#pragma once

// The seed of a test's random choices: the same at every run, so that a run
// that fails is the program's doing, and fails again, never the luck of a
// draw.  TRIANGLE_TEST_SEED=N draws from another, the one a failure names
// to run its choices again; TRIANGLE_TEST_SEED=fresh, from a new one each
// run, to look further.  A test that uses it names it in its failures, as
// `TRIANGLE_TEST_SEED=N`.

#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

namespace seeded {

// The seed when none is asked for, as the fuzz targets start from.
constexpr unsigned usual = 1;

inline unsigned seed()
{
    const char* given = std::getenv("TRIANGLE_TEST_SEED");
    if (given == nullptr || *given == '\0')
        return usual;
    if (std::strcmp(given, "fresh") == 0)
        return std::random_device()();
    char* end = nullptr;
    const unsigned long n = std::strtoul(given, &end, 10);
    if (*end != '\0' || *given < '0' || *given > '9')
        throw std::invalid_argument(std::string("TRIANGLE_TEST_SEED is a number, or fresh: ") +
                                    given);
    return static_cast<unsigned>(n);
}

// How a failure names the seed, to run it again.
inline std::string again(unsigned seed)
{
    return "TRIANGLE_TEST_SEED=" + std::to_string(seed) + " runs these choices again";
}

} // namespace seeded
