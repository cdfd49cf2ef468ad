// rasterext driver: the input's first line holds the option words, separated by blanks;
// the rest of the input is the image, written to the file "image" in the working directory
// and named after the options. When the first word is "<" the program reads the image from
// standard input instead, with the words after it as its options.
#include "driver.h"

#include <string>

// Rows too large for the sanitizer's allocator are what the program reports as "not enough
// memory"; without this limit a claimed width of four billion pixels would end the run.
// The sanitizer's runtime looks the hook up under this reserved name.
extern "C" const char* __asan_default_options() // NOLINT(bugprone-reserved-identifier)
{
    return "allocator_may_return_null=1:max_allocation_size_mb=256";
}

int fuzz_one(const char* /*path*/, std::string_view data)
{
    const std::size_t end = data.find('\n');
    const std::string_view options = data.substr(0, end);
    const std::string_view image
        = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < options.size()) {
        const std::size_t blank = std::min(options.find(' ', at), options.size());
        if (blank > at)
            words.emplace_back(options.substr(at, blank - at));
        at = blank + 1;
    }
    for (std::string& word : words)
        word.resize(word.find('\0') == std::string::npos ? word.size() : word.find('\0'));
    if (!write_whole_file("image", image))
        return 2;
    if (!words.empty() && words[0] == "<") {
        stdin_from("image");
        words.erase(words.begin());
    } else {
        words.emplace_back("image");
    }
    return run_program_main("rasterext", words);
}
