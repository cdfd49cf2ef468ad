// strnum: list a string-pool file with string numbers.
//
// Usage: strnum [OPTION]... POOLFILE[.pool]
//        options: -help, -version (one or two dashes, any unambiguous prefix, before or
//        after the file argument; the first one given wins)
//
// A string-pool file holds one string a line, each preceded by its length as two decimal
// digits, and ends with a check-sum line that begins with "*". The listing gives the 256
// single-character strings (numbers 0 to 255, unprintable ones in caret form), then every
// string of the file numbered from 256 on, then the number of characters in all. A file
// name without an extension gets ".pool".
//
// Exit status: 0 after the listing, the help or the version banner; 1 for a bad command
// line, a file that can't be opened, or a fault in the pool file (the listing written so
// far stays, the message goes to standard error).
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>

#include "bugreport.h"
#include "io.h"
#include "printversion.h"
#include "trovel.h"

namespace {

// Internal code of a byte that no external character maps to.
constexpr unsigned char INVALID_CODE = 127;

// What reading past the end of the pool file yields: a byte that is neither a digit nor
// "*", so every test made on it fails the way it should.
constexpr int END_OF_FILE_BYTE = 255;

constexpr std::array<char, 16> HEX_DIGITS
    = { '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f' };

constexpr const char* BANNER = "This is STRnum, Version 3.0";
constexpr const char* AUTHOR = "the Quillset developers";

// The help text, one entry a line, closed by a null end marker.
constexpr std::array<const char*, 6> help_lines = {
    "Usage: strnum [OPTION]... POOLFILE[.pool]",
    "  Display the string number of each string in POOLFILE.",
    "",
    "-help       display this help and exit",
    "-version    output version information and exit",
    nullptr,
};

// The long options; there are no short ones.
constexpr std::array<option, 3> LONG_OPTIONS = { {
    { "help", no_argument, nullptr, 0 },
    { "version", no_argument, nullptr, 0 },
    { nullptr, 0, nullptr, 0 },
} };

// The command line, saved by main for parse_command_line.
int saved_argc = 0;
char** saved_argv = nullptr;

// The external character written for each internal code.
std::array<unsigned char, 256> to_external{};
// The internal code of each byte read from the pool file.
std::array<unsigned char, 256> to_internal{};

// Characters listed so far: every character of the single-character strings as written
// (caret forms included) and the declared length of every pool string. Wider than any
// pool file could ever make it, so the count can't wrap.
long long char_count = 0;
// Number of the next pool string; as wide, for the same reason.
long long string_number = 256;
static_assert(sizeof(long long) >= 8, "counts must not wrap on a pool of any size");
// Whether the check-sum line has been read.
bool checksum_seen = false;

// The argument after extension, and its stream; both live until the process ends (kept
// as a symbol so that a leak check still sees the name as reachable).
[[gnu::used]] const char* pool_file_name = nullptr;
FILE* pool_file = nullptr;

[[noreturn]] void print_try_help_and_exit(const char* name)
{
    exit_program(1, [&] { std::fprintf(stderr, "Try `%s --help' for more information.\n", name); });
}

[[noreturn]] void print_help_and_exit(const char* const* lines, const char* address)
{
    for (; *lines != nullptr; ++lines)
        standard_output.print("%s\n", *lines);
    standard_output.print(
        "\nEmail bug reports to %s.\n", address != nullptr ? address : BUG_REPORT_ADDRESS);
    exit_program(0);
}

// Returns only when pool_file is open.
void parse_command_line()
{
    for (;;) {
        int option_index = 0;
        const int result
            = getopt_long_only(saved_argc, saved_argv, "", LONG_OPTIONS.data(), &option_index);
        if (result == -1)
            break;
        // "?" is an unknown or ambiguous option, already reported by getopt_long_only.
        if (result != 0)
            print_try_help_and_exit("strnum");
        const auto index = static_cast<std::size_t>(option_index);
        if (std::strcmp(LONG_OPTIONS.at(index).name, "help") == 0)
            print_help_and_exit(help_lines.data(), nullptr);
        if (std::strcmp(LONG_OPTIONS.at(index).name, "version") == 0)
            printversionandexit(BANNER, nullptr, AUTHOR, nullptr);
    }
    if (optind + 1 != saved_argc) {
        std::fprintf(stderr, "%s%s\n", "strnum", ": Need exactly one file argument.");
        print_try_help_and_exit("strnum");
    }
    pool_file_name = extend_filename(saved_argv[optind], "pool");
    pool_file = xfopen(pool_file_name, "rb");
}

void init_char_tables()
{
    for (std::size_t k = 0; k < to_external.size(); ++k)
        to_external[k] = static_cast<unsigned char>(k);
    to_internal.fill(INVALID_CODE);
    for (std::size_t i = 128; i < 256; ++i)
        to_internal[to_external[i]] = static_cast<unsigned char>(i);
    for (std::size_t i = 0; i < 127; ++i)
        to_internal[to_external[i]] = static_cast<unsigned char>(i);
    char_count = 0;
}

void put_external(unsigned char code)
{
    standard_output.put_char(to_external[code]);
}

// Ends the listing with `message`; the listing written so far goes out before it.
[[noreturn]] void fail(const char* message)
{
    exit_program(1, [&] { std::fprintf(stderr, "%s\n", message); });
}

// A read of the pool file failed, which must not pass for its end.
[[noreturn]] void read_failed(int error)
{
    exit_program(1,
        [&] { std::fprintf(stderr, "! Read error on the POOL file: %s\n", std::strerror(error)); });
}

// The next byte of the pool file, EOF at its end; a read error ends the listing.
int read_byte(FILE* stream)
{
    const int c = getc_unlocked(stream);
    if (c == EOF && ferror_unlocked(stream) != 0)
        read_failed(errno);
    return c;
}

bool input_exhausted(FILE* stream)
{
    if (stream == nullptr || std::feof(stream))
        return true;
    const int c = read_byte(stream);
    if (c == EOF)
        return true;
    std::ungetc(c, stream);
    return false;
}

// Whether `c`, the byte just read from the pool file, ends its line: end of file, a line
// feed or a carriage return. The listing reads each string byte once and tests it here
// rather than peeking ahead, which would cost a push-back for every byte of the file.
bool line_ended(int c)
{
    return c == EOF || c == '\n' || c == '\r';
}

// Reads up to and including the line end: a line feed, a carriage return, or both together.
void skip_to_next_line(FILE* stream)
{
    int c = 0;
    while ((c = read_byte(stream)) != EOF && c != '\n') {
        if (c == '\r') {
            c = read_byte(stream);
            if (c != EOF && c != '\n')
                std::ungetc(c, stream);
            return;
        }
    }
}

unsigned char read_pool_byte()
{
    const int c = read_byte(pool_file);
    return static_cast<unsigned char>(c == EOF ? END_OF_FILE_BYTE : c);
}

void list_single_characters()
{
    for (long k = 0; k < 256; ++k) {
        standard_output.print("%ld%s", k, ": \"");
        long visible = k;
        if (k < 32 || k > 126) {
            standard_output.print("%c%c", to_external['^'], to_external['^']);
            if (k < 64) {
                visible = k + 64;
            } else if (k < 128) {
                visible = k - 64;
            } else {
                put_external(
                    static_cast<unsigned char>(HEX_DIGITS.at(static_cast<std::size_t>(k / 16))));
                visible
                    = static_cast<unsigned char>(HEX_DIGITS.at(static_cast<std::size_t>(k % 16)));
                ++char_count;
            }
            char_count += 2;
        }
        const unsigned char shown = to_external[static_cast<std::size_t>(visible)];
        if (visible == '"')
            standard_output.print("%c%c", shown, shown);
        else
            standard_output.put_char(shown);
        ++char_count;
        standard_output.put("\"\n", 2);
    }
}

bool is_digit_code(unsigned char code)
{
    return code >= '0' && code <= '9';
}

// Writes one pool string of `length` bytes between its quotes. A line end met before the
// last byte is given back, so the stream stands where the failure was found.
void list_pool_string(long length)
{
    for (long i = 0; i < length; ++i) {
        const int c = read_byte(pool_file);
        if (line_ended(c)) {
            if (c != EOF)
                std::ungetc(c, pool_file);
            standard_output.put("\"\n", 2);
            fail("! That POOL line was too short");
        }
        const unsigned char code = to_internal[static_cast<unsigned char>(c)];
        put_external(code);
        if (code == '"')
            put_external('"');
    }
    standard_output.put("\"\n", 2);
}

[[noreturn]] void list_strings()
{
    list_single_characters();
    string_number = 256;
    checksum_seen = false;
    if (input_exhausted(pool_file))
        fail("! I can't read the POOL file.");
    for (;;) {
        if (input_exhausted(pool_file))
            fail("! POOL file contained no check sum");
        const unsigned char m = read_pool_byte();
        const unsigned char n = read_pool_byte();
        if (m == '*') {
            checksum_seen = true;
            // A lone "*" has its line end read as the second byte; give it back so that
            // the line after it is still checked as junk, not skipped unseen.
            if (n == '\n' || n == '\r')
                std::ungetc(n, pool_file);
        } else {
            const unsigned char high = to_internal[m];
            const unsigned char low = to_internal[n];
            if (!is_digit_code(high) || !is_digit_code(low))
                fail("! POOL line doesn't begin with two digits");
            const long length = 10L * (high - '0') + (low - '0');
            standard_output.print("%lld%s", string_number, ": \"");
            char_count += length;
            list_pool_string(length);
            ++string_number;
        }
        skip_to_next_line(pool_file);
        if (checksum_seen)
            break;
    }
    if (!input_exhausted(pool_file))
        fail("! There's junk after the check sum");
    standard_output.print("%c%lld%s\n", '(', char_count, " characters in all.)");
    exit_program(0);
}

} // namespace

int main(int argc, char** argv)
{
    guard_standard_descriptors();
    set_output_check_name("strnum");
    saved_argc = argc;
    saved_argv = argv;
    trv_set_program_name(argv[0], "strnum");
    parse_command_line();
    init_char_tables();
    list_strings();
}
