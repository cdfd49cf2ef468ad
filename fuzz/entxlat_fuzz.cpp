// entxlat, entxlat5 and entxlats driver: the whole input is standard input. The variant is
// the one compiled into the program object (see entxlat/CMakeLists.txt).
#include "driver.h"

int fuzz_one(const char* path, std::string_view /*data*/)
{
    stdin_from(path);
    return run_program_main("entxlat", {});
}
