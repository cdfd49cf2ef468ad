// Block sizes shared by the program and its tests.
#pragma once

#include <cstddef>

// Rows are compared with a run of white pixels in blocks of this size; a whole number of
// P6 pixels of either sample size, so every block starts at a pixel boundary.
inline constexpr std::size_t WHITE_BLOCK_SIZE = 4092;
static_assert(WHITE_BLOCK_SIZE % 6 == 0 && WHITE_BLOCK_SIZE % 3 == 0);

// The raster is read in blocks of as many whole rows as fit in this size, or of one row when
// a row is larger. Read a row at a time, a narrow image cost a system call for every few
// kilobytes (the stream's buffer); the block is as large as cat's reads, small enough to
// stay in the cache while it is scanned, and the same however tall the image.
inline constexpr std::size_t READ_BLOCK_SIZE = std::size_t{ 128 } * 1024;
