// idxmerge driver: the input is a listing and its index file, split at the first line that
// is exactly "=====" (without one, the whole input is the index and the listing is empty).
// They are written as l.lst and l.idx into the working directory, and idxmerge merges
// l.lst.
#include "driver.h"

int fuzz_one(const char* /*path*/, std::string_view data)
{
    constexpr std::string_view LINE_AND_SEPARATOR = "\n=====\n";
    constexpr std::string_view SEPARATOR = LINE_AND_SEPARATOR.substr(1);
    // An empty view into the input, never a null one: the file writer passes it on.
    std::string_view listing = data.substr(0, 0);
    std::string_view index = data;
    const std::size_t at = data.starts_with(SEPARATOR) ? 0 : data.find(LINE_AND_SEPARATOR);
    if (at != std::string_view::npos) {
        const std::size_t start = at == 0 ? 0 : at + 1;
        listing = data.substr(0, start);
        index = data.substr(start + SEPARATOR.size());
    }
    if (!write_whole_file("l.lst", listing) || !write_whole_file("l.idx", index))
        return 2;
    return run_program_main("idxmerge", { "l.lst" });
}
