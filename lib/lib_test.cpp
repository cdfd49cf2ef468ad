#include <gtest/gtest.h>

#include "program.h"

namespace {

// Runs lib_probe, which lives beside the tests rather than with the programs, in a folder
// of its own that holds t.xlat.
RunResult probe(const Row& row, RunOptions options = {})
{
    TempDir dir;
    dir.write("t.xlat", "x");
    options.cwd = dir.path().string();
    return run_program(build_file("tests/lib_probe"), row.args, options);
}

using Runs = RowTest;

TEST_P(Runs, GiveExactOutputErrorsAndStatus)
{
    expect_run(probe(GetParam()), GetParam());
}

const Row MESSAGES[] = {
    { .name = "PrintMessageFormatsFlushesAndReturns",
        .args = { "message", "100% done\n" },
        .out = "before\nafter\n",
        .err = "100% done\n|" },
    { .name = "PrintFatalExitsOneAndFlushesStandardOutput",
        .args = { "fatal", "no go" },
        .out = "written before\n",
        .err = "no go|",
        .status = 1 },
    // One formatted text longer than standard output's block.
    { .name = "LongText",
        .args = { "status", "0", std::string(70000, 'x') },
        .out = std::string(70000, 'x') },
};
INSTANTIATE_TEST_SUITE_P(Messages, Runs, ::testing::ValuesIn(MESSAGES), RowName());

const std::string BANNER = R"(Probe 2.5 (Quillset 2021/Linux x86-64)
trovel version 6.3.3
)";

// The suite's licence notice, as it names Probe.
const std::string LICENCE = R"(This program comes with NO WARRANTY, to the extent permitted by law.
You may share and change Probe under the terms of the MIT licence,
copyright the Quillset developers. For more about these matters,
see the file named COPYING that comes with the sources of the
Quillset tools, Probe among them.
)";

// The arguments after "version" are the copyright holder, the author and extra text, "-"
// for none.
const Row VERSION_BANNERS[] = {
    { .name = "AuthorOnly",
        .args = { "version", "-", "A. Writer", "-" },
        .out = BANNER + LICENCE + "Primary author of Probe: A. Writer.\n" },
    { .name = "HolderStandsInForAuthorAndExtraComesLast",
        .args = { "version", "The Holders", "-", "extra %s text" },
        .out = BANNER + "Copyright 2021 The Holders.\n" + LICENCE
            + "Primary author of Probe: The Holders.\nextra %s text" },
};
INSTANTIATE_TEST_SUITE_P(VersionBanner, Runs, ::testing::ValuesIn(VERSION_BANNERS), RowName());

// extend_filename(NAME, "pool"): the suffix only for a last component without a dot.
const Row EXTEND_FILENAME[] = {
    { .name = "Plain", .args = { "extend", "tex", "pool" }, .out = "tex.pool\n" },
    { .name = "HasExtension", .args = { "extend", "tex.pool", "pool" }, .out = "tex.pool\n" },
    { .name = "OtherExtension", .args = { "extend", "tex.txt", "pool" }, .out = "tex.txt\n" },
    { .name = "DotInDirectoryOnly",
        .args = { "extend", "a.b/tex", "pool" },
        .out = "a.b/tex.pool\n" },
    { .name = "DotInLastComponent", .args = { "extend", "a/b.c", "pool" }, .out = "a/b.c\n" },
    { .name = "TrailingDot", .args = { "extend", "tex.", "pool" }, .out = "tex.\n" },
};
INSTANTIATE_TEST_SUITE_P(ExtendFilename, Runs, ::testing::ValuesIn(EXTEND_FILENAME), RowName());

// Names relative to the folder, which holds t.xlat.
const Row FILES[] = {
    { .name = "FindFileFindsARegularFile", .args = { "find", "t.xlat" }, .out = "t.xlat\n" },
    { .name = "FindFileSkipsAFolder", .args = { "find", "." }, .out = "(none)\n" },
    { .name = "FindFileSkipsAMissingFile", .args = { "find", "missing" }, .out = "(none)\n" },
    { .name = "XfopenOpens", .args = { "xfopen", "t.xlat" }, .out = "opened\n" },
    { .name = "XfopenFailureNamesProgramAndFileAndExitsOne",
        .args = { "xfopen", "missing" },
        .err = "lib_probe: missing: No such file or directory\n",
        .status = 1 },
};
INSTANTIATE_TEST_SUITE_P(Trovel, Runs, ::testing::ValuesIn(FILES), RowName());

// Standard output is /dev/full: what a program writes is lost, and it must say so.
using FullDisk = RowTest;

TEST_P(FullDisk, WriteErrorIsReported)
{
    expect_run(probe(GetParam(), { .stdout_path = "/dev/full" }), GetParam());
}

const std::string WRITE_ERROR = "lib_probe: write error: No space left on device\n";

const Row FULL_DISK[] = {
    { .name = "TurnsSuccessIntoFailure",
        .args = { "status", "0", "text" },
        .err = WRITE_ERROR,
        .status = 1 },
    { .name = "KeepsAnEarlierFailureStatus",
        .args = { "status", "250", "text" },
        .err = WRITE_ERROR,
        .status = 250 },
    { .name = "FatalPathReportsTheLostOutputToo",
        .args = { "fatal", "no go" },
        .err = WRITE_ERROR + "no go|",
        .status = 1 },
    { .name = "NothingWrittenIsNoError", .args = { "status", "0", "" } },
    { .name = "VersionBanner",
        .args = { "version", "-", "A. Writer", "-" },
        .err = WRITE_ERROR,
        .status = 1 },
};
INSTANTIATE_TEST_SUITE_P(WriteCheck, FullDisk, ::testing::ValuesIn(FULL_DISK), RowName());

} // namespace
