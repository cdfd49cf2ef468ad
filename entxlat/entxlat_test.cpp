#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "entxlat.h"
#include "program.h"

namespace {

std::string banner(const std::string& program)
{
    return "\\def\\CNSpreproc{" + program + " (Norvane ver. 4.8.4)}";
}

// Expected bytes are written with "|" for the delimiter 0x7F; no input here holds a "|".
std::string del(std::string text)
{
    for (char& c : text)
        if (c == '|')
            c = '\x7f';
    return text;
}

// In the tables a row's `out` is what follows the banner, with "|" for 0x7F; this is the
// row a run must match.
Row converted(Row row)
{
    row.out = banner(row.program) + del(row.out);
    return row;
}

// The row with text around its input, so that the input is long enough for the plain
// variant's main loop, which handles well-formed references in one step and leaves the rest
// to the byte-by-byte recogniser. In the double-byte variants text after the case would
// change it (a lead byte at the end takes it as its trail), so they get text before only.
Row within_text(Row row)
{
    const std::string before(300, 'x');
    const std::string after = row.program == "entxlat" ? std::string(300, 'y') : "";
    row.input = before + row.input + after;
    row.out = before + row.out + after;
    return row;
}

// The row with its input starting `before` bytes before the end of the first block read,
// and a byte after it.
Row at_block_end(Row row, std::size_t before)
{
    const std::string lead(IN_SIZE - before, 'x');
    row.input = lead + row.input + "z";
    row.out = lead + row.out + "z";
    return row;
}

// The rows of a table, those that name no program given the plain variant, entxlat.
template <std::size_t N> std::vector<Row> plain_by_default(const Row (&table)[N])
{
    std::vector<Row> rows(std::begin(table), std::end(table));
    for (Row& row : rows)
        if (row.program.empty())
            row.program = "entxlat";
    return rows;
}

// A row of the variant `program`.
Row in_variant(std::string program, std::string name, std::string input, std::string out)
{
    return { .name = std::move(name),
        .program = std::move(program),
        .input = std::move(input),
        .out = std::move(out) };
}

using Converts = RowTest;

TEST_P(Converts, WritesBannerAndConvertedInput)
{
    expect_run(run_row(GetParam()), converted(GetParam()));
}

TEST_P(Converts, SameWithinLongText)
{
    const Row row = within_text(GetParam());
    expect_run(run_row(row), converted(row));
}

// Every tag, in every variant, and the digits' case. In these tables a row that names no
// program is entxlat's.
const Row REFERENCES[] = {
    { .name = "Bg5", .input = "&C0-A4A4;", .out = "|72|Bg5||\"0A4|\"0A4|" },
    { .name = "CNS1LowerDigits", .input = "&C1-4a21;", .out = "|72|CNS1||\"04A|\"021|" },
    { .name = "CNS2", .input = "&C2-0000;", .out = "|72|CNS2||\"000|\"000|" },
    { .name = "CNS3", .input = "&C3-1234;", .out = "|72|CNS3||\"012|\"034|" },
    { .name = "CNS4", .input = "&C4-5678;", .out = "|72|CNS4||\"056|\"078|" },
    { .name = "CNS5", .input = "&C5-9abc;", .out = "|72|CNS5||\"09A|\"0BC|" },
    { .name = "CNS6", .input = "&C6-DEF0;", .out = "|72|CNS6||\"0DE|\"0F0|" },
    { .name = "CNS7MixedCase", .input = "&C7-aBcD;", .out = "|72|CNS7||\"0AB|\"0CD|" },
    { .name = "ENTFX", .input = "&CX-ffff;", .out = "|72|ENTFX||\"0FF|\"0FF|" },
    { .name = "ENTFY", .input = "&CY-00ff;", .out = "|72|ENTFY||\"000|\"0FF|" },
    { .name = "UTF8", .input = "&U-00e9;", .out = "|72|UTF8||\"000|\"0E9|" },
    { .name = "InText", .input = "a &U-4E00; b\n", .out = "a |72|UTF8||\"04E|\"000| b\n" },
    // The "&" is the last byte of the plain variant's first window.
    { .name = "LastInWindow",
        .input = std::string(127, 'p') + "&U-0041;q",
        .out = std::string(127, 'p') + "|72|UTF8||\"000|\"041|q" },
    { .name = "BackToBack",
        .input = "&U-0041;&C1-2121;",
        .out = "|72|UTF8||\"000|\"041||72|CNS1||\"021|\"021|" },
    in_variant("entxlat5", "Big5Variant", "&C1-4a21;", "|72|CNS1||\"04A|\"021|"),
    in_variant("entxlats", "ShiftJisVariant", "&U-00e9;", "|72|UTF8||\"000|\"0E9|"),
};
INSTANTIATE_TEST_SUITE_P(
    References, Converts, ::testing::ValuesIn(plain_by_default(REFERENCES)), RowName());

// Malformed and unfinished references come out as read; the breaking byte is looked at again.
const Row MALFORMED[] = {
    { .name = "Empty" },
    { .name = "LoneAmpersandAtEnd", .input = "a&", .out = "a&" },
    { .name = "AmpersandThenOther", .input = "&amp;", .out = "&amp;" },
    { .name = "SecondAmpersandStartsReference",
        .input = "&&C0-A4A4;",
        .out = "&|72|Bg5||\"0A4|\"0A4|" },
    { .name = "AmpersandBreaksSelector", .input = "&C&U-0041;", .out = "&C|72|UTF8||\"000|\"041|" },
    { .name = "AmpersandBreaksDash", .input = "&C1&C1-0041;", .out = "&C1|72|CNS1||\"000|\"041|" },
    { .name = "AmpersandBreaksDigits",
        .input = "&U-00&U-0041;",
        .out = "&U-00|72|UTF8||\"000|\"041|" },
    { .name = "AmpersandForSemicolon",
        .input = "&U-0041&U-0042;",
        .out = "&U-0041|72|UTF8||\"000|\"042|" },
    { .name = "BadDigit", .input = "&C1-4a2g;", .out = "&C1-4a2g;" },
    { .name = "SelectorEight", .input = "&C8-0000;", .out = "&C8-0000;" },
    { .name = "SelectorA", .input = "&CA-0000;", .out = "&CA-0000;" },
    { .name = "SelectorZ", .input = "&CZ-0000;", .out = "&CZ-0000;" },
    { .name = "LowerSelectorX", .input = "&Cx-0000;", .out = "&Cx-0000;" },
    { .name = "LowerC", .input = "&c1-4A21;", .out = "&c1-4A21;" },
    { .name = "LowerU", .input = "&u-4A21;", .out = "&u-4A21;" },
    { .name = "UWithSelector", .input = "&U1-4A21;", .out = "&U1-4A21;" },
    { .name = "NoDash", .input = "&U0041;", .out = "&U0041;" },
    { .name = "SpaceBeforeSemicolon", .input = "&C1-4A21 ;", .out = "&C1-4A21 ;" },
    { .name = "ThreeDigits", .input = "&U-123;", .out = "&U-123;" },
    { .name = "FiveDigits", .input = "&U-12345;", .out = "&U-12345;" },
    { .name = "EndAfterC", .input = "&C", .out = "&C" },
    { .name = "EndAfterSelector", .input = "x&CX", .out = "x&CX" },
    { .name = "EndAfterDash", .input = "&U-", .out = "&U-" },
    { .name = "EndInDigits", .input = "&C1-4a", .out = "&C1-4a" },
    { .name = "EndBeforeSemicolon", .input = "&C1-4A21", .out = "&C1-4A21" },
};
INSTANTIATE_TEST_SUITE_P(
    Malformed, Converts, ::testing::ValuesIn(plain_by_default(MALFORMED)), RowName());

// Double-byte characters: the trail byte is never examined, a lead byte breaks a reference.
const Row DOUBLE_BYTES[] = {
    in_variant("entxlats", "ShiftJis", "\x88\x9f", "|\x88|159|"),
    in_variant("entxlat5", "Big5", "\xa4\x40", "|\xa4|64|"),
    in_variant("entxlat5", "TrailZero", std::string("\xa4\0", 2), "|\xa4|0|"),
    in_variant("entxlats", "TrailTen", "\x81\n", "|\x81|10|"),
    in_variant("entxlat5", "TrailMax", "\xfe\xff", "|\xfe|255|"),
    in_variant("entxlats", "TrailAmpersand", "\x88&C1-4A21;", "|\x88|38|C1-4A21;"),
    in_variant("entxlats", "TrailIsLeadByte",
        "\x88\x88"
        "A",
        "|\x88|136|A"),
    in_variant("entxlats", "LeadAtEnd", "a\x88", "a|\x88|"),
    in_variant("entxlat5", "LeadAtEndBig5", "\xa4\x40\xa4", "|\xa4|64||\xa4|"),
    in_variant("entxlats", "LeadBreaksAmpersand", "&\x88\x9f", "&|\x88|159|"),
    in_variant("entxlat5", "LeadBreaksDigits", "&C1-4A\xa4\x40;", "&C1-4A|\xa4|64|;"),
    in_variant("entxlats", "LeadForSemicolon", "&U-0041\xe0\x40", "&U-0041|\xe0|64|"),
    in_variant("entxlat5", "LeadBreaksAtEnd", "&C\xa4", "&C|\xa4|"),
    in_variant("entxlats", "MixedWithText",
        "ab\x82\xa0"
        "cd&U-3042;\x83\x41\n",
        "ab|\x82|160|cd|72|UTF8||\"030|\"042||\x83|65|\n"),
    { .name = "PlainKeepsHighBytes",
        .input = "\x88\x9f&U-0041;\xa4",
        .out = "\x88\x9f|72|UTF8||\"000|\"041|\xa4" },
};
INSTANTIATE_TEST_SUITE_P(
    DoubleByte, Converts, ::testing::ValuesIn(plain_by_default(DOUBLE_BYTES)), RowName());

// Arguments are ignored, in every variant.
std::vector<Row> arguments()
{
    std::vector<Row> rows;
    rows.reserve(CONVERTERS.size());
    for (const std::string& program : CONVERTERS)
        rows.push_back({ .name = program,
            .program = program,
            .args = { "--help", "-V", "file" },
            .input = "&U-0041;",
            .out = "|72|UTF8||\"000|\"041|" });
    return rows;
}
INSTANTIATE_TEST_SUITE_P(ArgumentsIgnored, Converts, ::testing::ValuesIn(arguments()), RowName());

// The row of the bytes `first` to `last` of `program`, each followed by "A": one character
// each when `lead`, else two single bytes.
Row lead_range(std::string name, std::string program, unsigned first, unsigned last, bool lead)
{
    Row row = { .name = std::move(name), .program = std::move(program) };
    for (unsigned byte = first; byte <= last; ++byte) {
        const std::string b(1, static_cast<char>(byte));
        row.input += b + "A";
        row.out += lead ? "|" + b + "|65|" : b + "A";
    }
    return row;
}

using LeadRanges = RowTest;

TEST_P(LeadRanges, ClassifyEveryByte)
{
    expect_run(run_row(GetParam()), converted(GetParam()));
}

// No range holds "|"; the plain variant's 0x7F is copied as it is.
const Row LEAD_RANGES[] = {
    lead_range("SjisAscii", "entxlats", 0x7D, 0x80, false),
    lead_range("SjisFirstLeads", "entxlats", 0x81, 0x9F, true),
    lead_range("SjisKana", "entxlats", 0xA0, 0xDF, false),
    lead_range("SjisSecondLeads", "entxlats", 0xE0, 0xEF, true),
    lead_range("SjisHigh", "entxlats", 0xF0, 0xFF, false),
    lead_range("Big5Low", "entxlat5", 0x7D, 0xA0, false),
    lead_range("Big5Leads", "entxlat5", 0xA1, 0xFE, true),
    lead_range("Big5High", "entxlat5", 0xFF, 0xFF, false),
    lead_range("PlainNone", "entxlat", 0x7D, 0xFF, false),
};
INSTANTIATE_TEST_SUITE_P(Entxlat, LeadRanges, ::testing::ValuesIn(LEAD_RANGES), RowName());

// Every byte value, "|" included, so the expected output is written without the "|" form.
TEST(EntxlatBytes, PlainCopiesEveryByteButReferences)
{
    std::string all;
    for (unsigned byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const Row row = { .name = "AllBytes", .input = all, .out = banner("entxlat") + all };
    expect_run(run_row(row, "entxlat"), row);
}

using BlockBoundaries = RowTest;

// The item starts 1 to 11 bytes before the end of the first block, so every split of it
// between two reads is met; the input is a file, so the reads are whole blocks.
TEST_P(BlockBoundaries, SplitItemsConvertAsWhole)
{
    TempDir dir;
    for (std::size_t before = 1; before <= 11; ++before) {
        SCOPED_TRACE(before);
        const Row row = at_block_end(GetParam(), before);
        expect_run(run_row(row, {}, { .stdin_path = dir.write("in", row.input) }), converted(row));
    }
}

const Row BOUNDARIES[] = {
    { .name = "Reference", .input = "&C1-4a21;", .out = "|72|CNS1||\"04A|\"021|" },
    in_variant("entxlat5", "ReferenceBig5", "&CX-4a21;", "|72|ENTFX||\"04A|\"021|"),
    { .name = "Malformed", .input = "&C1-4a2g;", .out = "&C1-4a2g;" },
    { .name = "RefailOnAmpersand", .input = "&U-0&U-0041;", .out = "&U-0|72|UTF8||\"000|\"041|" },
    in_variant("entxlats", "DoubleBytes", "\x88\x9f\x88\x9f\x88\x9f\x88\x9f\x88\x9f",
        "|\x88|159||\x88|159||\x88|159||\x88|159||\x88|159|"),
    in_variant("entxlat5", "DoubleByteTrailAmpersand", "\xa4&\xa4&\xa4&\xa4&\xa4&",
        "|\xa4|38||\xa4|38||\xa4|38||\xa4|38||\xa4|38|"),
    in_variant("entxlats", "LeadBreaksReference", "&C1-4a\xe0\x40", "&C1-4a|\xe0|64|"),
};
INSTANTIATE_TEST_SUITE_P(
    Entxlat, BlockBoundaries, ::testing::ValuesIn(plain_by_default(BOUNDARIES)), RowName());

// The row of `unit` and its conversion `converted`, `times` over.
Row repeated(std::string name, std::string program, const std::string& unit,
    const std::string& converted, int times)
{
    Row row = { .name = std::move(name), .program = std::move(program) };
    for (int i = 0; i < times; ++i) {
        row.input += unit;
        row.out += converted;
    }
    return row;
}

// `count` double-byte characters of `lead` with every trail byte in turn, then the lead
// byte 0xE0 (one in both variants) alone at the end, without a trail.
Row double_byte_run(std::string name, std::string program, char lead, int count)
{
    Row row = { .name = std::move(name), .program = std::move(program) };
    for (int i = 0; i < count; ++i) {
        row.input += { lead, static_cast<char>(i % 256) };
        row.out += std::string("|") + lead + "|" + std::to_string(i % 256) + "|";
    }
    row.input += "\xe0";
    row.out += "|\xe0|";
    return row;
}

// References, and text like a reference's end without its "&", from a few bytes before the
// end of the plain variant's 128-byte window to a few bytes after it.
Row window_edges()
{
    Row row = { .name = "WindowEdges", .program = "entxlat" };
    for (std::size_t before = 118; before <= 138; ++before) {
        const std::string text(before, 'w');
        row.input.append(text).append("&U-0041;").append(text).append("U-0041;");
        row.out.append(text).append("|72|UTF8||\"000|\"041|").append(text).append("U-0041;");
    }
    return row;
}

// Many blocks of input and of output, so that items meet the ends of both. Long runs of
// characters fill the output buffer many times over and cross every block.
const std::string PLAIN_TEXT(70, 'p');
const Row LONG_STREAMS[] = {
    repeated("Big5Mixed", "entxlat5", "ab&U-00e9;\xa4\x40&C9-0000;\n",
        "ab|72|UTF8||\"000|\"0E9||\xa4|64|&C9-0000;\n", 30000),
    // Runs of text between references, malformed ones among them, as in the plain variant's
    // main loop; the high bytes are copied.
    repeated("PlainMixed", "entxlat",
        PLAIN_TEXT + "&CY-00ff;\xa4\x40&C9-0000;&c1-4A21;&U-4e00;&&C0-A4A4;\n",
        PLAIN_TEXT
            + "|72|ENTFY||\"000|\"0FF|\xa4\x40&C9-0000;&c1-4A21;|72|UTF8||\"04E|\"000|&|"
              "72|Bg5||\"0A4|\"0A4|\n",
        30000),
    double_byte_run("ShiftJisRun", "entxlats", '\xe0', 200000),
    double_byte_run("Big5Run", "entxlat5", '\xa1', 200000),
    window_edges(),
};

// Through a pipe (reads of what the pipe holds) and from a file (reads of whole blocks).
using LongStreams = RowTest;

TEST_P(LongStreams, ThroughPipe)
{
    expect_run(run_row(GetParam()), converted(GetParam()));
}

TEST_P(LongStreams, FromFile)
{
    TempDir dir;
    const RunResult r
        = run_row(GetParam(), {}, { .stdin_path = dir.write("in", GetParam().input) });
    expect_run(r, converted(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Entxlat, LongStreams, ::testing::ValuesIn(LONG_STREAMS), RowName());

// Standard input a folder: the banner is written, then the read fails.
using ReadErrors = RowTest;

TEST_P(ReadErrors, AreReported)
{
    TempDir dir;
    expect_run(
        run_row(GetParam(), {}, { .stdin_path = dir.path().string() }), converted(GetParam()));
}

const Row READ_ERRORS[] = {
    { .name = "Entxlat",
        .program = "entxlat",
        .err = "entxlat: read error: Is a directory\n",
        .status = 1 },
    { .name = "Entxlat5",
        .program = "entxlat5",
        .err = "entxlat5: read error: Is a directory\n",
        .status = 1 },
    { .name = "Entxlats",
        .program = "entxlats",
        .err = "entxlats: read error: Is a directory\n",
        .status = 1 },
};
INSTANTIATE_TEST_SUITE_P(Entxlat, ReadErrors, ::testing::ValuesIn(READ_ERRORS), RowName());

} // namespace
