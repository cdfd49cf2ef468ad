/*
 * Tests the rasterext program from the outside. Each row in the tables holds arguments, standard
 * input, the exact expected output and error text, and sometimes an exit status. A row is handed
 * to run_row with the program's name, and expect_run checks the result against the same row.
 * Helpers build P4 and P6 images in memory with chosen black pixels, and format the two box lines
 * the program prints. Other tests run in a temporary folder of named files (including sparse
 * images past 2 and 4 GiB), give a directory as standard input, and use a sanitizer allocation
 * limit to force a row too large to allocate.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program.h"
#include "rasterext.h"

namespace {

using namespace std::string_literals;

// Column x counts from the left and row y from the top, both from 0, as in the raster; the
// expected boxes count y from the bottom instead.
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
    // Each row takes whole bytes: 100 pixels need (100 + 7) / 8 = 13 bytes, the last 4 bits of
    // which are fill.
    const std::size_t row = (width + 7) / 8;
    std::string raster(row * height, '\0');
    // The top bit of a byte is its leftmost pixel: pixel 10 of a row sets 0x80 >> 2 = 0x20 in byte
    // 10 / 8 = 1.
    for (const Pixel& p : ink)
        raster[p.y * row + p.x / 8]
            = static_cast<char>(raster[p.y * row + p.x / 8] | (0x80 >> (p.x % 8)));
    return "P4\n" + size_line(width, height) + raster;
}

// A P6 image with maxval 255, white everywhere but `ink`, which is black.
std::string p6(unsigned width, unsigned height, const std::vector<Pixel>& ink)
{
    // Every sample starts at 0xff, which is the maxval, so the image is white; each ink pixel has
    // its three samples set to 0. The size is taken in std::size_t so that a large width times
    // height does not wrap in unsigned.
    std::string raster(3 * std::size_t{ width } * height, '\xff');
    for (const Pixel& p : ink)
        raster.replace(3 * (std::size_t{ p.y } * width + p.x), 3, 3, '\0');
    return "P6\n" + size_line(width, height) + "255\n" + raster;
}

std::string box(const std::string& whole, const std::string& fine)
{
    return "%%BoundingBox: " + whole + "\n%%HiResBoundingBox: " + fine + "\n";
}

// A box whose fine edges are the whole ones.
std::string whole_box(std::uint64_t x0, std::uint64_t y0, std::uint64_t x1, std::uint64_t y1)
{
    std::string whole;
    std::string fine;
    // Whole edges are printed as integers and fine edges with six decimals, so a box from integer
    // edges reads 10 40 20 45 and 10.000000 40.000000 20.000000 45.000000.
    for (const std::uint64_t edge : { x0, y0, x1, y1 }) {
        whole += (whole.empty() ? "" : " ") + std::to_string(edge);
        fine += (fine.empty() ? "" : " ") + std::to_string(edge) + ".000000";
    }
    return box(whole, fine);
}

// Rows are compared with white in blocks: the P6 pixels of one, and the P4 pixels.
constexpr unsigned WHITE_PIXELS = WHITE_BLOCK_SIZE / 3;
// A P4 block of 4092 bytes holds 32736 pixels, against 1364 pixels for P6.
constexpr unsigned WHITE_BITS = WHITE_BLOCK_SIZE * 8;

// An image of one byte a row reads READ_ROWS rows a block; TALL rows take a block and a half,
// after a header of TALL_HEADER bytes.
constexpr unsigned READ_ROWS = READ_BLOCK_SIZE;
// With one byte a row, a read block is 131072 rows, so TALL is 131072 + 65536 = 196608 rows.
constexpr unsigned TALL = READ_ROWS + READ_ROWS / 2;
// The header is the whole image less its raster of TALL one-byte rows; cutting an image after
// TALL_HEADER + n bytes keeps n rows.
const std::size_t TALL_HEADER = p4(8, TALL, {}).size() - TALL;

// The worked image is 100 by 50 with ink in columns 10 to 19 and rows 5 to 9. The box counts y
// from the bottom and puts the right and top edges after the last ink: x runs from 10 to 20, and y
// from 50 - 1 - 9 = 40 to 50 - 5 = 45.
const std::string WORKED_P4 = p4(100, 50, rectangle(10, 5, 19, 9));
const std::string WORKED_P6 = p6(100, 50, rectangle(10, 5, 19, 9));
const std::string WORKED_72 = whole_box(10, 40, 20, 45);
// At 300 dpi a pixel is 72 / 300 = 0.24 points, so the edges 10 40 20 45 become 2.4 9.6 4.8 10.8.
// The whole box rounds the lower edges down and the upper edges up: 2 9 5 11.
const std::string WORKED_300 = box("2 9 5 11", "2.400000 9.600000 4.800000 10.800000");
const std::string ONE_PIXEL = whole_box(0, 0, 1, 1);
const std::string NOT_AN_IMAGE
    = "rasterext: ERROR -- - STDIN - is not in ppmraw or pbmraw format\n";
const std::string CORRUPT
    = "rasterext: WARNING -- fread incomplete - file - STDIN - seems to be corrupt\n";
const std::string VERSION
    = "rasterext: rasterext Version $Revision: 1.18 $ $Date: 2009-10-13 15:03:49 $\n";
const std::string HELP = "rasterext: Version $Revision: 1.18 $ $Date: 2009-10-13 15:03:49 $\n"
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

// The worked image with the resolution `value`, which is refused.
Row invalid_resolution(std::string name, const std::string& value)
{
    // A refused resolution ends the run with status 1, prints no box and names the value as given.
    return { .name = std::move(name),
        .args = { "-r", value },
        .input = WORKED_P4,
        .err = "rasterext: ERROR -- invalid resolution " + value + "\n",
        .status = 1 };
}

// One run with the row's input on standard input.
using Runs = RowTest;

// Each row is one run of the program with the row's arguments and input.
TEST_P(Runs, GiveExactOutputErrorsAndStatus)
{
    expect_run(run_row(GetParam(), "rasterext"), GetParam());
}

// At 144 dpi a pixel is half a point, so 10 40 20 45 becomes 5 20 10 22.5 and the whole box 5 20
// 10 23. -l widens the 72-dpi box to 9 39 21 46. Bytes after the last row are never looked at.
const Row WORKED[] = {
    { .name = "P4Tight72", .input = WORKED_P4, .out = WORKED_72 },
    { .name = "P4Loose72",
        .args = { "-l" },
        .input = WORKED_P4,
        .out = box("9 39 21 46", "9.999999 39.999999 20.000001 45.000001") },
    { .name = "P4Tight300", .args = { "-r", "300" }, .input = WORKED_P4, .out = WORKED_300 },
    { .name = "P4Loose300",
        .args = { "-r", "300", "-l" },
        .input = WORKED_P4,
        .out = box("1 8 5 11", "2.399999 9.599999 4.800001 10.800001") },
    { .name = "P6Tight72", .input = WORKED_P6, .out = WORKED_72 },
    { .name = "P6Tight300", .args = { "-r", "300" }, .input = WORKED_P6, .out = WORKED_300 },
    // The first ink byte shares a word with white ones: a big-endian machine once took the
    // last of them for it.
    { .name = "P4Tight144",
        .args = { "-r", "144" },
        .input = WORKED_P4,
        .out = box("5 20 10 23", "5.000000 20.000000 10.000000 22.500000") },
    { .name = "P6Tight144",
        .args = { "-r", "144" },
        .input = WORKED_P6,
        .out = box("5 20 10 23", "5.000000 20.000000 10.000000 22.500000") },
    { .name = "TrailingDataIgnored",
        .input = WORKED_P6 + std::string(200000, 'x'),
        .out = WORKED_72 },
};
INSTANTIATE_TEST_SUITE_P(Worked, Runs, ::testing::ValuesIn(WORKED), RowName());

// Without ink the box keeps its starting edges, width - 1, height - 1, 1, 1: 99 49 1 1 for 100 by
// 50. The edges use 64 bits: width 4294967295 at 1 dpi gives a left edge of 4294967294 × 72 =
// 309237645168. In CornersLooseStopsAtZero, -l leaves lower edges already at 0 unchanged.
const Row INK[] = {
    { .name = "NoInkKeepsStartingBox", .input = p4(100, 50, {}), .out = whole_box(99, 49, 1, 1) },
    { .name = "CornersTight",
        .input = p6(100, 50, { { 0, 0 }, { 99, 0 }, { 0, 49 }, { 99, 49 } }),
        .out = whole_box(0, 0, 100, 50) },
    { .name = "CornersLooseStopsAtZero",
        .args = { "-l" },
        .input = p4(100, 50, { { 0, 0 }, { 99, 0 }, { 0, 49 }, { 99, 49 } }),
        .out = box("0 0 101 51", "0.000000 0.000000 100.000001 50.000001") },
    { .name = "TopBitIsLeftmost", .input = "P4\n16 1\n\x84\x00"s, .out = whole_box(0, 0, 6, 1) },
    { .name = "LowBitOfLastByte", .input = "P4\n16 1\n\x00\x01"s, .out = whole_box(15, 0, 16, 1) },
    { .name = "FillBitsIgnored", .input = "P4\n3 1\n\xff", .out = whole_box(0, 0, 3, 1) },
    { .name = "OnlyFillBitsIsNoInk", .input = "P4\n3 1\n\x1f", .out = whole_box(2, 0, 1, 1) },
    { .name = "FillOnlyRowThenNinthPixel",
        .input = "P4\n9 2\n\x00\x7f\x00\x80"s,
        .out = whole_box(8, 0, 9, 1) },
    { .name = "InkInsideWords",
        .input = p4(200, 1, { { 19, 0 }, { 171, 0 } }),
        .out = whole_box(19, 0, 172, 1) },
    { .name = "InkInBytesAfterLastWord",
        .input = p4(200, 2, { { 193, 0 }, { 199, 1 } }),
        .out = whole_box(193, 0, 200, 2) },
    { .name = "P6SingleSamplesInsideWords",
        .input = "P6\n10 1\n255\n" + std::string(11, '\xff') + '\0' + std::string(6, '\xff') + '\0'
            + std::string(11, '\xff'),
        .out = whole_box(3, 0, 7, 1) },
    { .name = "P6OneSampleOffWhite",
        .input = "P6\n3 1\n255\n\xff\xff\xff\xff\xff\xfe\xff\xff\xff",
        .out = whole_box(1, 0, 2, 1) },
    { .name = "P6SmallMaxvalIsWhite",
        .input = "P6\n2 1\n15\n\xff\xff\xff\x0f\x0f\x0f",
        .out = ONE_PIXEL },
    { .name = "P6MaxvalLineWithoutNumber",
        .input = "P6\n2 1\nx\n\x00\x00\x00\x09\x09\x09"s,
        .out = whole_box(1, 0, 2, 1) },
    { .name = "P6CommentTakenAsMaxval",
        .input = "P6\n2 1\n#255\n\xff\xff\xff\x00\x00\x00"s,
        .out = ONE_PIXEL },
    { .name = "P6TwoByteSamples",
        .input = "P6\n2 1\n65535\n" + std::string(11, '\xff') + "\xfe",
        .out = whole_box(1, 0, 2, 1) },
    { .name = "P6TwoByteWhiteIsMaxval",
        .input = "P6\n2 1\n256\n\x00\xff\x00\xff\x00\xff\x01\x00\x01\x00\x01\x00"s,
        .out = ONE_PIXEL },
    { .name = "P6LastPixelOfFirstBlock",
        .input = p6(2 * WHITE_PIXELS, 1, { { WHITE_PIXELS - 1, 0 } }),
        .out = whole_box(WHITE_PIXELS - 1, 0, WHITE_PIXELS, 1) },
    { .name = "P6FirstPixelOfSecondBlock",
        .input = p6(2 * WHITE_PIXELS, 1, { { WHITE_PIXELS, 0 } }),
        .out = whole_box(WHITE_PIXELS, 0, WHITE_PIXELS + 1, 1) },
    { .name = "P6PixelAfterWholeBlock",
        .input = p6(WHITE_PIXELS + 1, 2, { { WHITE_PIXELS, 1 }, { 0, 1 } }),
        .out = whole_box(0, 0, WHITE_PIXELS + 1, 1) },
    { .name = "P4FirstByteOfSecondBlock",
        .input = p4(WHITE_BITS + 8, 1, { { WHITE_BITS, 0 } }),
        .out = whole_box(WHITE_BITS, 0, WHITE_BITS + 1, 1) },
    { .name = "InkInSecondReadBlock",
        .input = p4(8, TALL, { { 3, READ_ROWS } }),
        .out = whole_box(3, TALL - READ_ROWS - 1, 4, TALL - READ_ROWS) },
    { .name = "WidthZeroReadsNoRows", .input = "P4\n0 5\n", .out = whole_box(0, 4, 1, 1) },
    { .name = "HeightZero", .input = "P6\n3 0\n255\n", .out = whole_box(2, 0, 1, 0) },
    { .name = "EdgesPast32Bits",
        .args = { "-r", "1" },
        .input = "P4\n4294967295 0\n",
        .out = whole_box(309237645168, 0, 72, 0) },
};
INSTANTIATE_TEST_SUITE_P(Ink, Runs, ::testing::ValuesIn(INK), RowName());

// The magic must be a line of its own that reads exactly P4 or P6. Earlier lines of any length are
// skipped, including "P4 x" and "P6\r". Comments may come before the size line but not after it:
// there the # byte 0x23 is taken as raster, which sets pixels 2, 6 and 7 and gives the box 2 to 8.
// A size line at the end of input still counts, and the box stays at its start.
const Row HEADER[] = {
    { .name = "LinesBeforeMagicSkipped",
        .input = "junk\nP4 x\nP6\r\nP4\n8 1\n\x80",
        .out = ONE_PIXEL },
    { .name = "Line1022BeforeMagic",
        .input = std::string(1022, 'x') + "\nP4\n8 1\n\x80",
        .out = ONE_PIXEL },
    { .name = "Line1023BeforeMagic",
        .input = std::string(1023, 'x') + "\nP4\n8 1\n\x80",
        .out = ONE_PIXEL },
    { .name = "Line1024BeforeMagic",
        .input = std::string(1024, 'x') + "\nP4\n8 1\n\x80",
        .out = ONE_PIXEL },
    { .name = "MagicAtEndOfLongLine",
        .input = std::string(1023, 'x') + "P4\n8 1\n\x80",
        .err = NOT_AN_IMAGE },
    { .name = "MagicWithSize", .input = "P4 8 1\n\x80", .err = NOT_AN_IMAGE },
    { .name = "MagicWithCarriageReturn",
        .input = "P6\r\n1 1\n255\n\xff\xff\xff",
        .err = NOT_AN_IMAGE },
    { .name = "OtherMagic", .input = "P5\n8 1\n255\n\x80", .err = NOT_AN_IMAGE },
    { .name = "EmptyInput", .err = NOT_AN_IMAGE },
    { .name = "CommentsBeforeSize", .input = "P4\n# one\n#\n8 1\n\x80", .out = ONE_PIXEL },
    { .name = "LongComment",
        .input = "P4\n#" + std::string(1100, 'c') + "\n8 1\n\x80",
        .out = ONE_PIXEL },
    { .name = "CommentAfterSizeIsRaster", .input = "P4\n8 1\n# c\n", .out = whole_box(2, 0, 8, 1) },
    { .name = "EndWhileSkippingComments", .input = "P4\n# c\n", .err = NOT_AN_IMAGE },
    { .name = "EndInCommentWithoutLineFeed", .input = "P4\n# c", .err = NOT_AN_IMAGE },
    { .name = "SizeWithOneNumber", .input = "P4\n8\n\x80", .err = NOT_AN_IMAGE },
    { .name = "NegativeSize", .input = "P4\n-8 1\n\x80", .err = NOT_AN_IMAGE },
    { .name = "SizePast32Bits", .input = "P4\n4294967296 1\n\x80", .err = NOT_AN_IMAGE },
    { .name = "LargestMaxval",
        .input = "P6\n1 2\n65535\n" + std::string(6, '\xff') + "\xff\xfe"s + std::string(4, '\xff'),
        .out = whole_box(0, 0, 1, 1) },
    { .name = "MaxvalPastTwoBytes",
        .input = "P6\n2 1\n65536\n" + std::string(12, '\xff'),
        .err = NOT_AN_IMAGE },
    { .name = "MaxvalBetweenTwoBytesAnd32Bits",
        .input = "P6\n2 1\n70000\n" + std::string(12, '\xff'),
        .err = NOT_AN_IMAGE },
    { .name = "MaxvalPast32Bits",
        .input = "P6\n1 1\n4294967296\n" + std::string(6, '\0'),
        .err = NOT_AN_IMAGE },
    { .name = "MaxvalPast64Bits",
        .input = "P6\n1 1\n99999999999999999999999\n" + std::string(6, '\0'),
        .err = NOT_AN_IMAGE },
    { .name = "SizeWithBlanksAndText", .input = "P4\n 8\t+1 dots\n\x80", .out = ONE_PIXEL },
    { .name = "SizeLineAtEnd", .input = "P4\n8 1", .out = whole_box(7, 0, 1, 1), .err = CORRUPT },
};
INSTANTIATE_TEST_SUITE_P(Header, Runs, ::testing::ValuesIn(HEADER), RowName());

// The worked rows are 13 bytes, so cutting 13 × 43 - 5 bytes leaves 7 whole rows and 5 bytes of
// row 7. Only rows 5 and 6 of the ink are counted, which gives y from 50 - 1 - 6 = 43 to 45. The
// partly read row adds nothing, and the warning goes with the box.
const Row CUT_SHORT[] = {
    { .name = "BoxOfRowsRead",
        .input = WORKED_P4.substr(0, WORKED_P4.size() - std::size_t{ 13 } * 43 + 5),
        .out = whole_box(10, 43, 20, 45),
        .err = CORRUPT },
    { .name = "CutInSecondReadBlock",
        .input = p4(8, TALL, { { 1, READ_ROWS - 1 }, { 5, READ_ROWS + 1 } })
                     .substr(0, TALL_HEADER + READ_ROWS + 1),
        .out = whole_box(1, TALL - READ_ROWS, 2, TALL - READ_ROWS + 1),
        .err = CORRUPT },
    { .name = "NoRowRead",
        .input = "P6\n100 50\n255\n",
        .out = whole_box(99, 49, 1, 1),
        .err = CORRUPT },
    { .name = "NoMaxvalLine", .input = "P6\n1 1\n", .out = whole_box(0, 0, 1, 1), .err = CORRUPT },
};
INSTANTIATE_TEST_SUITE_P(Truncated, Runs, ::testing::ValuesIn(CUT_SHORT), RowName());

// Options are taken left to right, and the first of -h, -V or an unknown option decides the run;
// version and help are printed before the resolution is checked. A resolution must be its own
// argument. -r with nothing after it reports the fact and keeps the earlier resolution, 72 unless
// one was given. When -r appears more than once, the last value counts.
const Row OPTIONS[] = {
    { .name = "Version", .args = { "-V" }, .input = WORKED_P4, .out = VERSION },
    { .name = "LongVersion", .args = { "x", "--version", "-q" }, .out = VERSION },
    { .name = "Help", .args = { "-h" }, .out = HELP },
    { .name = "LongHelpBeforeUnknown", .args = { "--help", "-q" }, .out = HELP },
    { .name = "UnknownBeforeHelp", .args = { "-q", "-h" }, .err = unknown("-q"), .status = 1 },
    { .name = "ResolutionInSameArgument",
        .args = { "-r300" },
        .input = WORKED_P4,
        .err = unknown("-r300"),
        .status = 1 },
    { .name = "CombinedLetters", .args = { "-lV" }, .err = unknown("-lV"), .status = 1 },
    { .name = "LoneDash", .args = { "-" }, .input = WORKED_P4, .err = unknown("-"), .status = 1 },
    { .name = "OtherLongOption", .args = { "--loose" }, .err = unknown("--loose"), .status = 1 },
    { .name = "MissingResolution",
        .args = { "-r" },
        .input = WORKED_P4,
        .out = WORKED_72,
        .err = "rasterext: ERROR -- Missing resolution after -r\n" },
    { .name = "MissingResolutionKeepsEarlier",
        .args = { "-r", "300", "-r" },
        .input = WORKED_P4,
        .out = WORKED_300,
        .err = "rasterext: ERROR -- Missing resolution after -r\n" },
    invalid_resolution("ZeroResolution", "0"),
    invalid_resolution("NegativeResolution", "-300"),
    invalid_resolution("TextResolution", "abc"),
    invalid_resolution("EmptyResolution", ""),
    invalid_resolution("OptionTakenAsResolution", "-l"),
    invalid_resolution("ResolutionPastInt", "2147483648"),
    invalid_resolution("ResolutionPast32BitLong", "99999999999"),
    { .name = "LargestResolution",
        .args = { "-r", "2147483647" },
        .input = WORKED_P4,
        .out = box("0 0 1 1", "0.000000 0.000001 0.000001 0.000002") },
    { .name = "LastResolutionCounts",
        .args = { "-r", "0", "-r", "72" },
        .input = WORKED_P4,
        .out = WORKED_72 },
    { .name = "VersionBeforeBadResolutionCheck", .args = { "-r", "0", "-V" }, .out = VERSION },
};
INSTANTIATE_TEST_SUITE_P(Options, Runs, ::testing::ValuesIn(OPTIONS), RowName());

// Images past 2 GiB and past 4 GiB, sparse files white but for the last pixel: 524288 pixels
// (65536 bytes) a row, and 32769 or 65537 rows.
constexpr unsigned WIDE = 524288;
// The ink is the last pixel of the last row, which counts as y 0 from the bottom.
const std::string AT_THE_VERY_END = whole_box(WIDE - 1, 0, WIDE, 1);

// A row is 65536 bytes. 32769 rows come to 2147549184 bytes of raster, just past 2 GiB, and 65537
// rows come to just past 4 GiB. The byte 0x01 sets only the low bit, the rightmost pixel of its
// byte.
void make_wide_image(const TempDir& dir, const char* name, unsigned rows)
{
    const std::string header = "P4\n" + size_line(WIDE, rows);
    dir.sparse(name, header.size() + std::uint64_t{ WIDE / 8 } * rows, header, "\x01");
}

// Runs in a folder that holds good.pbm (the worked image), cut.ppm (cut short), notes.txt
// (not an image) and the wide images past2g.pbm and past4g.pbm, with file names relative to
// it.
using Files = RowTest;

// The files are made afresh for each row. The program runs in the folder, so a bare name such as
// good.pbm resolves there.
TEST_P(Files, NamedFileIsReadAndNamedInMessages)
{
    TempDir dir;
    dir.write("good.pbm", WORKED_P4);
    dir.write("cut.ppm", "P6\n2 2\n255\n\xff\xff\xff");
    dir.write("notes.txt", "P4 8 1\n");
    make_wide_image(dir, "past2g.pbm", 32769);
    make_wide_image(dir, "past4g.pbm", 65537);
    expect_run(run_row(GetParam(), "rasterext", { .cwd = dir.path().string() }), GetParam());
}

// Only the last file name is used, so an earlier missing name is never opened. A missing last name
// stops the run without reading standard input. cut.ppm is a 2 by 2 image with one pixel's data,
// so its box stays at the starting 1 1 1 1. A directory opens but fails to read, which ends the
// run with status 1.
const Row FILES[] = {
    { .name = "File", .args = { "good.pbm" }, .out = WORKED_72 },
    { .name = "LastNameWins",
        .args = { "missing.pbm", "-l", "good.pbm", "-l" },
        .out = box("9 39 21 46", "9.999999 39.999999 20.000001 45.000001") },
    { .name = "Missing",
        .args = { "good.pbm", "missing.pbm" },
        .input = WORKED_P4,
        .err = "rasterext: ERROR -- could not open file missing.pbm\n" },
    { .name = "Truncated",
        .args = { "cut.ppm" },
        .out = whole_box(1, 1, 1, 1),
        .err = "rasterext: WARNING -- fread incomplete - file cut.ppm seems to be corrupt\n" },
    { .name = "NotAnImage",
        .args = { "notes.txt" },
        .err = "rasterext: ERROR -- notes.txt is not in ppmraw or pbmraw format\n" },
    { .name = "InkAtEndPast2GiB", .args = { "past2g.pbm" }, .out = AT_THE_VERY_END },
    { .name = "InkAtEndPast4GiB", .args = { "past4g.pbm" }, .out = AT_THE_VERY_END },
    { .name = "DirectoryFailsToRead",
        .args = { "." },
        .err = "rasterext: ERROR -- read error on .: Is a directory\n",
        .status = 1 },
};
INSTANTIATE_TEST_SUITE_P(Rasterext, Files, ::testing::ValuesIn(FILES), RowName());

TEST(RasterextFiles, StandardInputFailsToRead)
{
    TempDir dir;
    const Row row = { .name = "StandardInputFailsToRead",
        .err = "rasterext: ERROR -- read error on - STDIN -: Is a directory\n",
        .status = 1 };
    // Standard input is the temporary folder itself, so the first read fails.
    expect_run(run_row(row, "rasterext", { .stdin_path = dir.path().string() }), row);
}

// The sanitizer's allocation limit stands in for a machine without the memory. A row of
// 1431655766 pixels of three bytes needs 4294967298 bytes, which 32 bits would make 2.
TEST(RasterextMemory, RowTooLargeToAllocate)
{
    if (!programs_sanitized())
        GTEST_SKIP() << "needs the programs' allocation limit";
    // allocator_may_return_null makes a refused allocation return null instead of ending the run,
    // and the 64 MB limit refuses the 4294967298-byte row. The setting is removed right after this
    // run so that other runs do not get the limit.
    setenv("ASAN_OPTIONS",
        "abort_on_error=1:detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=64", 1);
    const RunResult r
        = run_suite("rasterext", {}, "P6\n1431655766 1\n255\n\xff\xff\xff\xff\xff\xff");
    unsetenv("ASAN_OPTIONS");
    // The sanitizer's own note on the refused allocation comes first.
    const std::string err = r.err.starts_with("==") ? r.err.substr(r.err.find('\n') + 1) : r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(err, "rasterext: ERROR -- not enough memory to read in one row of the picture\n");
    // A row that cannot be allocated is reported, yet the status stays 0 and no box is printed.
    EXPECT_EQ(r.status, 0);
}

} // namespace
