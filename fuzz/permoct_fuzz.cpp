// permoct driver: the input's first line is MODE, its second (if any) FILE; with one line
// FILE is the input file itself, so the stat call succeeds and the result is printed.
#include "driver.h"

int fuzz_one(const char* path, std::string_view data)
{
    std::vector<std::string> words = split_words(data);
    if (words.empty())
        words.emplace_back();
    if (words.size() == 1)
        words.emplace_back(path);
    return run_program_main("permoct", words);
}
