#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "program.h"

namespace {

namespace fs = std::filesystem;

// Runs fonthex in `dir`, so file names in the arguments are relative to it.
RunResult fonthex(const TempDir& dir, const std::vector<std::string>& args, RunOptions options = {})
{
    options.cwd = dir.path().string();
    options.argv0 = "fonthex";
    return run_program(program_path("fonthex"), args, options);
}

std::string le32(std::uint32_t n)
{
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((n >> shift) & 0xff);
    return bytes;
}

// A segment header announcing `length` bytes, without the data.
std::string header(int type, std::uint32_t length)
{
    return std::string("\x80") + static_cast<char>(type) + le32(length);
}

std::string segment(int type, std::string_view data)
{
    return header(type, static_cast<std::uint32_t>(data.size())) + std::string(data);
}

const std::string END = "\x80\x03";

// `n` bytes that cover every value, different for each seed.
std::string pattern(std::size_t n, unsigned seed = 1)
{
    std::string bytes;
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 24);
    }
    return bytes;
}

// The digits of `bytes`, without line feeds.
std::string hex(std::string_view bytes)
{
    std::string digits;
    for (const char c : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
        digits += pair;
    }
    return digits;
}

// Checks that `pfa` is the conversion of the whole font `pfb` (up to its end segment) by
// decoding the hexadecimal lines back; returns the first difference, or "" when none.
std::string check_round_trip(std::string_view pfb, std::string_view pfa)
{
    std::size_t in = 0;
    std::size_t out = 0;
    for (int number = 1;; ++number) {
        const std::string where = "segment " + std::to_string(number) + ": ";
        if (in + 2 > pfb.size() || static_cast<unsigned char>(pfb[in]) != 0x80)
            return where + "input has no segment here";
        const int type = static_cast<unsigned char>(pfb[in + 1]);
        if (type == 3)
            return out == pfa.size() ? "" : where + "output goes on after the end segment";
        std::uint32_t length = 0;
        for (std::size_t i = 0; i < 4; ++i)
            length |= static_cast<std::uint32_t>(static_cast<unsigned char>(pfb[in + 2 + i]))
                << (8 * i);
        const std::string_view data = pfb.substr(in + 6, length);
        in += 6 + length;
        if (type == 1) {
            std::string text(data);
            std::replace(text.begin(), text.end(), '\r', '\n');
            if (pfa.substr(out, text.size()) != text)
                return where + "text differs";
            out += text.size();
            continue;
        }
        for (std::size_t done = 0;;) {
            const std::size_t end = pfa.find('\n', out);
            if (end == std::string_view::npos)
                return where + "line without a line feed";
            const std::string_view line = pfa.substr(out, end - out);
            out = end + 1;
            const std::size_t n = std::min<std::size_t>(data.size() - done, 30);
            if (line != hex(data.substr(done, n)))
                return where + "line after byte " + std::to_string(done) + " does not decode";
            done += n;
            if (n < 30)
                break;
        }
    }
}

// Conversion of f.pfb into f.pfa: the output file's contents, standard output and error,
// and the exit status.
struct ConvertCase {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    std::string pfa;
    std::string out;
    std::string err;
    int status;
};

class Convert : public ::testing::TestWithParam<ConvertCase> { };

TEST_P(Convert, WritesOutputFile)
{
    const ConvertCase& c = GetParam();
    TempDir dir;
    dir.write("f.pfb", c.input);
    const RunResult r = fonthex(dir, c.args);
    EXPECT_EQ(read_file(dir.file("f.pfa")), c.pfa);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

const std::string B30 = pattern(30, 30);
const std::string B61 = pattern(61, 61);
const std::string B256 = [] {
    std::string all;
    for (int value = 0; value < 256; ++value)
        all += static_cast<char>(value);
    return all;
}();

INSTANTIATE_TEST_SUITE_P(LineLayout, Convert,
    ::testing::Values(ConvertCase{ "Empty", { "f.pfb" }, segment(2, "") + END, "\n", "", "", 0 },
        ConvertCase{ "TwentyNine", { "f.pfb" }, segment(2, B30.substr(0, 29)) + END,
            hex(B30.substr(0, 29)) + "\n", "", "", 0 },
        ConvertCase{ "ThirtyEndsWithEmptyLine", { "f.pfb" }, segment(2, B30) + END,
            hex(B30) + "\n\n", "", "", 0 },
        ConvertCase{ "ThirtyOne", { "f.pfb" }, segment(2, B61.substr(0, 31)) + END,
            hex(B61.substr(0, 30)) + "\n" + hex(B61.substr(30, 1)) + "\n", "", "", 0 },
        ConvertCase{ "Sixty", { "f.pfb" }, segment(2, B61.substr(0, 60)) + END,
            hex(B61.substr(0, 30)) + "\n" + hex(B61.substr(30, 30)) + "\n\n", "", "", 0 },
        ConvertCase{ "SixtyOne", { "f.pfb" }, segment(2, B61) + END,
            hex(B61.substr(0, 30)) + "\n" + hex(B61.substr(30, 30)) + "\n" + hex(B61.substr(60))
                + "\n",
            "", "", 0 },
        ConvertCase{ "CountRestartsEverySegment", { "f.pfb" },
            segment(2, B61.substr(0, 20)) + segment(2, B30) + END,
            hex(B61.substr(0, 20)) + "\n" + hex(B30) + "\n\n", "", "", 0 },
        ConvertCase{ "EveryByteValueLowerCase", { "f.pfb" },
            segment(2, B256.substr(0, 30)) + segment(2, B256.substr(240)) + END,
            "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d\n\n"
            "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff\n",
            "", "", 0 }),
    RowName());

INSTANTIATE_TEST_SUITE_P(Text, Convert,
    ::testing::Values(ConvertCase{ "CopiedWithoutAdditions", { "f.pfb" },
                          segment(1, "%!PS-Font\nend") + END, "%!PS-Font\nend", "", "", 0 },
        ConvertCase{ "CarriageReturnBecomesLineFeed", { "f.pfb" }, segment(1, "a\rb\r") + END,
            "a\nb\n", "", "", 0 },
        ConvertCase{ "CrLfBecomesTwoLineFeeds", { "f.pfb" }, segment(1, "a\r\nb") + END, "a\n\nb",
            "", "", 0 },
        ConvertCase{ "AnyOtherByteUnchanged", { "f.pfb" },
            segment(1, std::string("\0\xff\x0b\x0c\x8d", 5)) + END,
            std::string("\0\xff\x0b\x0c\x8d", 5), "", "", 0 },
        ConvertCase{ "TextBinaryText", { "f.pfb" },
            segment(1, "head\r") + segment(2, "\xde\xad") + segment(1, "tail\r") + END,
            "head\ndead\ntail\n", "", "", 0 }),
    RowName());

const std::string SMALL_FONT = segment(1, "%!\r") + segment(2, "\x01\x02\x03") + END;

INSTANTIATE_TEST_SUITE_P(Verbose, Convert,
    ::testing::Values(
        ConvertCase{ "OneLinePerSegment", { "-v", "f.pfb" }, SMALL_FONT, "%!\n010203\n",
            "Type: 1,  plain text, length 3\n"
            "Type: 2,  binary data, length 3\n"
            "Type: 3, End of file\n",
            "", 0 },
        ConvertCase{ "RepeatedLetters", { "-vvv", "f.pfb" }, segment(2, "") + END, "\n",
            "Type: 2,  binary data, length 0\nType: 3, End of file\n", "", 0 },
        ConvertCase{
            "LoneDashChangesNothing", { "-", "f.pfb" }, SMALL_FONT, "%!\n010203\n", "", "", 0 },
        ConvertCase{ "LengthsAboveTwoGigabytesPrintUnsigned", { "-v", "f.pfb" },
            header(2, 0x80000000u) + "\x01", "01", "Type: 2,  binary data, length 2147483648\n",
            "f.pfb: premature end of file.\n", 1 }),
    RowName());

INSTANTIATE_TEST_SUITE_P(Endings, Convert,
    ::testing::Values(
        ConvertCase{ "BytesAfterEndSegmentIgnored", { "f.pfb" },
            segment(1, "x") + END + le32(7) + "garbage" + segment(2, "zz"), "x", "", "", 0 },
        ConvertCase{ "NoEndSegmentConvertsThenFails", { "f.pfb" },
            segment(1, "x") + segment(2, "y"), "x79\n", "", "f.pfb: not a pfb file.\n", 1 },
        ConvertCase{
            "EmptyInputLeavesEmptyOutput", { "f.pfb" }, "", "", "", "f.pfb: not a pfb file.\n", 1 },
        ConvertCase{ "AsciiFontIsNotPfb", { "-v", "f.pfb" }, "%!PS-AdobeFont-1.0\n", "", "",
            "f.pfb: not a pfb file.\n", 1 },
        ConvertCase{ "BadMarkerAfterSegment", { "f.pfb" }, segment(1, "ok") + "\x81\x01", "ok", "",
            "f.pfb: not a pfb file.\n", 1 },
        ConvertCase{ "MarkerAsLastByte", { "-v", "f.pfb" }, segment(1, "a") + "\x80", "a",
            "Type: 1,  plain text, length 1\nType: -1, ", "Unknown field type: -1\n", 1 },
        ConvertCase{ "TypeFour", { "f.pfb" }, segment(4, "xyz") + END, "", "",
            "Unknown field type: 4\n", 1 },
        ConvertCase{ "TypeByte255", { "f.pfb" }, std::string("\x80\xff") + END, "", "",
            "Unknown field type: 255\n", 1 }),
    RowName());

// Input that ends inside a segment: the real bytes are written, never bytes made from the
// end of the input, and the run fails.
INSTANTIATE_TEST_SUITE_P(Truncated, Convert,
    ::testing::Values(ConvertCase{ "NoLength", { "-v", "f.pfb" }, "\x80\x02", "", "Type: 2, ",
                          "f.pfb: premature end of file.\n", 1 },
        ConvertCase{ "ThreeLengthBytes", { "f.pfb" }, std::string("\x80\x01\x05\x00\x00", 5), "",
            "", "f.pfb: premature end of file.\n", 1 },
        ConvertCase{ "TextCutShort", { "f.pfb" }, header(1, 10) + "ab\rc", "ab\nc", "",
            "f.pfb: premature end of file.\n", 1 },
        ConvertCase{ "BinaryCutShortAfterFullLine", { "f.pfb" }, header(2, 40) + B61.substr(0, 31),
            hex(B61.substr(0, 30)) + "\n" + hex(B61.substr(30, 1)), "",
            "f.pfb: premature end of file.\n", 1 },
        ConvertCase{ "LengthOfAllOnes", { "-v", "f.pfb" }, header(2, 0xffffffffu) + "\xab", "ab",
            "Type: 2,  binary data, length 4294967295\n", "f.pfb: premature end of file.\n", 1 },
        ConvertCase{ "EndSegmentDoesNotRescue", { "f.pfb" }, header(1, 20) + END, "\x80\x03", "",
            "f.pfb: premature end of file.\n", 1 }),
    RowName());

// Command lines that stop before any file is opened: standard error and status, and no
// output file made.
struct CommandCase {
    std::string name;
    std::vector<std::string> args;
    std::string err;
};

class CommandLine : public ::testing::TestWithParam<CommandCase> { };

TEST_P(CommandLine, FailsWithoutOutputFile)
{
    const CommandCase& c = GetParam();
    TempDir dir;
    dir.write("f.pfb", SMALL_FONT);
    const RunResult r = fonthex(dir, c.args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{ "f.pfb" });
}

const std::string BANNER = "fonthex (rastrum) version 1.8 (Quillset 2021)\n"
                           "Usage: fonthex [-v] pfbfile [pfafile]\n"
                           "\nEmail bug reports to quillset-bugs@quillset.org.\n";
const std::string USAGE = "Usage: fonthex [-v] pfbfile [pfafile]\n";

INSTANTIATE_TEST_SUITE_P(Fonthex, CommandLine,
    ::testing::Values(CommandCase{ "NoArguments", {}, BANNER },
        CommandCase{ "VerboseAlone", { "-v" }, BANNER },
        CommandCase{ "InvalidLetter", { "-x", "f.pfb" }, "fonthex: x invalid option\n" },
        CommandCase{ "InvalidAfterV", { "-vx", "f.pfb" }, "fonthex: x invalid option\n" },
        CommandCase{ "FirstBadLetterReported", { "-vqz" }, "fonthex: q invalid option\n" },
        CommandCase{ "DoubleDash", { "--", "f.pfb" }, "fonthex: - invalid option\n" },
        CommandCase{ "ThreeFiles", { "f.pfb", "a.pfa", "b.pfa" }, USAGE },
        CommandCase{ "OptionAfterTwoFiles", { "-v", "f.pfb", "a.pfa", "-v" }, USAGE },
        CommandCase{ "MissingInput", { "missing.pfb" }, "Can't open missing.pfb\n" },
        CommandCase{ "MissingInputNamedOutput", { "-v", "missing.pfb", "out.pfa" },
            "Can't open missing.pfb\n" },
        CommandCase{ "OutputInMissingFolder", { "f.pfb", "no/such/out.pfa" },
            "Can't open no/such/out.pfa\n" },
        CommandCase{ "OutputIsAFolder", { "f.pfb", "." }, "Can't open .\n" }),
    RowName());

TEST(FonthexArguments, OptionAfterInputIsOutputName)
{
    TempDir dir;
    dir.write("f.pfb", SMALL_FONT);
    const RunResult r = fonthex(dir, { "f.pfb", "-v" });
    EXPECT_EQ(read_file(dir.file("-v")), "%!\n010203\n");
    EXPECT_FALSE(fs::exists(dir.file("f.pfa")));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(FonthexArguments, OutputExistingFileIsReplaced)
{
    TempDir dir;
    dir.write("f.pfb", SMALL_FONT);
    dir.write("out.pfa", std::string(1000, 'z'));
    const RunResult r = fonthex(dir, { "f.pfb", "out.pfa" });
    EXPECT_EQ(read_file(dir.file("out.pfa")), "%!\n010203\n");
    EXPECT_EQ(r.status, 0);
}

// The output name made from the input name: the extension begins at the first dot of the
// last component.
struct NameCase {
    std::string name;
    std::string input;
    std::string output;
};

class OutputName : public ::testing::TestWithParam<NameCase> { };

TEST_P(OutputName, ReplacesExtension)
{
    const NameCase& c = GetParam();
    TempDir dir;
    fs::create_directories(dir.path() / fs::path(c.input).parent_path());
    dir.write(c.input, SMALL_FONT);
    const RunResult r = fonthex(dir, { c.input });
    EXPECT_EQ(read_file(dir.file(c.output)), "%!\n010203\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Fonthex, OutputName,
    ::testing::Values(NameCase{ "InFolder", "fonts/serif.pfb", "fonts/serif.pfa" },
        NameCase{ "DotInFolderOnly", "a.b/serif", "a.b/serif.pfa" },
        NameCase{ "FirstDotCounts", "serif.old.pfb", "serif.pfa" },
        NameCase{ "TrailingDot", "serif.", "serif.pfa" },
        NameCase{ "LeadingDotIsAllExtension", "fonts/.pfb", "fonts/.pfa" },
        NameCase{ "LeadingDotWithoutFolder", ".serif.pfb", ".pfa" },
        NameCase{ "CaseMatters", "serif.PFA", "serif.pfa" },
        NameCase{ "NoExtension", "serif", "serif.pfa" }),
    RowName());

// An output that resolves to the input is refused before it is opened, so the input is
// never truncated.
struct SameFileCase {
    std::string name;
    std::string input;
    std::vector<std::string> args;
    std::string err;
};

class SameFile : public ::testing::TestWithParam<SameFileCase> { };

TEST_P(SameFile, RefusedAndInputKept)
{
    const SameFileCase& c = GetParam();
    TempDir dir;
    dir.write(c.input, SMALL_FONT);
    ASSERT_EQ(link(dir.file(c.input).c_str(), dir.file("hard.pfa").c_str()), 0);
    ASSERT_EQ(symlink(c.input.c_str(), dir.file("soft.pfa").c_str()), 0);
    const RunResult r = fonthex(dir, c.args);
    EXPECT_EQ(read_file(dir.file(c.input)), SMALL_FONT);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Fonthex, SameFile,
    ::testing::Values(SameFileCase{ "InputAlreadyPfa", "f.pfa", { "-v", "f.pfa" },
                          "f.pfa: output file is the input file.\n" },
        SameFileCase{
            "SameName", "f.pfb", { "f.pfb", "f.pfb" }, "f.pfb: output file is the input file.\n" },
        SameFileCase{ "OtherPath", "f.pfb", { "f.pfb", "./f.pfb" },
            "./f.pfb: output file is the input file.\n" },
        SameFileCase{ "HardLink", "f.pfb", { "f.pfb", "hard.pfa" },
            "hard.pfa: output file is the input file.\n" },
        SameFileCase{ "SymbolicLink", "f.pfb", { "f.pfb", "soft.pfa" },
            "soft.pfa: output file is the input file.\n" }),
    RowName());

TEST(FonthexFiles, SegmentsAcrossReadChunks)
{
    // Longer than the program's read chunk, so lines meet chunk boundaries.
    TempDir dir;
    const std::string font = segment(1, "%!FontType1\r\n") + segment(2, pattern(200001, 7))
        + segment(2, pattern(61440, 8)) + segment(1, pattern(70000, 9)) + END;
    dir.write("f.pfb", font);
    const RunResult r = fonthex(dir, { "f.pfb" });
    EXPECT_EQ(check_round_trip(font, read_file(dir.file("f.pfa"))), "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(FonthexOutput, WriteErrors)
{
    TempDir dir;
    dir.write("f.pfb", SMALL_FONT);
    const std::string full = "fonthex: write error: No space left on device\n";
    {
        SCOPED_TRACE("output file");
        const RunResult r = fonthex(dir, { "f.pfb", "/dev/full" });
        EXPECT_EQ(r.err, full);
        EXPECT_EQ(r.status, 1);
    }
    {
        SCOPED_TRACE("verbose lines");
        RunOptions options;
        options.stdout_path = "/dev/full";
        const RunResult r = fonthex(dir, { "-v", "f.pfb" }, options);
        EXPECT_EQ(r.err, full);
        EXPECT_EQ(r.status, 1);
    }
    {
        SCOPED_TRACE("failure keeps its own status and message");
        dir.write("bad.pfb", "x");
        const RunResult r = fonthex(dir, { "bad.pfb", "/dev/full" });
        EXPECT_EQ(r.err, "bad.pfb: not a pfb file.\n");
        EXPECT_EQ(r.status, 1);
    }
}

// Fonts shipped by the system, where there are some.
std::vector<fs::path> system_fonts()
{
    std::vector<fs::path> fonts;
    for (const char* folder : { "/usr/share/fonts/X11/Type1", "/usr/share/fonts/type1" }) {
        std::error_code ignored;
        for (fs::recursive_directory_iterator it(folder, ignored), end; it != end;
             it.increment(ignored))
            if (it->path().extension() == ".pfb")
                fonts.push_back(it->path());
    }
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

TEST(FonthexFiles, SystemFontsRoundTrip)
{
    const std::vector<fs::path> fonts = system_fonts();
    if (fonts.empty())
        GTEST_SKIP() << "no *.pfb fonts installed";
    TempDir dir;
    // The first, the last and one between: a few are enough.
    for (const std::size_t i : { std::size_t{ 0 }, fonts.size() / 2, fonts.size() - 1 }) {
        SCOPED_TRACE(fonts[i].string());
        const RunResult r = fonthex(dir, { fonts[i].string(), "out.pfa" });
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(
            check_round_trip(read_file(fonts[i].string()), read_file(dir.file("out.pfa"))), "");
    }
}

} // namespace
