#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/stat.h>

#include "program.h"

namespace {

using namespace std::string_literals;

// Runs strnum started as "strnum", so the system library's option diagnostics are
// predictable.
RunResult strnum(const std::vector<std::string>& args, const RunOptions& base = {})
{
    RunOptions options = base;
    if (!options.argv0)
        options.argv0 = "strnum";
    return run_program(program_path("strnum"), args, options);
}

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

const std::string header = single_character_lines();

TEST(StrnumSingleCharacters, LinesFromTheTableOfForms)
{
    TempDir dir;
    const RunResult r = strnum({ dir.write("only.pool", "*123456789\n") });
    for (const char* line :
        { "1: \"^^A\"\n", "10: \"^^J\"\n", "31: \"^^_\"\n", "32: \" \"\n", "34: \"\"\"\"\n",
            "65: \"A\"\n", "126: \"~\"\n", "127: \"^^?\"\n", "128: \"^^80\"\n", "255: \"^^ff\"\n" })
        EXPECT_NE(r.out.find("\n"s + line), std::string::npos) << line;
    EXPECT_EQ(r.out, header + "(706 characters in all.)\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

struct PoolCase {
    const char* name;
    std::string pool;
    std::string out; // what follows the 256 single-character lines
    std::string err;
    int status;
};

class Pools : public ::testing::TestWithParam<PoolCase> { };

TEST_P(Pools, ListStringsAndCount)
{
    const PoolCase& c = GetParam();
    TempDir dir;
    const RunResult r = strnum({ dir.write("p.pool", c.pool) });
    EXPECT_EQ(r.out, header + c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Strnum, Pools,
    ::testing::Values(PoolCase{ "Empty", "", "", "! I can't read the POOL file.\n", 1 },
        PoolCase{ "ChecksumOnly", "*123456789\n", "(706 characters in all.)\n", "", 0 },
        PoolCase{ "ChecksumWithoutLineFeed", "*123456789", "(706 characters in all.)\n", "", 0 },
        PoolCase{ "Numbered", "03one\n03two\n05three\n*1\n",
            "256: \"one\"\n257: \"two\"\n258: \"three\"\n(717 characters in all.)\n", "", 0 },
        PoolCase{ "ZeroLength", "00\n*1\n", "256: \"\"\n(706 characters in all.)\n", "", 0 },
        PoolCase{ "QuotesDoubledCountedOnce", "04\"a\"\"\n*1\n",
            "256: \"\"\"a\"\"\"\"\"\n(710 characters in all.)\n", "", 0 },
        PoolCase{ "SurplusIgnored", "02abcdef\n01x!!\n*1\n",
            "256: \"ab\"\n257: \"x\"\n(709 characters in all.)\n", "", 0 },
        PoolCase{ "CarriageReturnEndsLine", "01a\r01b\r*1\r",
            "256: \"a\"\n257: \"b\"\n(708 characters in all.)\n", "", 0 },
        PoolCase{ "CarriageReturnLineFeed", "01a\r\n01b\r\n*1\r\n",
            "256: \"a\"\n257: \"b\"\n(708 characters in all.)\n", "", 0 },
        PoolCase{ "MixedLineEnds", "02ab\n02cd\r02ef\r\n*1",
            "256: \"ab\"\n257: \"cd\"\n258: \"ef\"\n(712 characters in all.)\n", "", 0 },
        PoolCase{ "SurplusBeforeCarriageReturn", "01abc\r01d\n*1\n",
            "256: \"a\"\n257: \"d\"\n(708 characters in all.)\n", "", 0 },
        PoolCase{ "HighAndControlBytesCopied", "05\x80\xff\x01\x7f\t\n*1\n",
            "256: \"\x80\xff\x01\x7f\t\"\n(711 characters in all.)\n", "", 0 },
        PoolCase{ "ZeroBytesCopied", "03a\0b\n*1\n"s, "256: \"a\0b\"\n(709 characters in all.)\n"s,
            "", 0 },
        PoolCase{ "LoneAsteriskAtEnd", "01a\n*", "256: \"a\"\n(707 characters in all.)\n", "", 0 },
        PoolCase{
            "LoneAsteriskLineFeed", "01a\n*\n", "256: \"a\"\n(707 characters in all.)\n", "", 0 },
        PoolCase{ "LoneAsteriskCarriageReturn", "*\r", "(706 characters in all.)\n", "", 0 },
        PoolCase{
            "LoneAsteriskCarriageReturnLineFeed", "*\r\n", "(706 characters in all.)\n", "", 0 },
        // The line after a lone asterisk used to be swallowed as the rest of the check sum.
        PoolCase{ "StringAfterLoneAsterisk", "*\n05hello\n", "",
            "! There's junk after the check sum\n", 1 },
        PoolCase{ "StringAfterLoneAsteriskCarriageReturn", "*\r05hello\r", "",
            "! There's junk after the check sum\n", 1 },
        PoolCase{
            "EmptyLineAfterLoneAsterisk", "*\n\n", "", "! There's junk after the check sum\n", 1 },
        PoolCase{ "JunkAfterChecksum", "01a\n*123\nx", "256: \"a\"\n",
            "! There's junk after the check sum\n", 1 },
        PoolCase{
            "EmptyLineAfterChecksum", "*123\n\n", "", "! There's junk after the check sum\n", 1 },
        PoolCase{ "SecondCarriageReturnAfterChecksum", "*123\r\r", "",
            "! There's junk after the check sum\n", 1 },
        PoolCase{
            "NoChecksum", "02ab\n", "256: \"ab\"\n", "! POOL file contained no check sum\n", 1 },
        PoolCase{ "NoChecksumNoLineFeed", "02ab", "256: \"ab\"\n",
            "! POOL file contained no check sum\n", 1 },
        PoolCase{
            "LetterFirst", "a1x\n*1\n", "", "! POOL line doesn't begin with two digits\n", 1 },
        PoolCase{
            "LetterSecond", "1ax\n*1\n", "", "! POOL line doesn't begin with two digits\n", 1 },
        PoolCase{ "OneDigitThenLineEnd", "01a\n5\n*1\n", "256: \"a\"\n",
            "! POOL line doesn't begin with two digits\n", 1 },
        PoolCase{
            "OneDigitThenEndOfFile", "5", "", "! POOL line doesn't begin with two digits\n", 1 },
        PoolCase{ "EmptyLine", "\n*1\n", "", "! POOL line doesn't begin with two digits\n", 1 },
        PoolCase{ "AsteriskSecond", "1*\n", "", "! POOL line doesn't begin with two digits\n", 1 },
        PoolCase{ "ShortAtLineFeed", "05abc\n*1\n", "256: \"abc\"\n",
            "! That POOL line was too short\n", 1 },
        PoolCase{ "ShortAtCarriageReturn", "05ab\rcde\n*1\n", "256: \"ab\"\n",
            "! That POOL line was too short\n", 1 },
        PoolCase{ "ShortAtEndOfFile", "01a\n03xy", "256: \"a\"\n257: \"xy\"\n",
            "! That POOL line was too short\n", 1 },
        PoolCase{ "ShortByNothing", "01\n", "256: \"\"\n", "! That POOL line was too short\n", 1 }),
    RowName());

// A string of the greatest length, 99 bytes, with one byte fewer and one byte more.
TEST(StrnumPools, LongestStringEdges)
{
    TempDir dir;
    const std::string q99(99, 'q');
    struct Row {
        std::string pool, out, err;
        int status;
    };
    for (const Row& row :
        {
            Row{ "99" + q99.substr(1) + "\n*1\n", "256: \"" + q99.substr(1) + "\"\n",
                "! That POOL line was too short\n", 1 },
            Row{ "99" + q99 + "\n*1\n", "256: \"" + q99 + "\"\n(805 characters in all.)\n", "", 0 },
            Row{
                "99" + q99 + "q\n*1\n", "256: \"" + q99 + "\"\n(805 characters in all.)\n", "", 0 },
        }) {
        const RunResult r = strnum({ dir.write("long.pool", row.pool) });
        EXPECT_EQ(r.out, header + row.out);
        EXPECT_EQ(r.err, row.err);
        EXPECT_EQ(r.status, row.status);
    }
}

const std::string help_text = "Usage: strnum [OPTION]... POOLFILE[.pool]\n"
                              "  Display the string number of each string in POOLFILE.\n"
                              "\n"
                              "-help       display this help and exit\n"
                              "-version    output version information and exit\n"
                              "\n"
                              "Email bug reports to quillset-bugs@quillset.org.\n";

const std::string version_text
    = "STRnum 3.0 (Quillset 2021/Linux x86-64)\n"
      "trovel version 6.3.3\n"
      "This program comes with NO WARRANTY, to the extent permitted by law.\n"
      "You may share and change STRnum under the terms of the MIT licence,\n"
      "copyright the Quillset developers. For more about these matters,\n"
      "see the file named COPYING that comes with the sources of the\n"
      "Quillset tools, STRnum among them.\n"
      "Primary author of STRnum: the Quillset developers.\n";

const std::string try_help = "Try `strnum --help' for more information.\n";
const std::string need_one_file = "strnum: Need exactly one file argument.\n" + try_help;

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

class Options : public ::testing::TestWithParam<OptionCase> { };

// No file named on these command lines exists: whatever they print comes before the file
// would be opened.
TEST_P(Options, HelpVersionAndComplaints)
{
    const OptionCase& c = GetParam();
    const RunResult r = strnum(c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Strnum, Options,
    ::testing::Values(OptionCase{ "HelpTwoDashes", { "--help" }, help_text, "", 0 },
        OptionCase{ "HelpOneDash", { "-help" }, help_text, "", 0 },
        OptionCase{ "HelpShortest", { "-h" }, help_text, "", 0 },
        OptionCase{ "HelpPrefixTwoDashes", { "--hel" }, help_text, "", 0 },
        OptionCase{ "HelpAfterFile", { "missing", "-help" }, help_text, "", 0 },
        OptionCase{ "HelpWithTwoFiles", { "a", "b", "--help" }, help_text, "", 0 },
        OptionCase{ "VersionTwoDashes", { "--version" }, version_text, "", 0 },
        OptionCase{ "VersionOneDash", { "-version" }, version_text, "", 0 },
        OptionCase{ "VersionShortest", { "-v" }, version_text, "", 0 },
        OptionCase{ "VersionAfterFile", { "missing", "--vers" }, version_text, "", 0 },
        OptionCase{ "HelpBeforeVersionWins", { "-h", "-v" }, help_text, "", 0 },
        OptionCase{ "VersionBeforeHelpWins", { "-v", "-h" }, version_text, "", 0 },
        OptionCase{ "UnknownOneDash", { "-x", "missing" }, "",
            "strnum: unrecognized option '-x'\n" + try_help, 1 },
        OptionCase{ "UnknownTwoDashes", { "--helpme", "missing" }, "",
            "strnum: unrecognized option '--helpme'\n" + try_help, 1 },
        OptionCase{ "LongerThanOption", { "-versions" }, "",
            "strnum: unrecognized option '-versions'\n" + try_help, 1 },
        OptionCase{ "ArgumentNotAllowed", { "--help=yes" }, "",
            "strnum: option '--help' doesn't allow an argument\n" + try_help, 1 },
        OptionCase{ "UnknownBeforeHelp", { "-q", "--help" }, "",
            "strnum: unrecognized option '-q'\n" + try_help, 1 },
        OptionCase{ "NoArguments", {}, "", need_one_file, 1 },
        OptionCase{ "TwoFiles", { "a.pool", "b.pool" }, "", need_one_file, 1 },
        OptionCase{ "OnlyEndOfOptions", { "--" }, "", need_one_file, 1 },
        OptionCase{ "HelpAfterEndOfOptionsIsAFile", { "--", "-h" }, "",
            "strnum: -h.pool: No such file or directory\n", 1 }),
    RowName());

TEST(StrnumOptions, TryHelpNamesFixedProgramName)
{
    RunOptions options;
    options.argv0 = "/usr/local/bin/strnum-3";
    const RunResult r = strnum({ "-z" }, options);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "/usr/local/bin/strnum-3: unrecognized option '-z'\n" + try_help);
    EXPECT_EQ(r.status, 1);
    const RunResult two = strnum({ "a", "b" }, options);
    EXPECT_EQ(two.err, need_one_file);
    EXPECT_EQ(two.status, 1);
}

struct NameCase {
    const char* name;
    const char* argument; // relative to the test's directory
    const char* file; // the file that holds the pool
};

class FileNames : public ::testing::TestWithParam<NameCase> { };

// The pool is found only under the name the extension rule gives; a decoy under the
// other name would be listed as a string.
TEST_P(FileNames, PoolExtensionRule)
{
    const NameCase& c = GetParam();
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("sub.d").c_str(), 0755), 0);
    dir.write(c.file, "*1\n");
    RunOptions options;
    options.cwd = dir.path().string();
    const RunResult r = strnum({ c.argument }, options);
    EXPECT_EQ(r.out, header + "(706 characters in all.)\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Strnum, FileNames,
    ::testing::Values(NameCase{ "NoExtensionGetsPool", "tex", "tex.pool" },
        NameCase{ "PoolExtensionKept", "tex.pool", "tex.pool" },
        NameCase{ "OtherExtensionKept", "tex.strings", "tex.strings" },
        NameCase{ "TrailingDotKept", "tex.", "tex." },
        NameCase{ "DotInDirectoryOnly", "sub.d/tex", "sub.d/tex.pool" }),
    RowName());

TEST(StrnumFiles, MissingFileReportedWithExtendedName)
{
    TempDir dir;
    dir.write("tex", "*1\n"); // not the name looked for
    const RunResult r = strnum({ dir.file("tex") });
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "strnum: " + dir.file("tex") + ".pool: No such file or directory\n");
    EXPECT_EQ(r.status, 1);
}

TEST(StrnumFiles, DirectoryCannotBeRead)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("pool.d").c_str(), 0755), 0);
    const RunResult r = strnum({ dir.file("pool.d") });
    EXPECT_EQ(r.out, header);
    EXPECT_EQ(r.err, "! Read error on the POOL file: Is a directory\n");
    EXPECT_EQ(r.status, 1);
}

} // namespace
