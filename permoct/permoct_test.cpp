/*
 * Drives the permoct program end to end from tables of rows, each giving arguments and the
 * expected standard output, standard error and exit status. Before every run the permoct helper
 * builds a fresh folder of fixture files, so each row starts from known modes and can name a file
 * by its mode in octal. The Runs and StartedByPath suites share the Row type: Runs starts the
 * program as "permoct", while StartedByPath starts it by a full path to check that messages repeat
 * argv[0] as given. The tables cover mode arithmetic, invalid modes, argument handling with help
 * and version, and files such as links, a directory and large sparse files.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "program.h"

namespace {

// Runs permoct in a folder of its own, started as `argv0`, so messages are predictable.
// The folder holds an empty file for each starting mode, named by the mode in octal;
// "link", a link to "604"; "dangling", a link to a file that isn't there; "sticky.d", a
// folder of mode 1777; and "past2g" and "past4g", sparse files of mode 644 past 2 and 4 GiB.
RunResult permoct(const Row& row, const std::string& argv0 = "permoct")
{
    TempDir dir;
    // Each file is created empty and then given its mode by chmod, which the umask does not
    // reduce, so modes such as 04755 and 07777 arrive intact.
    for (const unsigned mode : { 0000u, 0400u, 0604u, 0640u, 0644u, 0755u, 04755u, 07777u }) {
        std::array<char, 8> name{};
        // Eight bytes hold any of these names plus the terminator; mode 0 gives the file "0" that
        // RepeatedLetters starts from.
        std::snprintf(name.data(), name.size(), "%o", mode);
        EXPECT_EQ(chmod(dir.write(name.data(), "").c_str(), mode), 0) << name.data();
    }
    // The link target is relative, so it resolves inside the folder; stat follows it, and
    // SymbolicLinkReportsTarget expects 604.
    EXPECT_EQ(symlink("604", dir.file("link").c_str()), 0);
    EXPECT_EQ(symlink("gone", dir.file("dangling").c_str()), 0);
    EXPECT_EQ(mkdir(dir.file("sticky.d").c_str(), 0755), 0);
    // The sticky bit is set by a separate chmod because mkdir's mode is reduced by the umask.
    EXPECT_EQ(chmod(dir.file("sticky.d").c_str(), 01777), 0);
    // Files this large check that the size of a file does not stop stat from reporting its mode.
    for (const auto& [name, size] : { std::pair{ "past2g", PAST_2_GIB }, { "past4g", PAST_4_GIB } })
        EXPECT_EQ(chmod(dir.sparse(name, size, "").c_str(), 0644), 0) << name;
    // The folder becomes the working directory, so the file names in the rows resolve to these
    // fixtures.
    return run_row(row, "permoct", { .argv0 = argv0, .cwd = dir.path().string() });
}

using Runs = RowTest;

TEST_P(Runs, PrintExactly)
{
    expect_run(permoct(GetParam()), GetParam());
}

// A row's second argument names the file whose mode MODE starts from.
const Row MODES[] = {
    { .name = "EqualsUnchanged", .args = { "=", "644" }, .out = "644\n" },
    { .name = "EqualsKeepsSetuid", .args = { "=", "4755" }, .out = "4755\n" },
    { .name = "OwnerExecute", .args = { "u+x", "644" }, .out = "744\n" },
    { .name = "GroupOtherRead", .args = { "go-r", "644" }, .out = "600\n" },
    { .name = "AllOffPrintsZero", .args = { "a-rwx", "644" }, .out = "0\n" },
    { .name = "SetidForEveryone", .args = { "+s", "755" }, .out = "6755\n" },
    { .name = "SetidForOthersIsNothing", .args = { "o+s", "755" }, .out = "755\n" },
    { .name = "StickyForOwnerIsNothing", .args = { "u+t", "755" }, .out = "755\n" },
    { .name = "StickyWithoutWho", .args = { "+t", "755" }, .out = "1755\n" },
    { .name = "AssignChangesNothing", .args = { "u=r", "640" }, .out = "640\n" },
    { .name = "MinusWinsAfterPlus", .args = { "u-x,u+x", "644" }, .out = "644\n" },
    { .name = "MinusWinsBeforePlus", .args = { "u+x,u-x", "644" }, .out = "644\n" },
    { .name = "TwoWhoLetters", .args = { "ug+rw", "400" }, .out = "660\n" },
    { .name = "RepeatedLetters", .args = { "uuu+rrx", "0" }, .out = "500\n" },
    { .name = "LeadingMinusIsAMode", .args = { "-x", "755" }, .out = "644\n" },
    { .name = "EmptyPermissions", .args = { "u+", "644" }, .out = "644\n" },
    { .name = "GroupSetgid", .args = { "g+s", "755" }, .out = "2755\n" },
    { .name = "ClearSpecialBits", .args = { "a-st", "7777" }, .out = "777\n" },
};
// Worked example: "u+x" on 644 sets 04700 & 0111 = 0100, giving 744; "o+s" gives 01007 & 06000 =
// 0, so 755 is unchanged.
INSTANTIATE_TEST_SUITE_P(Modes, Runs, ::testing::ValuesIn(MODES), RowName());

// A clause needs +, - or = after its who letters.
const std::string NO_OPERATOR = "permoct: Invalid mode\n";
// After its permissions a clause must end the mode or be followed by a comma.
const std::string NO_COMMA = "permoct: Invalid mode.\n";

// The file need not exist: the whole mode is checked first.
const Row BAD_MODES[] = {
    { .name = "Empty", .args = { "", "missing" }, .err = NO_OPERATOR, .status = 1 },
    { .name = "WhoOnly", .args = { "ugo", "missing" }, .err = NO_OPERATOR, .status = 1 },
    { .name = "UpperCaseWho", .args = { "U+x", "missing" }, .err = NO_OPERATOR, .status = 1 },
    { .name = "LoneComma", .args = { ",", "missing" }, .err = NO_OPERATOR, .status = 1 },
    { .name = "TrailingComma", .args = { "u+r,", "missing" }, .err = NO_OPERATOR, .status = 1 },
    { .name = "Numeric", .args = { "755", "missing" }, .err = NO_OPERATOR, .status = 1 },
    { .name = "SecondOperator", .args = { "u+rw-x", "missing" }, .err = NO_COMMA, .status = 1 },
    { .name = "CapitalX", .args = { "u+X", "missing" }, .err = NO_COMMA, .status = 1 },
    { .name = "Semicolon", .args = { "u+r;", "missing" }, .err = NO_COMMA, .status = 1 },
    { .name = "WhoAfterPerms", .args = { "+ru", "missing" }, .err = NO_COMMA, .status = 1 },
};
// "u+r," passes its comma, then finds no who letter and no operator, so it gets NO_OPERATOR;
// "u+rw-x" stops at "-" where a comma or the end must follow, so it gets NO_COMMA.
INSTANTIATE_TEST_SUITE_P(BadModes, Runs, ::testing::ValuesIn(BAD_MODES), RowName());

// This is the text for argv0 "permoct"; StartedByPath checks the same message under a full path.
const std::string USAGE_COMPLAINT
    = "permoct: Need exactly two arguments.\nTry `permoct --help' for more information.\n";

// As the terminal shows it.
const std::string HELP = R"(Usage: permoct MODE FILE
  Print octal permissions of FILE as modified by MODE on standard output.
  MODE is a subset of the symbolic permissions accepted by chmod.
  Use MODE = to obtain the unchanged permissions.

--help      display this help and exit
--version   output version information and exit

Email bug reports to quillset-bugs@quillset.org.
)";

// Written by print_version: a line with the name and version, then the licence notice with the
// program name filled in twice.
const std::string VERSION = R"(permoct (trovel version 6.3.3)
This program comes with NO WARRANTY, to the extent permitted by law.
You may share and change permoct under the terms of the MIT licence,
copyright the Quillset developers. For more about these matters,
see the file named COPYING that comes with the sources of the
Quillset tools, permoct among them.
)";

// Only argv[1] is compared with --help and --version, and this happens before the argument count
// is checked, so followers are ignored and "--help" in the FILE position is passed to stat as a
// file name.
const Row ARGUMENTS[] = {
    { .name = "NoArguments", .err = USAGE_COMPLAINT, .status = 1 },
    { .name = "OneArgument", .args = { "a" }, .err = USAGE_COMPLAINT, .status = 1 },
    { .name = "ThreeArguments", .args = { "a", "b", "c" }, .err = USAGE_COMPLAINT, .status = 1 },
    { .name = "Help", .args = { "--help" }, .out = HELP },
    { .name = "HelpWithAnyFollowers", .args = { "--help", "a", "b" }, .out = HELP },
    { .name = "VersionBannerNamesLibraryAndLicence", .args = { "--version", "x" }, .out = VERSION },
    { .name = "HelpInFilePositionIsAFileName",
        .args = { "=", "--help" },
        .err = "permoct: --help: No such file or directory\n",
        .status = 1 },
};
INSTANTIATE_TEST_SUITE_P(Arguments, Runs, ::testing::ValuesIn(ARGUMENTS), RowName());

// stat follows links, so a dangling link fails just as a missing file does, and perror adds the
// system's message after the file name.
const Row FILES[] = {
    { .name = "MissingFileReportsStatFailure",
        .args = { "=", "missing" },
        .err = "permoct: missing: No such file or directory\n",
        .status = 1 },
    { .name = "SymbolicLinkReportsTarget", .args = { "=", "link" }, .out = "604\n" },
    { .name = "DanglingLinkReportsStatFailure",
        .args = { "=", "dangling" },
        .err = "permoct: dangling: No such file or directory\n",
        .status = 1 },
    { .name = "DirectoryBitsWithoutTypeBits", .args = { "o-t", "sticky.d" }, .out = "777\n" },
    { .name = "FilePast2GiB", .args = { "u+x", "past2g" }, .out = "744\n" },
    { .name = "FilePast4GiB", .args = { "u+x", "past4g" }, .out = "744\n" },
};
// Worked example: "o-t" clears 01007 & 01000 = 01000 from the directory's 01777; masking with
// 07777 drops the type bits, leaving 777.
INSTANTIATE_TEST_SUITE_P(Files, Runs, ::testing::ValuesIn(FILES), RowName());

// Messages name the program as it was started, path and all.
using StartedByPath = RowTest;

TEST_P(StartedByPath, NamesItselfUnshortened)
{
    // The full path appears in every message, showing that argv[0] is not shortened to its last
    // component.
    expect_run(permoct(GetParam(), "/usr/local/bin/permoct"), GetParam());
}

// In "u+q", "q" is no permission letter, so the clause ends there and the missing comma gives the
// message with the full stop.
const Row BY_PATH[] = {
    { .name = "InvalidMode",
        .args = { "u+q", "644" },
        .err = "/usr/local/bin/permoct: Invalid mode.\n",
        .status = 1 },
    { .name = "UsageComplaint",
        .err = "/usr/local/bin/permoct: Need exactly two arguments.\n"
               "Try `/usr/local/bin/permoct --help' for more information.\n",
        .status = 1 },
};
INSTANTIATE_TEST_SUITE_P(Permoct, StartedByPath, ::testing::ValuesIn(BY_PATH), RowName());

} // namespace
