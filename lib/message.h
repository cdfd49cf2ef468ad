// The font package's message routines, shared by fonthex and stepcalc. Neither adds a
// prefix or a line end: every format carries its own.
#pragma once

// Formats onto standard error, flushes it and returns.
[[gnu::format(printf, 1, 2)]] void print_message(const char* format, ...);

// Formats onto standard error and ends the process with status 1 (after the
// standard-output check that every program makes on its way out).
[[noreturn, gnu::format(printf, 1, 2)]] void print_fatal(const char* format, ...);
