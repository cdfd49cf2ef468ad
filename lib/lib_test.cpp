#include <gtest/gtest.h>

#include <sys/stat.h>

#include "program.h"

namespace {

RunResult probe(const std::vector<std::string>& args, const RunOptions& options = {})
{
    return run_program(LIB_PROBE, args, options);
}

RunOptions to_full_disk()
{
    RunOptions options;
    options.stdout_path = "/dev/full";
    return options;
}

TEST(Messages, PrintMessageFormatsFlushesAndReturns)
{
    const RunResult r = probe({ "message", "100% done\n" });
    EXPECT_EQ(r.out, "before\nafter\n");
    EXPECT_EQ(r.err, "100% done\n|");
    EXPECT_EQ(r.status, 0);
}

TEST(Messages, PrintFatalExitsOneAndFlushesStandardOutput)
{
    const RunResult r = probe({ "fatal", "no go" });
    EXPECT_EQ(r.out, "written before\n");
    EXPECT_EQ(r.err, "no go|");
    EXPECT_EQ(r.status, 1);
}

TEST(WriteCheck, FullDiskTurnsSuccessIntoFailure)
{
    const RunResult r = probe({ "status", "0", "text" }, to_full_disk());
    EXPECT_EQ(r.err, "lib_probe: write error: No space left on device\n");
    EXPECT_EQ(r.status, 1);
}

TEST(WriteCheck, FullDiskKeepsAnEarlierFailureStatus)
{
    const RunResult r = probe({ "status", "250", "text" }, to_full_disk());
    EXPECT_EQ(r.err, "lib_probe: write error: No space left on device\n");
    EXPECT_EQ(r.status, 250);
}

TEST(WriteCheck, FatalPathReportsTheLostOutputToo)
{
    const RunResult r = probe({ "fatal", "no go" }, to_full_disk());
    EXPECT_EQ(r.err, "lib_probe: write error: No space left on device\nno go|");
    EXPECT_EQ(r.status, 1);
}

TEST(WriteCheck, NothingWrittenIsNoError)
{
    const RunResult r = probe({ "status", "0", "" }, to_full_disk());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

const char* const licence_and_author
    = "This program comes with NO WARRANTY, to the extent permitted by law.\n"
      "You may share and change Probe under the terms of the MIT licence,\n"
      "copyright the Quillset developers. For more about these matters,\n"
      "see the file named COPYING that comes with the sources of the\n"
      "Quillset tools, Probe among them.\n";

TEST(VersionBanner, AuthorOnly)
{
    const RunResult r = probe({ "version", "-", "A. Writer", "-" });
    EXPECT_EQ(r.out,
        std::string("Probe 2.5 (Quillset 2021/Linux x86-64)\n"
                    "trovel version 6.3.3\n")
            + licence_and_author + "Primary author of Probe: A. Writer.\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(VersionBanner, HolderStandsInForAuthorAndExtraComesLast)
{
    const RunResult r = probe({ "version", "The Holders", "-", "extra %s text" });
    EXPECT_EQ(r.out,
        std::string("Probe 2.5 (Quillset 2021/Linux x86-64)\n"
                    "trovel version 6.3.3\n"
                    "Copyright 2021 The Holders.\n")
            + licence_and_author
            + "Primary author of Probe: The Holders.\n"
              "extra %s text");
    EXPECT_EQ(r.status, 0);
}

TEST(VersionBanner, WriteErrorIsReported)
{
    const RunResult r = probe({ "version", "-", "A. Writer", "-" }, to_full_disk());
    EXPECT_EQ(r.err, "lib_probe: write error: No space left on device\n");
    EXPECT_EQ(r.status, 1);
}

struct ExtendCase {
    const char* name;
    const char* file;
    const char* out;
};

class ExtendFilename : public ::testing::TestWithParam<ExtendCase> { };

TEST_P(ExtendFilename, AppendsSuffixOnlyWithoutExtension)
{
    const RunResult r = probe({ "extend", GetParam().file, "pool" });
    EXPECT_EQ(r.out, std::string(GetParam().out) + "\n");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Trovel, ExtendFilename,
    ::testing::Values(ExtendCase{ "Plain", "tex", "tex.pool" },
        ExtendCase{ "HasExtension", "tex.pool", "tex.pool" },
        ExtendCase{ "OtherExtension", "tex.txt", "tex.txt" },
        ExtendCase{ "DotInDirectoryOnly", "a.b/tex", "a.b/tex.pool" },
        ExtendCase{ "DotInLastComponent", "a/b.c", "a/b.c" },
        ExtendCase{ "TrailingDot", "tex.", "tex." }),
    RowName());

TEST(Trovel, FindFileNeedsAReadableRegularFile)
{
    TempDir dir;
    const std::string file = dir.write("t.xlat", "x");
    EXPECT_EQ(probe({ "find", file }).out, file + "\n");
    EXPECT_EQ(probe({ "find", dir.path().string() }).out, "(none)\n");
    EXPECT_EQ(probe({ "find", dir.file("missing") }).out, "(none)\n");
}

TEST(Trovel, XfopenFailureNamesProgramAndFileAndExitsOne)
{
    TempDir dir;
    const std::string missing = dir.file("missing");
    const RunResult r = probe({ "xfopen", missing });
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "lib_probe: " + missing + ": No such file or directory\n");
    EXPECT_EQ(r.status, 1);
}

} // namespace
