// fonthex driver: the input file is the PFB font; the PFA goes to a file in the working
// directory, and -v puts the segment lines on standard output too.
#include "driver.h"

int fuzz_one(const char* path, std::string_view /*data*/)
{
    return run_program_main("fonthex", { "-v", path, "fuzz-out.pfa" });
}
