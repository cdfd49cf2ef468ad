#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <iterator>
#include <sys/stat.h>

#include "program.h"

namespace {

using namespace std::string_literals;

// The 256 single-character lines, written out from their rule: printable codes as
// themselves (a double quote doubled), control codes as "^^" and the character 64 away,
// high codes as "^^" and two lower-case hexadecimal digits.
std::string single_character_lines()
{
    std::string lines;
    for (int k = 0; k < 256; ++k) {
        std::string shown;
        if (k == '"') {
            shown = "\"\"";
        } else if (k >= 32 && k < 127) {
            shown = std::string(1, static_cast<char>(k));
        } else if (k < 128) {
            shown = "^^"s + static_cast<char>(k ^ 64);
        } else {
            std::array<char, 3> hex{};
            std::snprintf(hex.data(), hex.size(), "%02x", static_cast<unsigned>(k));
            shown = "^^"s + hex.data();
        }
        lines += std::to_string(k) + ": \"" + shown + "\"\n";
    }
    return lines;
}

const std::string HEADER = single_character_lines();

// The line that ends a listing.
std::string in_all(int characters)
{
    return "(" + std::to_string(characters) + " characters in all.)\n";
}

// What a pool of no strings lists.
const std::string NO_STRINGS = HEADER + in_all(706);

// The rule HEADER is written from, against lines written out by hand; the rows below check
// that strnum lists HEADER to the byte.
TEST(StrnumSingleCharacters, LinesFromTheTableOfForms)
{
    for (const char* line :
        { "1: \"^^A\"\n", "10: \"^^J\"\n", "31: \"^^_\"\n", "32: \" \"\n", "34: \"\"\"\"\n",
            "65: \"A\"\n", "126: \"~\"\n", "127: \"^^?\"\n", "128: \"^^80\"\n", "255: \"^^ff\"\n" })
        EXPECT_NE(HEADER.find("\n"s + line), std::string::npos) << line;
}

// Runs strnum in a folder of its own, started as `argv0`: "strnum" keeps the system
// library's option diagnostics predictable. The folder holds the row's input as p.pool; a
// pool of no strings as tex.pool, tex.strings, tex. and sub.d/tex.pool; and, under names
// the extension rule must not pick, decoys that would be listed as a string: tex, sub.d/tex
// and other; and pools past 2 and 4 GiB, sparse files whose check sum is followed by junk:
// past2g.pool and past4g.pool.
RunResult strnum(const Row& row, const std::string& argv0 = "strnum")
{
    TempDir dir;
    EXPECT_EQ(mkdir(dir.file("sub.d").c_str(), 0755), 0);
    dir.write("p.pool", row.input);
    for (const char* name : { "tex.pool", "tex.strings", "tex.", "sub.d/tex.pool" })
        dir.write(name, "*1\n");
    for (const char* name : { "tex", "sub.d/tex", "other" })
        dir.write(name, "05decoy\n*1\n");
    dir.sparse("past2g.pool", PAST_2_GIB, "*1\n");
    dir.sparse("past4g.pool", PAST_4_GIB, "*1\n");
    return run_program(
        program_path("strnum"), row.args, { .argv0 = argv0, .cwd = dir.path().string() });
}

using Runs = RowTest;

TEST_P(Runs, ListExactly)
{
    expect_run(strnum(GetParam()), GetParam());
}

// The rows of a table of pool files: strnum is given p.pool, which holds the row's input,
// and lists the 256 single-character strings before the row's output; a row with a message
// fails with status 1.
template <std::size_t N> std::vector<Row> pool_files(const Row (&table)[N])
{
    std::vector<Row> rows(std::begin(table), std::end(table));
    for (Row& row : rows) {
        row.args = { "p.pool" };
        row.out = HEADER + row.out;
        row.status = row.err.empty() ? 0 : 1;
    }
    return rows;
}

const std::string CANT_READ = "! I can't read the POOL file.\n";
const std::string JUNK = "! There's junk after the check sum\n";
const std::string NO_CHECKSUM = "! POOL file contained no check sum\n";
const std::string NOT_TWO_DIGITS = "! POOL line doesn't begin with two digits\n";
const std::string TOO_SHORT = "! That POOL line was too short\n";

const Row POOLS[] = {
    { .name = "Empty", .err = CANT_READ },
    { .name = "ChecksumOnly", .input = "*123456789\n", .out = in_all(706) },
    { .name = "ChecksumWithoutLineFeed", .input = "*123456789", .out = in_all(706) },
    { .name = "Numbered",
        .input = "03one\n03two\n05three\n*1\n",
        .out = "256: \"one\"\n257: \"two\"\n258: \"three\"\n" + in_all(717) },
    { .name = "ZeroLength", .input = "00\n*1\n", .out = "256: \"\"\n" + in_all(706) },
    { .name = "QuotesDoubledCountedOnce",
        .input = "04\"a\"\"\n*1\n",
        .out = "256: \"\"\"a\"\"\"\"\"\n" + in_all(710) },
    { .name = "SurplusIgnored",
        .input = "02abcdef\n01x!!\n*1\n",
        .out = "256: \"ab\"\n257: \"x\"\n" + in_all(709) },
    { .name = "CarriageReturnEndsLine",
        .input = "01a\r01b\r*1\r",
        .out = "256: \"a\"\n257: \"b\"\n" + in_all(708) },
    { .name = "CarriageReturnLineFeed",
        .input = "01a\r\n01b\r\n*1\r\n",
        .out = "256: \"a\"\n257: \"b\"\n" + in_all(708) },
    { .name = "MixedLineEnds",
        .input = "02ab\n02cd\r02ef\r\n*1",
        .out = "256: \"ab\"\n257: \"cd\"\n258: \"ef\"\n" + in_all(712) },
    { .name = "SurplusBeforeCarriageReturn",
        .input = "01abc\r01d\n*1\n",
        .out = "256: \"a\"\n257: \"d\"\n" + in_all(708) },
    { .name = "HighAndControlBytesCopied",
        .input = "05\x80\xff\x01\x7f\t\n*1\n",
        .out = "256: \"\x80\xff\x01\x7f\t\"\n" + in_all(711) },
    { .name = "ZeroBytesCopied",
        .input = "03a\0b\n*1\n"s,
        .out = "256: \"a\0b\"\n"s + in_all(709) },
    { .name = "LoneAsteriskAtEnd", .input = "01a\n*", .out = "256: \"a\"\n" + in_all(707) },
    { .name = "LoneAsteriskLineFeed", .input = "01a\n*\n", .out = "256: \"a\"\n" + in_all(707) },
    { .name = "LoneAsteriskCarriageReturn", .input = "*\r", .out = in_all(706) },
    { .name = "LoneAsteriskCarriageReturnLineFeed", .input = "*\r\n", .out = in_all(706) },
    // The line after a lone asterisk used to be swallowed as the rest of the check sum.
    { .name = "StringAfterLoneAsterisk", .input = "*\n05hello\n", .err = JUNK },
    { .name = "StringAfterLoneAsteriskCarriageReturn", .input = "*\r05hello\r", .err = JUNK },
    { .name = "EmptyLineAfterLoneAsterisk", .input = "*\n\n", .err = JUNK },
    { .name = "JunkAfterChecksum", .input = "01a\n*123\nx", .out = "256: \"a\"\n", .err = JUNK },
    { .name = "EmptyLineAfterChecksum", .input = "*123\n\n", .err = JUNK },
    { .name = "SecondCarriageReturnAfterChecksum", .input = "*123\r\r", .err = JUNK },
    { .name = "NoChecksum", .input = "02ab\n", .out = "256: \"ab\"\n", .err = NO_CHECKSUM },
    { .name = "NoChecksumNoLineFeed", .input = "02ab", .out = "256: \"ab\"\n", .err = NO_CHECKSUM },
    { .name = "LetterFirst", .input = "a1x\n*1\n", .err = NOT_TWO_DIGITS },
    { .name = "LetterSecond", .input = "1ax\n*1\n", .err = NOT_TWO_DIGITS },
    { .name = "OneDigitThenLineEnd",
        .input = "01a\n5\n*1\n",
        .out = "256: \"a\"\n",
        .err = NOT_TWO_DIGITS },
    { .name = "OneDigitThenEndOfFile", .input = "5", .err = NOT_TWO_DIGITS },
    { .name = "EmptyLine", .input = "\n*1\n", .err = NOT_TWO_DIGITS },
    { .name = "AsteriskSecond", .input = "1*\n", .err = NOT_TWO_DIGITS },
    { .name = "ShortAtLineFeed",
        .input = "05abc\n*1\n",
        .out = "256: \"abc\"\n",
        .err = TOO_SHORT },
    { .name = "ShortAtCarriageReturn",
        .input = "05ab\rcde\n*1\n",
        .out = "256: \"ab\"\n",
        .err = TOO_SHORT },
    { .name = "ShortAtEndOfFile",
        .input = "01a\n03xy",
        .out = "256: \"a\"\n257: \"xy\"\n",
        .err = TOO_SHORT },
    { .name = "ShortByNothing", .input = "01\n", .out = "256: \"\"\n", .err = TOO_SHORT },
};
INSTANTIATE_TEST_SUITE_P(Pools, Runs, ::testing::ValuesIn(pool_files(POOLS)), RowName());

// A string of the greatest length, 99 bytes, with one byte fewer and one byte more.
const std::string Q99(99, 'q');
const std::string Q98(98, 'q');

const Row LONGEST_STRING[] = {
    { .name = "OneByteShort",
        .input = "99" + Q98 + "\n*1\n",
        .out = "256: \"" + Q98 + "\"\n",
        .err = TOO_SHORT,
        .status = 1 },
    { .name = "Exact",
        .input = "99" + Q99 + "\n*1\n",
        .out = "256: \"" + Q99 + "\"\n" + in_all(805) },
    { .name = "OneByteMore",
        .input = "99" + Q99 + "q\n*1\n",
        .out = "256: \"" + Q99 + "\"\n" + in_all(805) },
};
INSTANTIATE_TEST_SUITE_P(
    LongestString, Runs, ::testing::ValuesIn(pool_files(LONGEST_STRING)), RowName());

// As the terminal shows it.
const std::string HELP = R"(Usage: strnum [OPTION]... POOLFILE[.pool]
  Display the string number of each string in POOLFILE.

-help       display this help and exit
-version    output version information and exit

Email bug reports to quillset-bugs@quillset.org.
)";

const std::string VERSION = R"(STRnum 3.0 (Quillset 2021/Linux x86-64)
trovel version 6.3.3
This program comes with NO WARRANTY, to the extent permitted by law.
You may share and change STRnum under the terms of the MIT licence,
copyright the Quillset developers. For more about these matters,
see the file named COPYING that comes with the sources of the
Quillset tools, STRnum among them.
Primary author of STRnum: the Quillset developers.
)";

const std::string TRY_HELP = "Try `strnum --help' for more information.\n";
std::string unrecognized(const std::string& option)
{
    return "strnum: unrecognized option '" + option + "'\n" + TRY_HELP;
}

// A command line that stops at the option `option`, which strnum doesn't know.
Row unknown_option(std::string name, std::vector<std::string> args, const std::string& option)
{
    return {
        .name = std::move(name), .args = std::move(args), .err = unrecognized(option), .status = 1
    };
}

const std::string NEED_ONE_FILE = "strnum: Need exactly one file argument.\n" + TRY_HELP;

// No file named on these command lines exists: whatever they print comes before the file
// would be opened.
const Row OPTIONS[] = {
    { .name = "HelpTwoDashes", .args = { "--help" }, .out = HELP },
    { .name = "HelpOneDash", .args = { "-help" }, .out = HELP },
    { .name = "HelpShortest", .args = { "-h" }, .out = HELP },
    { .name = "HelpPrefixTwoDashes", .args = { "--hel" }, .out = HELP },
    { .name = "HelpAfterFile", .args = { "missing", "-help" }, .out = HELP },
    { .name = "HelpWithTwoFiles", .args = { "a", "b", "--help" }, .out = HELP },
    { .name = "VersionTwoDashes", .args = { "--version" }, .out = VERSION },
    { .name = "VersionOneDash", .args = { "-version" }, .out = VERSION },
    { .name = "VersionShortest", .args = { "-v" }, .out = VERSION },
    { .name = "VersionAfterFile", .args = { "missing", "--vers" }, .out = VERSION },
    { .name = "HelpBeforeVersionWins", .args = { "-h", "-v" }, .out = HELP },
    { .name = "VersionBeforeHelpWins", .args = { "-v", "-h" }, .out = VERSION },
    unknown_option("UnknownOneDash", { "-x", "missing" }, "-x"),
    unknown_option("UnknownTwoDashes", { "--helpme", "missing" }, "--helpme"),
    unknown_option("LongerThanOption", { "-versions" }, "-versions"),
    { .name = "ArgumentNotAllowed",
        .args = { "--help=yes" },
        .err = "strnum: option '--help' doesn't allow an argument\n" + TRY_HELP,
        .status = 1 },
    unknown_option("UnknownBeforeHelp", { "-q", "--help" }, "-q"),
    { .name = "NoArguments", .err = NEED_ONE_FILE, .status = 1 },
    { .name = "TwoFiles", .args = { "a.pool", "b.pool" }, .err = NEED_ONE_FILE, .status = 1 },
    { .name = "OnlyEndOfOptions", .args = { "--" }, .err = NEED_ONE_FILE, .status = 1 },
    { .name = "HelpAfterEndOfOptionsIsAFile",
        .args = { "--", "-h" },
        .err = "strnum: -h.pool: No such file or directory\n",
        .status = 1 },
};
INSTANTIATE_TEST_SUITE_P(Options, Runs, ::testing::ValuesIn(OPTIONS), RowName());

// The pool is found only under the name the extension rule gives: under the other name
// stands a decoy, or nothing.
const Row FILE_NAMES[] = {
    { .name = "NoExtensionGetsPool", .args = { "tex" }, .out = NO_STRINGS },
    { .name = "PoolExtensionKept", .args = { "tex.pool" }, .out = NO_STRINGS },
    { .name = "OtherExtensionKept", .args = { "tex.strings" }, .out = NO_STRINGS },
    { .name = "TrailingDotKept", .args = { "tex." }, .out = NO_STRINGS },
    { .name = "DotInDirectoryOnly", .args = { "sub.d/tex" }, .out = NO_STRINGS },
    { .name = "MissingFileReportedWithExtendedName",
        .args = { "other" },
        .err = "strnum: other.pool: No such file or directory\n",
        .status = 1 },
    { .name = "PoolPast2GiB", .args = { "past2g" }, .out = HEADER, .err = JUNK, .status = 1 },
    { .name = "PoolPast4GiB", .args = { "past4g" }, .out = HEADER, .err = JUNK, .status = 1 },
    { .name = "DirectoryCannotBeRead",
        .args = { "sub.d" },
        .out = HEADER,
        .err = "! Read error on the POOL file: Is a directory\n",
        .status = 1 },
};
INSTANTIATE_TEST_SUITE_P(Files, Runs, ::testing::ValuesIn(FILE_NAMES), RowName());

// The system library's option diagnostics name the program as started; strnum's own
// messages, and the hint to try --help, name it "strnum".
using StartedByPath = RowTest;

TEST_P(StartedByPath, TryHelpNamesFixedProgramName)
{
    expect_run(strnum(GetParam(), "/usr/local/bin/strnum-3"), GetParam());
}

const Row BY_PATH[] = {
    { .name = "UnknownOption",
        .args = { "-z" },
        .err = "/usr/local/bin/strnum-3: unrecognized option '-z'\n" + TRY_HELP,
        .status = 1 },
    { .name = "TwoFiles", .args = { "a", "b" }, .err = NEED_ONE_FILE, .status = 1 },
};
INSTANTIATE_TEST_SUITE_P(Strnum, StartedByPath, ::testing::ValuesIn(BY_PATH), RowName());

} // namespace
