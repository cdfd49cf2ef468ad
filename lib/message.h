// The font package's message routines, shared by fonthex and stepcalc. Neither adds a
// prefix or a line end: every format carries its own.
#pragma once

// Formats onto standard error, flushes it and returns.
[[gnu::format(printf, 1, 2)]] void print_message(const char* format, ...);

// Ends the program as every program does, its output first, with the formatted message on
// standard error and status 1.
[[noreturn, gnu::format(printf, 1, 2)]] void print_fatal(const char* format, ...);
