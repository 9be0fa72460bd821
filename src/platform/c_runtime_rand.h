#pragma once

#include <cstdint>

// The pseudo-random sequence of the C runtime the program was first written for
// (srand/rand). Encrypted program files and the web requests' tags depend on its exact
// values, so it is reproduced here rather than taken from the local C library: a linear
// congruential generator on a 32-bit state that returns bits 16 to 30 of each new state.
class CRuntimeRand {
public:
    // Seeding (srand); without it the runtime starts as if seeded with 1.
    explicit CRuntimeRand(std::uint32_t seed = 1) : m_state(seed) {}

    // The next value (rand), 0 to 0x7FFF.
    int next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

private:
    std::uint32_t m_state;
};
