// A fuzz driver runs one program of the suite, in-process, on one input file. The
// program's source is compiled into the driver with its main renamed to program_main;
// the program ends through exit as it always does, and the fuzzer (or the replay test)
// starts a fresh process for every input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The program's own main, renamed.
int program_main(int argc, char** argv);

// Defined by each driver: runs the program on the input `data`, read from `path`.
int fuzz_one(const char* path, std::string_view data);

// Runs program_main with argv[0] = `name` and then `args`.
int run_program_main(const char* name, const std::vector<std::string>& args);

// Splits `data` into words at line feeds (a last word without one counts too); each word
// ends at its first zero byte, since a command-line word can't hold one.
std::vector<std::string> split_words(std::string_view data);

// Points standard input at the file `path`.
void stdin_from(const char* path);

// Writes `data` to `path`; returns false when it can't.
bool write_whole_file(const char* path, std::string_view data);
