// The output block, shared by the program and its tests.
#pragma once

#include <cstddef>

// The dump is large, so lines are formatted in a block of this many bytes and written whole.
inline constexpr std::size_t OUT_SIZE = 1 << 16;
