// The font package's message routines, shared by fonthex and stepcalc. Neither adds a
// prefix or a line end: every format carries its own.
#pragma once

// Formats onto standard error, flushes it and returns.
[[gnu::format(printf, 1, 2)]] void print_message(const char* format, ...);

// Closes and checks standard output as every program does on its way out, then formats
// onto standard error and ends the process with status 1.
[[noreturn, gnu::format(printf, 1, 2)]] void print_fatal(const char* format, ...);
