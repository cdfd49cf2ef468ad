/*
 * Supplies the entry point shared by every fuzz driver, and the helpers the drivers use. main
 * reads the one input file whole and passes its path and bytes to the driver's fuzz_one. fuzz_one
 * stages files or standard input, then calls run_program_main to build an argument vector and
 * enter the program. A file that can't be opened ends the process with status 2.
 */
#include "driver.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string read_whole_file(const char* path)
{
    std::string data;
    FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        std::perror(path);
        std::exit(2);
    }
    char buffer[65536];
    std::size_t n = 0;
    // The loop stops only when fread returns 0, which happens at end of file or on an error.
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        data.append(buffer, n);
    std::fclose(stream);
    return data;
}

} // namespace

int run_program_main(const char* name, const std::vector<std::string>& args)
{
    // The words live until the process ends, as a real command line does.
    static std::vector<std::string> words;
    static std::vector<char*> argv;
    // assign resets the words on every call; argv is rebuilt afterwards because it points into
    // these strings' buffers.
    words.assign(1, name);
    words.insert(words.end(), args.begin(), args.end());
    argv.clear();
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return program_main(static_cast<int>(words.size()), argv.data());
}

std::vector<std::string> split_words(std::string_view data)
{
    std::vector<std::string> words;
    while (!data.empty()) {
        const std::size_t end = data.find('\n');
        std::string_view word = data.substr(0, end);
        // For "ab\0c\nxy" the words are "ab" and "xy"; a final line feed adds no empty word,
        // because the loop ends once data is empty.
        word = word.substr(0, word.find('\0'));
        words.emplace_back(word);
        if (end == std::string_view::npos)
            break;
        data.remove_prefix(end + 1);
    }
    return words;
}

void stdin_from(const char* path)
{
    if (std::freopen(path, "rb", stdin) == nullptr) {
        std::perror(path);
        std::exit(2);
    }
}

bool write_whole_file(const char* path, std::string_view data)
{
    FILE* stream = std::fopen(path, "wb");
    if (stream == nullptr)
        return false;
    // An empty view may hold a null pointer, which fwrite must not be given.
    const bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), stream) == data.size();
    // fclose is checked too, since buffered bytes may fail only when they are flushed.
    return std::fclose(stream) == 0 && ok;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s INPUT-FILE\n", argv[0]);
        return 2;
    }
    const std::string data = read_whole_file(argv[1]);
    return fuzz_one(argv[1], data);
}
