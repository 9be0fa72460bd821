#pragma once

#include <cstdint>

// The pseudo-random sequence of the C runtime the program was first written for
// (srand/rand): a linear congruential generator whose values some outputs depend on.
class CRuntimeRand {
public:
    explicit CRuntimeRand(std::uint32_t seed = 1) : m_state(seed) {}

    // The next value, 0 to 0x7FFF.
    int next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

private:
    std::uint32_t m_state;
};
