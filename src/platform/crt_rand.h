#pragma once

#include <cstdint>

// The C runtime's pseudo-random generator of the platform the encrypted program files
// were first written on. Their scrambling depends on its exact sequence, so it is
// reproduced here rather than taken from the local C library: a linear congruential
// generator on a 32-bit state that returns bits 16 to 30 of each new state.
class CrtRand {
public:
    // Seeding (srand): the state is the seed itself.
    explicit CrtRand(std::uint32_t seed) : m_state(seed) {}

    // The next value (rand), 0 to 0x7FFF.
    int next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

private:
    std::uint32_t m_state;
};
