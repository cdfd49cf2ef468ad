#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "program.h"

namespace {

using namespace std::string_literals;

struct Pixel {
    unsigned x;
    unsigned y;
};

// Every pixel of the rectangle from (x0, y0) to (x1, y1), corners included.
std::vector<Pixel> rectangle(unsigned x0, unsigned y0, unsigned x1, unsigned y1)
{
    std::vector<Pixel> pixels;
    for (unsigned y = y0; y <= y1; ++y)
        for (unsigned x = x0; x <= x1; ++x)
            pixels.push_back({ x, y });
    return pixels;
}

std::string size_line(unsigned width, unsigned height)
{
    return std::to_string(width) + " " + std::to_string(height) + "\n";
}

// A P4 image, its rows padded to whole bytes, `ink` black.
std::string p4(unsigned width, unsigned height, const std::vector<Pixel>& ink)
{
    const std::size_t row = (width + 7) / 8;
    std::string raster(row * height, '\0');
    for (const Pixel& p : ink)
        raster[p.y * row + p.x / 8]
            = static_cast<char>(raster[p.y * row + p.x / 8] | (0x80 >> (p.x % 8)));
    return "P4\n" + size_line(width, height) + raster;
}

// A P6 image with maxval 255, white everywhere but `ink`, which is black.
std::string p6(unsigned width, unsigned height, const std::vector<Pixel>& ink)
{
    std::string raster(3 * std::size_t{ width } * height, '\xff');
    for (const Pixel& p : ink)
        raster.replace(3 * (std::size_t{ p.y } * width + p.x), 3, 3, '\0');
    return "P6\n" + size_line(width, height) + "255\n" + raster;
}

std::string box(const std::string& whole, const std::string& fine)
{
    return "%%BoundingBox: " + whole + "\n%%HiResBoundingBox: " + fine + "\n";
}

const std::string worked_p4 = p4(100, 50, rectangle(10, 5, 19, 9));
const std::string worked_p6 = p6(100, 50, rectangle(10, 5, 19, 9));
const std::string worked_72 = box("10 40 20 45", "10.000000 40.000000 20.000000 45.000000");
const std::string worked_300 = box("2 9 5 11", "2.400000 9.600000 4.800000 10.800000");
const std::string one_pixel = box("0 0 1 1", "0.000000 0.000000 1.000000 1.000000");
const std::string not_an_image
    = "rasterext: ERROR -- - STDIN - is not in ppmraw or pbmraw format\n";
const std::string truncated
    = "rasterext: WARNING -- fread incomplete - file - STDIN - seems to be corrupt\n";
const std::string version
    = "rasterext: rasterext Version $Revision: 1.18 $ $Date: 2009-10-13 15:03:49 $\n";
const std::string help = "rasterext: Version $Revision: 1.18 $ $Date: 2009-10-13 15:03:49 $\n"
                         " usage: rasterext [-l] [-r resolution] [-V] [filename]\n"
                         " -l: loose bounding box (rasterext is expanded by 1 point)\n"
                         " -r: resolution of picture in dpi\n"
                         " -V: version information\n"
                         " -h: this help\n"
                         " rasterext reads a rawppm or rawpbm file and prints out the\n"
                         " bounding box of the image. If no filename is specified\n"
                         " input is read from standard input.\n";

std::string unknown(const std::string& arg)
{
    return "rasterext: ERROR -- unknown option " + arg + "\n call rasterext -h for help on usage\n";
}

std::string invalid(const std::string& arg)
{
    return "rasterext: ERROR -- invalid resolution " + arg + "\n";
}

// One run with the image on standard input.
struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err = {};
    int status = 0;
    std::optional<std::string> stdin_path = {}; // standard input from this file, not `input`
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class Runs : public ::testing::TestWithParam<Case> { };

TEST_P(Runs, GiveExactOutputErrorsAndStatus)
{
    const Case& c = GetParam();
    const RunResult r = run_suite("rasterext", c.args, c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Worked, Runs,
    ::testing::Values(Case{ "P4Tight72", {}, worked_p4, worked_72 },
        Case{ "P4Loose72", { "-l" }, worked_p4,
            box("9 39 21 46", "9.999999 39.999999 20.000001 45.000001") },
        Case{ "P4Tight300", { "-r", "300" }, worked_p4, worked_300 },
        Case{ "P4Loose300", { "-r", "300", "-l" }, worked_p4,
            box("1 8 5 11", "2.399999 9.599999 4.800001 10.800001") },
        Case{ "P6Tight72", {}, worked_p6, worked_72 },
        Case{ "P6Tight300", { "-r", "300" }, worked_p6, worked_300 },
        Case{ "TrailingDataIgnored", {}, worked_p6 + std::string(200000, 'x'), worked_72 }),
    RowName());

INSTANTIATE_TEST_SUITE_P(Ink, Runs,
    ::testing::Values(Case{ "NoInkKeepsStartingBox", {}, p4(100, 50, {}),
                          box("99 49 1 1", "99.000000 49.000000 1.000000 1.000000") },
        Case{ "CornersTight", {}, p6(100, 50, { { 0, 0 }, { 99, 0 }, { 0, 49 }, { 99, 49 } }),
            box("0 0 100 50", "0.000000 0.000000 100.000000 50.000000") },
        Case{ "CornersLooseStopsAtZero", { "-l" },
            p4(100, 50, { { 0, 0 }, { 99, 0 }, { 0, 49 }, { 99, 49 } }),
            box("0 0 101 51", "0.000000 0.000000 100.000001 50.000001") },
        Case{ "TopBitIsLeftmost", {}, "P4\n16 1\n\x84\x00"s,
            box("0 0 6 1", "0.000000 0.000000 6.000000 1.000000") },
        Case{ "LowBitOfLastByte", {}, "P4\n16 1\n\x00\x01"s,
            box("15 0 16 1", "15.000000 0.000000 16.000000 1.000000") },
        Case{ "FillBitsIgnored", {}, "P4\n3 1\n\xff",
            box("0 0 3 1", "0.000000 0.000000 3.000000 1.000000") },
        Case{ "OnlyFillBitsIsNoInk", {}, "P4\n3 1\n\x1f",
            box("2 0 1 1", "2.000000 0.000000 1.000000 1.000000") },
        Case{ "FillOnlyRowThenNinthPixel", {}, "P4\n9 2\n\x00\x7f\x00\x80"s,
            box("8 0 9 1", "8.000000 0.000000 9.000000 1.000000") },
        Case{ "InkInsideWords", {}, p4(200, 1, { { 19, 0 }, { 171, 0 } }),
            box("19 0 172 1", "19.000000 0.000000 172.000000 1.000000") },
        Case{ "InkInBytesAfterLastWord", {}, p4(200, 2, { { 193, 0 }, { 199, 1 } }),
            box("193 0 200 2", "193.000000 0.000000 200.000000 2.000000") },
        Case{ "P6SingleSamplesInsideWords", {},
            "P6\n10 1\n255\n" + std::string(11, '\xff') + '\0' + std::string(6, '\xff') + '\0'
                + std::string(11, '\xff'),
            box("3 0 7 1", "3.000000 0.000000 7.000000 1.000000") },
        Case{ "P6OneSampleOffWhite", {}, "P6\n3 1\n255\n\xff\xff\xff\xff\xff\xfe\xff\xff\xff",
            box("1 0 2 1", "1.000000 0.000000 2.000000 1.000000") },
        Case{ "P6SmallMaxvalIsWhite", {}, "P6\n2 1\n15\n\xff\xff\xff\x0f\x0f\x0f", one_pixel },
        Case{ "P6MaxvalLineWithoutNumber", {}, "P6\n2 1\nx\n\x00\x00\x00\x09\x09\x09"s,
            box("1 0 2 1", "1.000000 0.000000 2.000000 1.000000") },
        Case{ "P6CommentTakenAsMaxval", {}, "P6\n2 1\n#255\n\xff\xff\xff\x00\x00\x00"s, one_pixel },
        Case{ "P6TwoByteSamples", {}, "P6\n2 1\n65535\n" + std::string(11, '\xff') + "\xfe",
            box("1 0 2 1", "1.000000 0.000000 2.000000 1.000000") },
        Case{ "P6TwoByteWhiteIsMaxval", {},
            "P6\n2 1\n256\n\x00\xff\x00\xff\x00\xff\x01\x00\x01\x00\x01\x00"s, one_pixel },
        Case{ "P6LastPixelOfFirstBlock", {}, p6(2728, 1, { { 1363, 0 } }),
            box("1363 0 1364 1", "1363.000000 0.000000 1364.000000 1.000000") },
        Case{ "P6FirstPixelOfSecondBlock", {}, p6(2728, 1, { { 1364, 0 } }),
            box("1364 0 1365 1", "1364.000000 0.000000 1365.000000 1.000000") },
        Case{ "P6PixelAfterWholeBlock", {}, p6(1365, 2, { { 1364, 1 }, { 0, 1 } }),
            box("0 0 1365 1", "0.000000 0.000000 1365.000000 1.000000") },
        Case{ "P4FirstByteOfSecondBlock", {}, p4(32744, 1, { { 32736, 0 } }),
            box("32736 0 32737 1", "32736.000000 0.000000 32737.000000 1.000000") },
        Case{ "InkInSecondReadBlock", {}, p4(8, 200000, { { 3, 131072 } }),
            box("3 68927 4 68928", "3.000000 68927.000000 4.000000 68928.000000") },
        Case{ "WidthZeroReadsNoRows", {}, "P4\n0 5\n",
            box("0 4 1 1", "0.000000 4.000000 1.000000 1.000000") },
        Case{ "HeightZero", {}, "P6\n3 0\n255\n",
            box("2 0 1 0", "2.000000 0.000000 1.000000 0.000000") },
        Case{ "EdgesPast32Bits", { "-r", "1" }, "P4\n4294967295 0\n",
            box("309237645168 0 72 0", "309237645168.000000 0.000000 72.000000 0.000000") }),
    RowName());

INSTANTIATE_TEST_SUITE_P(Header, Runs,
    ::testing::Values(
        Case{ "LinesBeforeMagicSkipped", {}, "junk\nP4 x\nP6\r\nP4\n8 1\n\x80", one_pixel },
        Case{ "Line1022BeforeMagic", {}, std::string(1022, 'x') + "\nP4\n8 1\n\x80", one_pixel },
        Case{ "Line1023BeforeMagic", {}, std::string(1023, 'x') + "\nP4\n8 1\n\x80", one_pixel },
        Case{ "Line1024BeforeMagic", {}, std::string(1024, 'x') + "\nP4\n8 1\n\x80", one_pixel },
        Case{ "MagicAtEndOfLongLine", {}, std::string(1023, 'x') + "P4\n8 1\n\x80", "",
            not_an_image },
        Case{ "MagicWithSize", {}, "P4 8 1\n\x80", "", not_an_image },
        Case{ "MagicWithCarriageReturn", {}, "P6\r\n1 1\n255\n\xff\xff\xff", "", not_an_image },
        Case{ "OtherMagic", {}, "P5\n8 1\n255\n\x80", "", not_an_image },
        Case{ "EmptyInput", {}, "", "", not_an_image },
        Case{ "CommentsBeforeSize", {}, "P4\n# one\n#\n8 1\n\x80", one_pixel },
        Case{ "LongComment", {}, "P4\n#" + std::string(1100, 'c') + "\n8 1\n\x80", one_pixel },
        Case{ "CommentAfterSizeIsRaster", {}, "P4\n8 1\n# c\n",
            box("2 0 8 1", "2.000000 0.000000 8.000000 1.000000") },
        Case{ "EndWhileSkippingComments", {}, "P4\n# c\n", "", not_an_image },
        Case{ "EndInCommentWithoutLineFeed", {}, "P4\n# c", "", not_an_image },
        Case{ "SizeWithOneNumber", {}, "P4\n8\n\x80", "", not_an_image },
        Case{ "NegativeSize", {}, "P4\n-8 1\n\x80", "", not_an_image },
        Case{ "SizePast32Bits", {}, "P4\n4294967296 1\n\x80", "", not_an_image },
        Case{ "LargestMaxval", {},
            "P6\n1 2\n65535\n" + std::string(6, '\xff') + "\xff\xfe"s + std::string(4, '\xff'),
            box("0 0 1 1", "0.000000 0.000000 1.000000 1.000000") },
        Case{ "MaxvalPastTwoBytes", {}, "P6\n2 1\n65536\n" + std::string(12, '\xff'), "",
            not_an_image },
        Case{ "MaxvalBetweenTwoBytesAnd32Bits", {}, "P6\n2 1\n70000\n" + std::string(12, '\xff'),
            "", not_an_image },
        Case{ "MaxvalPast32Bits", {}, "P6\n1 1\n4294967296\n" + std::string(6, '\0'), "",
            not_an_image },
        Case{ "MaxvalPast64Bits", {}, "P6\n1 1\n99999999999999999999999\n" + std::string(6, '\0'),
            "", not_an_image },
        Case{ "SizeWithBlanksAndText", {}, "P4\n 8\t+1 dots\n\x80", one_pixel },
        Case{ "SizeLineAtEnd", {}, "P4\n8 1", box("7 0 1 1", "7.000000 0.000000 1.000000 1.000000"),
            truncated }),
    RowName());

INSTANTIATE_TEST_SUITE_P(Truncated, Runs,
    ::testing::Values(
        Case{ "BoxOfRowsRead", {},
            worked_p4.substr(0, worked_p4.size() - std::size_t{ 13 } * 43 + 5),
            box("10 43 20 45", "10.000000 43.000000 20.000000 45.000000"), truncated },
        Case{ "CutInSecondReadBlock", {},
            p4(8, 200000, { { 1, 131071 }, { 5, 131073 } }).substr(0, 12 + 131073),
            box("1 68928 2 68929", "1.000000 68928.000000 2.000000 68929.000000"), truncated },
        Case{ "NoRowRead", {}, "P6\n100 50\n255\n",
            box("99 49 1 1", "99.000000 49.000000 1.000000 1.000000"), truncated },
        Case{ "NoMaxvalLine", {}, "P6\n1 1\n",
            box("0 0 1 1", "0.000000 0.000000 1.000000 1.000000"), truncated }),
    RowName());

INSTANTIATE_TEST_SUITE_P(Options, Runs,
    ::testing::Values(Case{ "Version", { "-V" }, worked_p4, version },
        Case{ "LongVersion", { "x", "--version", "-q" }, "", version },
        Case{ "Help", { "-h" }, "", help },
        Case{ "LongHelpBeforeUnknown", { "--help", "-q" }, "", help },
        Case{ "UnknownBeforeHelp", { "-q", "-h" }, "", "", unknown("-q"), 1 },
        Case{ "ResolutionInSameArgument", { "-r300" }, worked_p4, "", unknown("-r300"), 1 },
        Case{ "CombinedLetters", { "-lV" }, "", "", unknown("-lV"), 1 },
        Case{ "LoneDash", { "-" }, worked_p4, "", unknown("-"), 1 },
        Case{ "OtherLongOption", { "--loose" }, "", "", unknown("--loose"), 1 },
        Case{ "MissingResolution", { "-r" }, worked_p4, worked_72,
            "rasterext: ERROR -- Missing resolution after -r\n" },
        Case{ "MissingResolutionKeepsEarlier", { "-r", "300", "-r" }, worked_p4, worked_300,
            "rasterext: ERROR -- Missing resolution after -r\n" },
        Case{ "ZeroResolution", { "-r", "0" }, worked_p4, "", invalid("0"), 1 },
        Case{ "NegativeResolution", { "-r", "-300" }, worked_p4, "", invalid("-300"), 1 },
        Case{ "TextResolution", { "-r", "abc" }, worked_p4, "", invalid("abc"), 1 },
        Case{ "EmptyResolution", { "-r", "" }, worked_p4, "", invalid(""), 1 },
        Case{ "OptionTakenAsResolution", { "-r", "-l" }, worked_p4, "", invalid("-l"), 1 },
        Case{
            "ResolutionPastInt", { "-r", "2147483648" }, worked_p4, "", invalid("2147483648"), 1 },
        Case{ "LargestResolution", { "-r", "2147483647" }, worked_p4,
            box("0 0 1 1", "0.000000 0.000001 0.000001 0.000002") },
        Case{ "LastResolutionCounts", { "-r", "0", "-r", "72" }, worked_p4, worked_72 },
        Case{ "VersionBeforeBadResolutionCheck", { "-r", "0", "-V" }, "", version }),
    RowName());

TEST(RasterextFiles, NamedFileIsReadAndNamedInMessages)
{
    TempDir dir;
    const std::string good = dir.write("good.pbm", worked_p4);
    const std::string cut = dir.write("cut.ppm", "P6\n2 2\n255\n\xff\xff\xff");
    const std::string text = dir.write("notes.txt", "P4 8 1\n");
    const std::string missing = dir.file("missing.pbm");
    const std::vector<Case> cases{
        { "File", { good }, "", worked_72 },
        { "LastNameWins", { missing, "-l", good, "-l" }, "",
            box("9 39 21 46", "9.999999 39.999999 20.000001 45.000001") },
        { "Missing", { good, missing }, worked_p4, "",
            "rasterext: ERROR -- could not open file " + missing + "\n" },
        { "Truncated", { cut }, "", box("1 1 1 1", "1.000000 1.000000 1.000000 1.000000"),
            "rasterext: WARNING -- fread incomplete - file " + cut + " seems to be corrupt\n" },
        { "NotAnImage", { text }, "", "",
            "rasterext: ERROR -- " + text + " is not in ppmraw or pbmraw format\n" },
        { "DirectoryFailsToRead", { dir.path().string() }, "", "",
            "rasterext: ERROR -- read error on " + dir.path().string() + ": Is a directory\n", 1 },
        { "StandardInputFailsToRead", {}, "", "",
            "rasterext: ERROR -- read error on - STDIN -: Is a directory\n", 1,
            dir.path().string() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.input = c.input;
        options.stdin_path = c.stdin_path;
        const RunResult r = run_program(program_path("rasterext"), c.args, options);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocation limit stands in for a machine without the memory. A row of
// 1431655766 pixels of three bytes needs 4294967298 bytes, which 32 bits would make 2.
TEST(RasterextMemory, RowTooLargeToAllocate)
{
    setenv("ASAN_OPTIONS",
        "abort_on_error=1:detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=64", 1);
    const RunResult r
        = run_suite("rasterext", {}, "P6\n1431655766 1\n255\n\xff\xff\xff\xff\xff\xff");
    unsetenv("ASAN_OPTIONS");
    // The sanitizer's own note on the refused allocation comes first.
    const std::string err = r.err.starts_with("==") ? r.err.substr(r.err.find('\n') + 1) : r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(err, "rasterext: ERROR -- not enough memory to read in one row of the picture\n");
    EXPECT_EQ(r.status, 0);
}
#endif

} // namespace
