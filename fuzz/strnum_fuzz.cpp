// strnum driver: the input is the pool file. A path whose last component has an extension
// is passed as it is; any other is copied to "input.pool" in the working directory first,
// since strnum would look for the path with ".pool" appended.
#include <cstring>

#include "driver.h"

int fuzz_one(const char* path, std::string_view data)
{
    const char* slash = std::strrchr(path, '/');
    const char* last_component = slash != nullptr ? slash + 1 : path;
    if (std::strchr(last_component, '.') != nullptr)
        return run_program_main("strnum", { path });
    if (!write_whole_file("input.pool", data))
        return 2;
    return run_program_main("strnum", { "input.pool" });
}
