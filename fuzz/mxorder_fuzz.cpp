// mxorder driver: the input is the mini-index stream, read on standard input.
#include "driver.h"

int fuzz_one(const char* path, std::string_view /*data*/)
{
    stdin_from(path);
    return run_program_main("mxorder", {});
}
