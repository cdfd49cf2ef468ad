#include <gtest/gtest.h>

#include <sys/stat.h>

#include "program.h"

namespace {

// Runs permoct started as "permoct", so messages are predictable.
RunResult permoct(const std::vector<std::string>& args, const RunOptions& base = {})
{
    RunOptions options = base;
    if (!options.argv0)
        options.argv0 = "permoct";
    return run_program(program_path("permoct"), args, options);
}

struct ModeCase {
    const char* name;
    unsigned file_mode;
    const char* mode;
    const char* out;
};

class Modes : public ::testing::TestWithParam<ModeCase> { };

TEST_P(Modes, PrintsResultInOctal)
{
    const ModeCase& c = GetParam();
    TempDir dir;
    const std::string file = dir.write("f", "");
    ASSERT_EQ(chmod(file.c_str(), c.file_mode), 0);
    const RunResult r = permoct({ c.mode, file });
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Permoct, Modes,
    ::testing::Values(ModeCase{ "EqualsUnchanged", 0644, "=", "644\n" },
        ModeCase{ "EqualsKeepsSetuid", 04755, "=", "4755\n" },
        ModeCase{ "OwnerExecute", 0644, "u+x", "744\n" },
        ModeCase{ "GroupOtherRead", 0644, "go-r", "600\n" },
        ModeCase{ "AllOffPrintsZero", 0644, "a-rwx", "0\n" },
        ModeCase{ "SetidForEveryone", 0755, "+s", "6755\n" },
        ModeCase{ "SetidForOthersIsNothing", 0755, "o+s", "755\n" },
        ModeCase{ "StickyForOwnerIsNothing", 0755, "u+t", "755\n" },
        ModeCase{ "StickyWithoutWho", 0755, "+t", "1755\n" },
        ModeCase{ "AssignChangesNothing", 0640, "u=r", "640\n" },
        ModeCase{ "MinusWinsAfterPlus", 0644, "u-x,u+x", "644\n" },
        ModeCase{ "MinusWinsBeforePlus", 0644, "u+x,u-x", "644\n" },
        ModeCase{ "TwoWhoLetters", 0400, "ug+rw", "660\n" },
        ModeCase{ "RepeatedLetters", 0000, "uuu+rrx", "500\n" },
        ModeCase{ "LeadingMinusIsAMode", 0755, "-x", "644\n" },
        ModeCase{ "EmptyPermissions", 0644, "u+", "644\n" },
        ModeCase{ "GroupSetgid", 0755, "g+s", "2755\n" },
        ModeCase{ "ClearSpecialBits", 07777, "a-st", "777\n" }),
    RowName());

struct BadModeCase {
    const char* name;
    const char* mode;
    const char* err;
};

class BadModes : public ::testing::TestWithParam<BadModeCase> { };

// The file need not exist: the whole mode is checked first.
TEST_P(BadModes, ReportInvalidMode)
{
    const BadModeCase& c = GetParam();
    const RunResult r = permoct({ c.mode, "/nonexistent/file" });
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Permoct, BadModes,
    ::testing::Values(BadModeCase{ "Empty", "", "permoct: Invalid mode\n" },
        BadModeCase{ "WhoOnly", "ugo", "permoct: Invalid mode\n" },
        BadModeCase{ "UpperCaseWho", "U+x", "permoct: Invalid mode\n" },
        BadModeCase{ "LoneComma", ",", "permoct: Invalid mode\n" },
        BadModeCase{ "TrailingComma", "u+r,", "permoct: Invalid mode\n" },
        BadModeCase{ "Numeric", "755", "permoct: Invalid mode\n" },
        BadModeCase{ "SecondOperator", "u+rw-x", "permoct: Invalid mode.\n" },
        BadModeCase{ "CapitalX", "u+X", "permoct: Invalid mode.\n" },
        BadModeCase{ "Semicolon", "u+r;", "permoct: Invalid mode.\n" },
        BadModeCase{ "WhoAfterPerms", "+ru", "permoct: Invalid mode.\n" }),
    RowName());

const char* const usage_complaint
    = "permoct: Need exactly two arguments.\nTry `permoct --help' for more information.\n";

const char* const help_text
    = "Usage: permoct MODE FILE\n"
      "  Print octal permissions of FILE as modified by MODE on standard output.\n"
      "  MODE is a subset of the symbolic permissions accepted by chmod.\n"
      "  Use MODE = to obtain the unchanged permissions.\n"
      "\n"
      "--help      display this help and exit\n"
      "--version   output version information and exit\n"
      "\n"
      "Email bug reports to quillset-bugs@quillset.org.\n";

TEST(PermoctArguments, WrongCountsGiveUsageComplaint)
{
    for (const auto& args :
        std::vector<std::vector<std::string>>{ {}, { "a" }, { "a", "b", "c" } }) {
        const RunResult r = permoct(args);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, usage_complaint);
        EXPECT_EQ(r.status, 1);
    }
}

TEST(PermoctArguments, HelpAsFirstArgumentWithAnyFollowers)
{
    for (const auto& args :
        std::vector<std::vector<std::string>>{ { "--help" }, { "--help", "a", "b" } }) {
        const RunResult r = permoct(args);
        EXPECT_EQ(r.out, help_text);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(PermoctArguments, VersionBannerNamesLibraryAndLicence)
{
    const RunResult r = permoct({ "--version", "x" });
    EXPECT_EQ(r.out,
        "permoct (trovel version 6.3.3)\n"
        "This program comes with NO WARRANTY, to the extent permitted by law.\n"
        "You may share and change permoct under the terms of the MIT licence,\n"
        "copyright the Quillset developers. For more about these matters,\n"
        "see the file named COPYING that comes with the sources of the\n"
        "Quillset tools, permoct among them.\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(PermoctArguments, HelpInFilePositionIsAFileName)
{
    const RunResult r = permoct({ "=", "--help" });
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "permoct: --help: No such file or directory\n");
    EXPECT_EQ(r.status, 1);
}

TEST(PermoctArguments, ProgramNameIsArgvZeroUnshortened)
{
    RunOptions options;
    options.argv0 = "/usr/local/bin/permoct";
    const RunResult r = permoct({ "u+q", "f" }, options);
    EXPECT_EQ(r.err, "/usr/local/bin/permoct: Invalid mode.\n");
    const RunResult usage = permoct({}, options);
    EXPECT_EQ(usage.err,
        "/usr/local/bin/permoct: Need exactly two arguments.\n"
        "Try `/usr/local/bin/permoct --help' for more information.\n");
}

TEST(PermoctFiles, MissingFileReportsStatFailure)
{
    TempDir dir;
    const std::string missing = dir.file("missing");
    const RunResult r = permoct({ "=", missing });
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "permoct: " + missing + ": No such file or directory\n");
    EXPECT_EQ(r.status, 1);
}

TEST(PermoctFiles, SymbolicLinkReportsTarget)
{
    TempDir dir;
    const std::string target = dir.write("target", "");
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    ASSERT_EQ(symlink(target.c_str(), dir.file("link").c_str()), 0);
    const RunResult r = permoct({ "=", dir.file("link") });
    EXPECT_EQ(r.out, "604\n");
    EXPECT_EQ(r.status, 0);
}

TEST(PermoctFiles, DanglingLinkReportsStatFailure)
{
    TempDir dir;
    const std::string link = dir.file("link");
    ASSERT_EQ(symlink(dir.file("gone").c_str(), link.c_str()), 0);
    const RunResult r = permoct({ "=", link });
    EXPECT_EQ(r.err, "permoct: " + link + ": No such file or directory\n");
    EXPECT_EQ(r.status, 1);
}

TEST(PermoctFiles, DirectoryBitsWithoutTypeBits)
{
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    const RunResult r = permoct({ "o-t", dir.path().string() });
    EXPECT_EQ(r.out, "777\n");
    EXPECT_EQ(r.status, 0);
}

} // namespace
