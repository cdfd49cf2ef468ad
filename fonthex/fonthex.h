// The read chunk, shared by the program and its tests.
#pragma once

#include <cstddef>

// A full hexadecimal line holds the digits of this many bytes.
inline constexpr std::size_t BYTES_PER_LINE = 30;

// Data is read in chunks of whole lines, so a line is split only at a segment's end.
inline constexpr std::size_t LINES_PER_CHUNK = 2048;
inline constexpr std::size_t CHUNK_BYTES = BYTES_PER_LINE * LINES_PER_CHUNK;
