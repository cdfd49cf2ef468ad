// xlatdump driver: the input is the table file itself, named as the program's one argument.
#include "driver.h"

int fuzz_one(const char* path, std::string_view /*data*/)
{
    return run_program_main("xlatdump", { path });
}
