// Block sizes shared by the converters and their tests.
#pragma once

#include <cstddef>

// Standard input is read in blocks of this many bytes.
inline constexpr std::size_t IN_SIZE = std::size_t{ 128 } * 1024;
