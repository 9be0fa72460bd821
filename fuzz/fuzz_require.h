#pragma once

#include <cstdlib>

// A property every input must keep; a broken one ends the run so that libFuzzer keeps the input.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}
