// permoct: print, in octal, the permission bits of FILE as the symbolic MODE would change
// them, without changing the file.
//
// Usage: permoct MODE FILE | permoct --help | permoct --version
//
// MODE is one or more clauses separated by ",": who letters (u, g, o, a), one operator
// ("+", "-" or "="), permission letters (r, w, x, s, t). All "+" bits are set and then all
// "-" bits cleared, whatever the clauses' order; "=" changes nothing, so "=" alone prints
// the bits as they are. The umask is never consulted.
//
// Exit status: 0 on success, 1 on a wrong argument count, an invalid MODE, or a FILE that
// can't be examined. Messages name the program as it was started (argv[0] unshortened).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

#include "bugreport.h"
#include "io.h"
#include "licence.h"
#include "trovelversion.h"

namespace {

constexpr unsigned ALL_BITS = 07777;

// Bits that a who letter lets its clause touch.
constexpr unsigned who_bits(char letter)
{
    switch (letter) {
    case 'u': return 04700;
    case 'g': return 02070;
    case 'o': return 01007;
    case 'a': return ALL_BITS;
    default: return 0;
    }
}

// Bits that a permission letter names, before the who mask is applied.
constexpr unsigned perm_bits(char letter)
{
    switch (letter) {
    case 'r': return 0444;
    case 'w': return 0222;
    case 'x': return 0111;
    case 's': return 06000;
    case 't': return 01000;
    default: return 0;
    }
}

// Program name as started, for every message.
const char* program_name = "permoct";

[[noreturn]] void usage_complaint()
{
    exit_program(1, [] {
        std::fprintf(stderr,
            "%s: Need exactly two arguments.\nTry `%s --help' for more information.\n",
            program_name, program_name);
    });
}

[[noreturn]] void print_help()
{
    standard_output.print(
        "Usage: %s MODE FILE\n"
        "  Print octal permissions of FILE as modified by MODE on standard output.\n"
        "  MODE is a subset of the symbolic permissions accepted by chmod.\n"
        "  Use MODE = to obtain the unchanged permissions.\n"
        "\n"
        "--help      display this help and exit\n"
        "--version   output version information and exit\n"
        "\n",
        program_name);
    standard_output.print("Email bug reports to %s.\n", BUG_REPORT_ADDRESS);
    exit_program(0);
}

[[noreturn]] void print_version()
{
    standard_output.print("%s (%s)\n", program_name, TROVEL_VERSION);
    standard_output.print(LICENCE_NOTICE, program_name, program_name);
    exit_program(0);
}

struct Masks {
    unsigned set = 0;
    unsigned clear = 0;
};

// Parses the whole MODE; an invalid one ends the program with its message.
Masks parse_mode(std::string_view mode)
{
    Masks masks;
    std::size_t at = 0;
    auto current = [&] { return at < mode.size() ? mode[at] : '\0'; };
    for (;;) {
        unsigned who_mask = 0;
        while (who_bits(current()) != 0) {
            who_mask |= who_bits(current());
            ++at;
        }
        if (who_mask == 0)
            who_mask = ALL_BITS;

        const char op = current();
        if (op != '+' && op != '-' && op != '=') {
            exit_program(1, [] { std::fprintf(stderr, "%s: Invalid mode\n", program_name); });
        }
        ++at;

        unsigned perms = 0;
        while (perm_bits(current()) != 0) {
            perms |= who_mask & perm_bits(current());
            ++at;
        }
        if (op == '+')
            masks.set |= perms;
        else if (op == '-')
            masks.clear |= perms;

        if (at == mode.size())
            return masks;
        if (current() != ',') {
            exit_program(1, [] { std::fprintf(stderr, "%s: Invalid mode.\n", program_name); });
        }
        ++at;
    }
}

} // namespace

int main(int argc, char** argv)
{
    guard_standard_descriptors();
    program_name = argv[0] != nullptr ? argv[0] : "permoct";
    set_output_check_name(program_name);

    if (argc < 2)
        usage_complaint();
    if (std::strcmp(argv[1], "--help") == 0)
        print_help();
    if (std::strcmp(argv[1], "--version") == 0)
        print_version();
    if (argc != 3)
        usage_complaint();

    const Masks masks = parse_mode(argv[1]);

    struct stat info { };
    if (stat(argv[2], &info) != 0) {
        // Closing standard output may change errno.
        const int error = errno;
        exit_program(1, [&] {
            std::fprintf(stderr, "%s: ", program_name);
            errno = error;
            std::perror(argv[2]);
        });
    }
    const unsigned bits = (static_cast<unsigned>(info.st_mode) & ALL_BITS);
    standard_output.print("%o\n", (bits | masks.set) & ~masks.clear);
    exit_program(0);
}
