/*
 * Runs the fonthex program as a separate process inside a temporary folder and checks what it
 * leaves behind. Inputs are built from the segment helpers, and each table row is paired with the
 * text that f.pfa must hold. Convert covers conversions and their failures, CommandLine covers
 * runs that must stop before any file is made, OutputName covers derived output names, and
 * SameFile covers outputs that are the input under another name. For fonts too big to write out by
 * hand, check_round_trip decodes the hexadecimal back against the input segment by segment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "fonthex.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;

// Runs fonthex in `dir`, so file names in the arguments are relative to it.
RunResult fonthex(const TempDir& dir, const std::vector<std::string>& args, RunOptions options = {})
{
    // With this working directory, relative names in the arguments (and an f.pfa derived from
    // f.pfb) resolve inside the temporary folder.
    options.cwd = dir.path().string();
    options.argv0 = "fonthex";
    return run_program(program_path("fonthex"), args, options);
}

// Lays out the four length bytes least significant first, the order read_length expects; for
// example 0x80000000 becomes 00 00 00 80.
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
    // The leading byte is the segment marker 128, and the type goes in as a raw byte, so 255 or 4
    // can be tried. With no data, this header alone builds a font cut short.
    return std::string("\x80") + static_cast<char>(type) + le32(length);
}

std::string segment(int type, std::string_view data)
{
    // The announced length is taken from the data itself, so a segment built here is never short.
    return header(type, static_cast<std::uint32_t>(data.size())) + std::string(data);
}

// Just the marker and type 3, with no length, because the program stops at the end segment without
// reading one.
const std::string END = "\x80\x03";

// `n` bytes that cover every value, different for each seed.
std::string pattern(std::size_t n, unsigned seed = 1)
{
    std::string bytes;
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < n; ++i) {
        // A 32-bit linear congruential step, taken modulo 2^32 by unsigned wraparound. Only the
        // top byte is kept, because the low bits of such a recurrence repeat with short periods.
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
        // The format gives two lower-case digits, the same form as the program's table, and pair
        // holds them plus the terminator.
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
        digits += pair;
    }
    return digits;
}

// Checks that `pfa` is the conversion of the whole font `pfb` (up to its end segment) by
// decoding the hexadecimal lines back; returns the first difference, or "" when none.
std::string check_round_trip(std::string_view pfb, std::string_view pfa)
{
    // in walks the font and out walks the converted text, and both advance segment by segment.
    std::size_t in = 0;
    std::size_t out = 0;
    for (int number = 1;; ++number) {
        const std::string where = "segment " + std::to_string(number) + ": ";
        // Two bytes are needed for the marker and type, so a font that runs out without an end
        // segment is reported here.
        if (in + 2 > pfb.size() || static_cast<unsigned char>(pfb[in]) != 0x80)
            return where + "input has no segment here";
        const int type = static_cast<unsigned char>(pfb[in + 1]);
        if (type == 3)
            return out == pfa.size() ? "" : where + "output goes on after the end segment";
        std::uint32_t length = 0;
        for (std::size_t i = 0; i < 4; ++i)
            length |= static_cast<std::uint32_t>(static_cast<unsigned char>(pfb[in + 2 + i]))
                << (8 * i);
        // substr keeps only the bytes actually present, so data can be shorter than length.
        const std::string_view data = pfb.substr(in + 6, length);
        in += 6 + length;
        if (type == 1) {
            std::string text(data);
            // Same replacement the program makes, so text segments must match byte for byte with
            // nothing added after them.
            std::replace(text.begin(), text.end(), '\r', '\n');
            if (pfa.substr(out, text.size()) != text)
                return where + "text differs";
            out += text.size();
            continue;
        }
        // Each line must be the hex of the next 30 bytes, and a line covering fewer than 30 ends
        // the segment. For 60 bytes that gives two full lines, then n is 0 and the empty line is
        // the extra line feed written after every segment.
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

// A conversion of f.pfb into f.pfa: the row's input is the bytes of f.pfb, its arguments
// (left out: f.pfb alone) name it, and `pfa` is what f.pfa must hold afterwards (left out:
// nothing).
struct Conversion {
    Row row;
    std::string pfa = {};
};

// Lets gtest print a failing case by its row.
void PrintTo(const Conversion& conversion, std::ostream* os)
{
    PrintTo(conversion.row, os);
}

// Names a test after the row of a table's case.
struct CaseName {
    // The row name becomes the test's suffix, so names must be unique within a table and usable as
    // gtest names.
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.row.name;
    }
};

class Convert : public ::testing::TestWithParam<Conversion> { };

TEST_P(Convert, WritesOutputFile)
{
    const Conversion& c = GetParam();
    TempDir dir;
    dir.write("f.pfb", c.row.input);
    // Without arguments the run is just "fonthex f.pfb". The output file is compared even for runs
    // that fail, which checks what partial output was left.
    expect_run(
        fonthex(dir, c.row.args.empty() ? std::vector<std::string>{ "f.pfb" } : c.row.args), c.row);
    EXPECT_EQ(read_file(dir.file("f.pfa")), c.pfa);
}

// Each is seeded with its own length. Prefixes of them give the 29-, 31- and 60-byte inputs below,
// and no two neighbouring segments repeat.
const std::string B30 = pattern(30, 30);
const std::string B61 = pattern(61, 61);
// All 256 byte values in order, so the expected hexadecimal can be written out literally.
const std::string B256 = [] {
    std::string all;
    for (int value = 0; value < 256; ++value)
        all += static_cast<char>(value);
    return all;
}();

// A line feed comes after every 30th byte and one more after the segment. An empty segment gives
// "\n", and exactly 30 bytes give a full line followed by a blank one. CountRestartsEverySegment
// puts a 20-byte segment before a 30-byte one: the second starts on a new line instead of
// finishing the first.
const Conversion LINE_LAYOUT[] = {
    { .row = { .name = "Empty", .input = segment(2, "") + END }, .pfa = "\n" },
    { .row = { .name = "TwentyNine", .input = segment(2, B30.substr(0, 29)) + END },
        .pfa = hex(B30.substr(0, 29)) + "\n" },
    { .row = { .name = "ThirtyEndsWithEmptyLine", .input = segment(2, B30) + END },
        .pfa = hex(B30) + "\n\n" },
    { .row = { .name = "ThirtyOne", .input = segment(2, B61.substr(0, 31)) + END },
        .pfa = hex(B61.substr(0, 30)) + "\n" + hex(B61.substr(30, 1)) + "\n" },
    { .row = { .name = "Sixty", .input = segment(2, B61.substr(0, 60)) + END },
        .pfa = hex(B61.substr(0, 30)) + "\n" + hex(B61.substr(30, 30)) + "\n\n" },
    { .row = { .name = "SixtyOne", .input = segment(2, B61) + END },
        .pfa = hex(B61.substr(0, 30)) + "\n" + hex(B61.substr(30, 30)) + "\n" + hex(B61.substr(60))
            + "\n" },
    { .row = { .name = "CountRestartsEverySegment",
          .input = segment(2, B61.substr(0, 20)) + segment(2, B30) + END },
        .pfa = hex(B61.substr(0, 20)) + "\n" + hex(B30) + "\n\n" },
    { .row = { .name = "EveryByteValueLowerCase",
          .input = segment(2, B256.substr(0, 30)) + segment(2, B256.substr(240)) + END },
        .pfa = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d\n\n"
               "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff\n" },
};
INSTANTIATE_TEST_SUITE_P(LineLayout, Convert, ::testing::ValuesIn(LINE_LAYOUT), CaseName());

// A text segment gets no line feed of its own. In TextBinaryText the two bytes show up as "dead"
// plus the segment's line feed.
const Conversion TEXT[] = {
    { .row = { .name = "CopiedWithoutAdditions", .input = segment(1, "%!PS-Font\nend") + END },
        .pfa = "%!PS-Font\nend" },
    { .row = { .name = "CarriageReturnBecomesLineFeed", .input = segment(1, "a\rb\r") + END },
        .pfa = "a\nb\n" },
    { .row = { .name = "CrLfBecomesTwoLineFeeds", .input = segment(1, "a\r\nb") + END },
        .pfa = "a\n\nb" },
    { .row = { .name = "AnyOtherByteUnchanged",
          .input = segment(1, std::string("\0\xff\x0b\x0c\x8d", 5)) + END },
        .pfa = std::string("\0\xff\x0b\x0c\x8d", 5) },
    { .row = { .name = "TextBinaryText",
          .input = segment(1, "head\r") + segment(2, "\xde\xad") + segment(1, "tail\r") + END },
        .pfa = "head\ndead\ntail\n" },
};
INSTANTIATE_TEST_SUITE_P(Text, Convert, ::testing::ValuesIn(TEXT), CaseName());

// Converts to "%!\n010203\n": one replaced carriage return, then three bytes on one short line.
const std::string SMALL_FONT = segment(1, "%!\r") + segment(2, "\x01\x02\x03") + END;

// The double space comes from "Type: N, " followed by a message that starts with a space. Every
// letter v sets the same flag, so -vvv acts like -v. A lone dash has no letters, so it is skipped
// without setting anything. An announced 2147483648 bytes prints unsigned, and the one byte
// present is written as "01" with no line feed before the run fails.
const Conversion VERBOSE[] = {
    { .row = { .name = "OneLinePerSegment",
          .args = { "-v", "f.pfb" },
          .input = SMALL_FONT,
          .out = "Type: 1,  plain text, length 3\n"
                 "Type: 2,  binary data, length 3\n"
                 "Type: 3, End of file\n" },
        .pfa = "%!\n010203\n" },
    { .row = { .name = "RepeatedLetters",
          .args = { "-vvv", "f.pfb" },
          .input = segment(2, "") + END,
          .out = "Type: 2,  binary data, length 0\nType: 3, End of file\n" },
        .pfa = "\n" },
    { .row = { .name = "LoneDashChangesNothing", .args = { "-", "f.pfb" }, .input = SMALL_FONT },
        .pfa = "%!\n010203\n" },
    { .row = { .name = "LengthsAboveTwoGigabytesPrintUnsigned",
          .args = { "-v", "f.pfb" },
          .input = header(2, 0x80000000u) + "\x01",
          .out = "Type: 2,  binary data, length 2147483648\n",
          .err = "f.pfb: premature end of file.\n",
          .status = 1 },
        .pfa = "01" },
};
INSTANTIATE_TEST_SUITE_P(Verbose, Convert, ::testing::ValuesIn(VERBOSE), CaseName());

// After the end segment nothing more is read, so trailing garbage is ignored. When input ends
// exactly at a segment's end, end-of-file is not yet flagged, so the next read finds no marker and
// reports "not a pfb file". That happens after "x79\n" is written, and it is also how an empty
// input leaves an empty f.pfa. A marker as the very last byte makes the type EOF, printed as -1.
// Type bytes are read unsigned, so 0xff shows as 255.
const Conversion ENDINGS[] = {
    { .row = { .name = "BytesAfterEndSegmentIgnored",
          .input = segment(1, "x") + END + le32(7) + "garbage" + segment(2, "zz") },
        .pfa = "x" },
    { .row = { .name = "NoEndSegmentConvertsThenFails",
          .input = segment(1, "x") + segment(2, "y"),
          .err = "f.pfb: not a pfb file.\n",
          .status = 1 },
        .pfa = "x79\n" },
    { .row = { .name = "EmptyInputLeavesEmptyOutput",
          .err = "f.pfb: not a pfb file.\n",
          .status = 1 } },
    { .row = { .name = "AsciiFontIsNotPfb",
          .args = { "-v", "f.pfb" },
          .input = "%!PS-AdobeFont-1.0\n",
          .err = "f.pfb: not a pfb file.\n",
          .status = 1 } },
    { .row = { .name = "BadMarkerAfterSegment",
          .input = segment(1, "ok") + "\x81\x01",
          .err = "f.pfb: not a pfb file.\n",
          .status = 1 },
        .pfa = "ok" },
    { .row = { .name = "MarkerAsLastByte",
          .args = { "-v", "f.pfb" },
          .input = segment(1, "a") + "\x80",
          .out = "Type: 1,  plain text, length 1\nType: -1, ",
          .err = "Unknown field type: -1\n",
          .status = 1 },
        .pfa = "a" },
    { .row = { .name = "TypeFour",
          .input = segment(4, "xyz") + END,
          .err = "Unknown field type: 4\n",
          .status = 1 } },
    { .row = { .name = "TypeByte255",
          .input = std::string("\x80\xff") + END,
          .err = "Unknown field type: 255\n",
          .status = 1 } },
};
INSTANTIATE_TEST_SUITE_P(Endings, Convert, ::testing::ValuesIn(ENDINGS), CaseName());

// Input that ends inside a segment: the real bytes are written, never bytes made from the
// end of the input, and the run fails.
// Each run ends with the message for a font cut short, and status 1.
std::vector<Conversion> cut_short(std::vector<Conversion> conversions)
{
    // Every row gets the same message and status, while each keeps its own expected output and
    // standard output.
    for (Conversion& c : conversions) {
        c.row.err = "f.pfb: premature end of file.\n";
        c.row.status = 1;
    }
    return conversions;
}

// NoLength prints the type before the length read fails, and ThreeLengthBytes spells out its size
// so the embedded zeros stay. With 31 of 40 binary bytes, the full line keeps its line feed but
// the one-byte tail gets none, because the segment's closing line feed is never reached. The
// largest length reads only up to a chunk at a time, so it fails after one byte. An end segment
// inside announced text is just consumed as text data.
const std::vector<Conversion> TRUNCATED = cut_short({
    { .row = { .name = "NoLength",
          .args = { "-v", "f.pfb" },
          .input = "\x80\x02",
          .out = "Type: 2, " } },
    { .row = { .name = "ThreeLengthBytes", .input = std::string("\x80\x01\x05\x00\x00", 5) } },
    { .row = { .name = "TextCutShort", .input = header(1, 10) + "ab\rc" }, .pfa = "ab\nc" },
    { .row = { .name = "BinaryCutShortAfterFullLine", .input = header(2, 40) + B61.substr(0, 31) },
        .pfa = hex(B61.substr(0, 30)) + "\n" + hex(B61.substr(30, 1)) },
    { .row = { .name = "LengthOfAllOnes",
          .args = { "-v", "f.pfb" },
          .input = header(2, 0xffffffffu) + "\xab",
          .out = "Type: 2,  binary data, length 4294967295\n" },
        .pfa = "ab" },
    { .row = { .name = "EndSegmentDoesNotRescue", .input = header(1, 20) + END },
        .pfa = "\x80\x03" },
});
INSTANTIATE_TEST_SUITE_P(Truncated, Convert, ::testing::ValuesIn(TRUNCATED), CaseName());

// Command lines that stop before any file is opened, in a folder holding f.pfb: standard
// error and status, and no output file made.
using CommandLine = RowTest;

// The folder listing must show f.pfb alone, proving no output file was created.
TEST_P(CommandLine, FailsWithoutOutputFile)
{
    TempDir dir;
    dir.write("f.pfb", SMALL_FONT);
    expect_run(fonthex(dir, GetParam().args), GetParam());
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{ "f.pfb" });
}

// With no pfbfile, the three-line banner goes to standard error, its last line after a blank one.
const std::string BANNER = "fonthex (rastrum) version 1.8 (Quillset 2021)\n"
                           "Usage: fonthex [-v] pfbfile [pfafile]\n"
                           "\nEmail bug reports to quillset-bugs@quillset.org.\n";
const std::string USAGE = "Usage: fonthex [-v] pfbfile [pfafile]\n";

// Options are checked before the file count, so "-vqz" alone reports q, the first bad letter. "--"
// is taken as the option letter "-". In OptionAfterTwoFiles, three names follow the options, so
// only the usage line is printed. "." passes the same-file test (it is a different inode) but
// cannot be opened for writing.
const Row COMMAND_LINES[] = {
    { .name = "NoArguments", .err = BANNER, .status = 1 },
    { .name = "VerboseAlone", .args = { "-v" }, .err = BANNER, .status = 1 },
    { .name = "InvalidLetter",
        .args = { "-x", "f.pfb" },
        .err = "fonthex: x invalid option\n",
        .status = 1 },
    { .name = "InvalidAfterV",
        .args = { "-vx", "f.pfb" },
        .err = "fonthex: x invalid option\n",
        .status = 1 },
    { .name = "FirstBadLetterReported",
        .args = { "-vqz" },
        .err = "fonthex: q invalid option\n",
        .status = 1 },
    { .name = "DoubleDash",
        .args = { "--", "f.pfb" },
        .err = "fonthex: - invalid option\n",
        .status = 1 },
    { .name = "ThreeFiles", .args = { "f.pfb", "a.pfa", "b.pfa" }, .err = USAGE, .status = 1 },
    { .name = "OptionAfterTwoFiles",
        .args = { "-v", "f.pfb", "a.pfa", "-v" },
        .err = USAGE,
        .status = 1 },
    { .name = "MissingInput",
        .args = { "missing.pfb" },
        .err = "Can't open missing.pfb\n",
        .status = 1 },
    { .name = "MissingInputNamedOutput",
        .args = { "-v", "missing.pfb", "out.pfa" },
        .err = "Can't open missing.pfb\n",
        .status = 1 },
    { .name = "OutputInMissingFolder",
        .args = { "f.pfb", "no/such/out.pfa" },
        .err = "Can't open no/such/out.pfa\n",
        .status = 1 },
    { .name = "OutputIsAFolder", .args = { "f.pfb", "." }, .err = "Can't open .\n", .status = 1 },
};
INSTANTIATE_TEST_SUITE_P(Fonthex, CommandLine, ::testing::ValuesIn(COMMAND_LINES), RowName());

// Options are read only before pfbfile, so "-v" after it is taken as the output file's name.
TEST(FonthexArguments, OptionAfterInputIsOutputName)
{
    TempDir dir;
    dir.write("f.pfb", SMALL_FONT);
    const Row row = { .name = "OptionAfterInput", .args = { "f.pfb", "-v" } };
    expect_run(fonthex(dir, row.args), row);
    EXPECT_EQ(read_file(dir.file("-v")), "%!\n010203\n");
    EXPECT_FALSE(fs::exists(dir.file("f.pfa")));
}

TEST(FonthexArguments, OutputExistingFileIsReplaced)
{
    TempDir dir;
    dir.write("f.pfb", SMALL_FONT);
    // The longer earlier contents must be gone, because the output is opened with truncation.
    dir.write("out.pfa", std::string(1000, 'z'));
    const RunResult r = fonthex(dir, { "f.pfb", "out.pfa" });
    EXPECT_EQ(read_file(dir.file("out.pfa")), "%!\n010203\n");
    EXPECT_EQ(r.status, 0);
}

// The output name made from the input name: the extension begins at the first dot of the
// last component. The row's one argument names the input file, which holds SMALL_FONT;
// `pfa_name` is the file its conversion must be written to.
struct Naming {
    Row row;
    std::string pfa_name;
};

void PrintTo(const Naming& naming, std::ostream* os)
{
    PrintTo(naming.row, os);
}

class OutputName : public ::testing::TestWithParam<Naming> { };

TEST_P(OutputName, ReplacesExtension)
{
    const Naming& c = GetParam();
    TempDir dir;
    const std::string& input = c.row.args.front();
    // Inputs like fonts/serif.pfb need their folder to exist before the font is written.
    fs::create_directories(dir.path() / fs::path(input).parent_path());
    dir.write(input, SMALL_FONT);
    expect_run(fonthex(dir, c.row.args), c.row);
    EXPECT_EQ(read_file(dir.file(c.pfa_name)), "%!\n010203\n");
}

// The extension starts at the first dot of the last component. So ".serif.pfb", whose last
// component starts with a dot, is all extension and becomes ".pfa". "serif." is cut at its
// trailing dot. ".PFA" is not ".pfa", so it is replaced.
const Naming NAMINGS[] = {
    { .row = { .name = "InFolder", .args = { "fonts/serif.pfb" } }, .pfa_name = "fonts/serif.pfa" },
    { .row = { .name = "DotInFolderOnly", .args = { "a.b/serif" } }, .pfa_name = "a.b/serif.pfa" },
    { .row = { .name = "FirstDotCounts", .args = { "serif.old.pfb" } }, .pfa_name = "serif.pfa" },
    { .row = { .name = "TrailingDot", .args = { "serif." } }, .pfa_name = "serif.pfa" },
    { .row = { .name = "LeadingDotIsAllExtension", .args = { "fonts/.pfb" } },
        .pfa_name = "fonts/.pfa" },
    { .row = { .name = "LeadingDotWithoutFolder", .args = { ".serif.pfb" } }, .pfa_name = ".pfa" },
    { .row = { .name = "CaseMatters", .args = { "serif.PFA" } }, .pfa_name = "serif.pfa" },
    { .row = { .name = "NoExtension", .args = { "serif" } }, .pfa_name = "serif.pfa" },
};
INSTANTIATE_TEST_SUITE_P(Fonthex, OutputName, ::testing::ValuesIn(NAMINGS), CaseName());

// An output that resolves to the input is refused before it is opened, so the input is
// never truncated. The folder holds the font as f.pfb and as f.pfa, and hard.pfa and
// soft.pfa are links to f.pfb.
using SameFile = RowTest;

// f.pfa exists so that an input already ending in .pfa keeps its own name as the output. These
// runs are refused because both names resolve to the same device and inode, through a hard link,
// or through a symbolic link that stat follows.
TEST_P(SameFile, RefusedAndInputKept)
{
    TempDir dir;
    dir.write("f.pfb", SMALL_FONT);
    dir.write("f.pfa", SMALL_FONT);
    ASSERT_EQ(link(dir.file("f.pfb").c_str(), dir.file("hard.pfa").c_str()), 0);
    ASSERT_EQ(symlink("f.pfb", dir.file("soft.pfa").c_str()), 0);
    expect_run(fonthex(dir, GetParam().args), GetParam());
    EXPECT_EQ(read_file(dir.file("f.pfb")), SMALL_FONT);
    EXPECT_EQ(read_file(dir.file("f.pfa")), SMALL_FONT);
}

const Row SAME_FILES[] = {
    { .name = "InputAlreadyPfa",
        .args = { "-v", "f.pfa" },
        .err = "f.pfa: output file is the input file.\n",
        .status = 1 },
    { .name = "SameName",
        .args = { "f.pfb", "f.pfb" },
        .err = "f.pfb: output file is the input file.\n",
        .status = 1 },
    { .name = "OtherPath",
        .args = { "f.pfb", "./f.pfb" },
        .err = "./f.pfb: output file is the input file.\n",
        .status = 1 },
    { .name = "HardLink",
        .args = { "f.pfb", "hard.pfa" },
        .err = "hard.pfa: output file is the input file.\n",
        .status = 1 },
    { .name = "SymbolicLink",
        .args = { "f.pfb", "soft.pfa" },
        .err = "soft.pfa: output file is the input file.\n",
        .status = 1 },
};
INSTANTIATE_TEST_SUITE_P(Fonthex, SameFile, ::testing::ValuesIn(SAME_FILES), RowName());

TEST(FonthexFiles, SegmentsAcrossReadChunks)
{
    // Segments longer than the program's read chunk and one of exactly a chunk, so lines
    // meet chunk boundaries.
    static_assert(CHUNK_BYTES < 70000);
    TempDir dir;
    // The 200001-byte segment spans several chunks and ends in a 21-byte short line. The segment
    // of exactly CHUNK_BYTES ends on a chunk boundary. The 70000-byte text segment gets its
    // carriage returns replaced across two chunks.
    const std::string font = segment(1, "%!FontType1\r\n") + segment(2, pattern(200001, 7))
        + segment(2, pattern(CHUNK_BYTES, 8)) + segment(1, pattern(70000, 9)) + END;
    dir.write("f.pfb", font);
    const RunResult r = fonthex(dir, { "f.pfb" });
    EXPECT_EQ(check_round_trip(font, read_file(dir.file("f.pfa"))), "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// Fonts shipped by the system, where there are some.
std::vector<fs::path> system_fonts()
{
    std::vector<fs::path> fonts;
    // Passing an error code makes a missing folder yield no entries rather than throwing.
    for (const char* folder : { "/usr/share/fonts/X11/Type1", "/usr/share/fonts/type1" }) {
        std::error_code ignored;
        for (fs::recursive_directory_iterator it(folder, ignored), end; it != end;
             it.increment(ignored))
            if (it->path().extension() == ".pfb")
                fonts.push_back(it->path());
    }
    // Sorting makes the choice of first, middle and last the same on every run.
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
        // The font is read by its absolute path and the output is written into the temporary
        // folder, replacing the previous run's out.pfa.
        const RunResult r = fonthex(dir, { fonts[i].string(), "out.pfa" });
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(
            check_round_trip(read_file(fonts[i].string()), read_file(dir.file("out.pfa"))), "");
    }
}

} // namespace
