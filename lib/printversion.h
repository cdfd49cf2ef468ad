// The version banner of the string-pool lister (and of any program that takes the same
// banner form: "This is NAME, Version N").
#pragma once

// The suite's version suffix, printed after the program's version number.
inline constexpr const char* version_suffix = " (Quillset 2021/Linux x86-64)";

// Prints the banner, the file-search library's version, the copyright line (when
// `holder` is given), the licence notice and the author line on standard output, writes
// `extra` unchanged when given, and exits with status 0. `holder`, `author` and `extra`
// may be null, but not both `holder` and `author`.
[[noreturn]] void printversionandexit(
    const char* banner, const char* holder, const char* author, const char* extra);
