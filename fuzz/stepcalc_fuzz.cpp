// stepcalc driver: each line of the input is one command-line word (option groups and
// values alike), so the fuzzer explores the option rules and the conversions together.
#include "driver.h"

int fuzz_one(const char* /*path*/, std::string_view data)
{
    return run_program_main("stepcalc", split_words(data));
}
