#include <gtest/gtest.h>

#include <string>

#include "program.h"

namespace {

// The converters read standard input in blocks of this many bytes.
constexpr std::size_t BLOCK = 131072;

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

struct ConvertCase {
    const char* name;
    const char* program;
    std::string input;
    std::string out; // after the banner, "|" for 0x7F
};

class Converts : public ::testing::TestWithParam<ConvertCase> { };

TEST_P(Converts, WritesBannerAndConvertedInput)
{
    const ConvertCase& c = GetParam();
    const RunResult r = run_suite(c.program, {}, c.input);
    EXPECT_EQ(r.out, banner(c.program) + del(c.out));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// The same, with text around each case, so that the input is long enough for the plain
// variant's main loop, which handles well-formed references in one step and leaves the rest
// to the byte-by-byte recogniser. In the double-byte variants text after the case would
// change it (a lead byte at the end takes it as its trail), so they get text before only.
TEST_P(Converts, SameWithinLongText)
{
    const ConvertCase& c = GetParam();
    const std::string before(300, 'x');
    const std::string after = std::string(c.program) == "entxlat" ? std::string(300, 'y') : "";
    const RunResult r = run_suite(c.program, {}, before + c.input + after);
    EXPECT_EQ(r.out, banner(c.program) + before + del(c.out) + after);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// Every tag, in every variant, and the digits' case.
INSTANTIATE_TEST_SUITE_P(References, Converts,
    ::testing::Values(ConvertCase{ "Bg5", "entxlat", "&C0-A4A4;", "|72|Bg5||\"0A4|\"0A4|" },
        ConvertCase{ "CNS1LowerDigits", "entxlat", "&C1-4a21;", "|72|CNS1||\"04A|\"021|" },
        ConvertCase{ "CNS2", "entxlat", "&C2-0000;", "|72|CNS2||\"000|\"000|" },
        ConvertCase{ "CNS3", "entxlat", "&C3-1234;", "|72|CNS3||\"012|\"034|" },
        ConvertCase{ "CNS4", "entxlat", "&C4-5678;", "|72|CNS4||\"056|\"078|" },
        ConvertCase{ "CNS5", "entxlat", "&C5-9abc;", "|72|CNS5||\"09A|\"0BC|" },
        ConvertCase{ "CNS6", "entxlat", "&C6-DEF0;", "|72|CNS6||\"0DE|\"0F0|" },
        ConvertCase{ "CNS7MixedCase", "entxlat", "&C7-aBcD;", "|72|CNS7||\"0AB|\"0CD|" },
        ConvertCase{ "ENTFX", "entxlat", "&CX-ffff;", "|72|ENTFX||\"0FF|\"0FF|" },
        ConvertCase{ "ENTFY", "entxlat", "&CY-00ff;", "|72|ENTFY||\"000|\"0FF|" },
        ConvertCase{ "UTF8", "entxlat", "&U-00e9;", "|72|UTF8||\"000|\"0E9|" },
        ConvertCase{ "InText", "entxlat", "a &U-4E00; b\n", "a |72|UTF8||\"04E|\"000| b\n" },
        ConvertCase{ "BackToBack", "entxlat", "&U-0041;&C1-2121;",
            "|72|UTF8||\"000|\"041||72|CNS1||\"021|\"021|" },
        ConvertCase{ "Big5Variant", "entxlat5", "&C1-4a21;", "|72|CNS1||\"04A|\"021|" },
        ConvertCase{ "ShiftJisVariant", "entxlats", "&U-00e9;", "|72|UTF8||\"000|\"0E9|" }),
    RowName());

// Malformed and unfinished references come out as read; the breaking byte is looked at again.
INSTANTIATE_TEST_SUITE_P(Malformed, Converts,
    ::testing::Values(ConvertCase{ "Empty", "entxlat", "", "" },
        ConvertCase{ "LoneAmpersandAtEnd", "entxlat", "a&", "a&" },
        ConvertCase{ "AmpersandThenOther", "entxlat", "&amp;", "&amp;" },
        ConvertCase{
            "SecondAmpersandStartsReference", "entxlat", "&&C0-A4A4;", "&|72|Bg5||\"0A4|\"0A4|" },
        ConvertCase{
            "AmpersandBreaksSelector", "entxlat", "&C&U-0041;", "&C|72|UTF8||\"000|\"041|" },
        ConvertCase{
            "AmpersandBreaksDash", "entxlat", "&C1&C1-0041;", "&C1|72|CNS1||\"000|\"041|" },
        ConvertCase{
            "AmpersandBreaksDigits", "entxlat", "&U-00&U-0041;", "&U-00|72|UTF8||\"000|\"041|" },
        ConvertCase{ "AmpersandForSemicolon", "entxlat", "&U-0041&U-0042;",
            "&U-0041|72|UTF8||\"000|\"042|" },
        ConvertCase{ "BadDigit", "entxlat", "&C1-4a2g;", "&C1-4a2g;" },
        ConvertCase{ "SelectorEight", "entxlat", "&C8-0000;", "&C8-0000;" },
        ConvertCase{ "SelectorA", "entxlat", "&CA-0000;", "&CA-0000;" },
        ConvertCase{ "SelectorZ", "entxlat", "&CZ-0000;", "&CZ-0000;" },
        ConvertCase{ "LowerSelectorX", "entxlat", "&Cx-0000;", "&Cx-0000;" },
        ConvertCase{ "LowerC", "entxlat", "&c1-4A21;", "&c1-4A21;" },
        ConvertCase{ "LowerU", "entxlat", "&u-4A21;", "&u-4A21;" },
        ConvertCase{ "UWithSelector", "entxlat", "&U1-4A21;", "&U1-4A21;" },
        ConvertCase{ "NoDash", "entxlat", "&U0041;", "&U0041;" },
        ConvertCase{ "SpaceBeforeSemicolon", "entxlat", "&C1-4A21 ;", "&C1-4A21 ;" },
        ConvertCase{ "ThreeDigits", "entxlat", "&U-123;", "&U-123;" },
        ConvertCase{ "FiveDigits", "entxlat", "&U-12345;", "&U-12345;" },
        ConvertCase{ "EndAfterC", "entxlat", "&C", "&C" },
        ConvertCase{ "EndAfterSelector", "entxlat", "x&CX", "x&CX" },
        ConvertCase{ "EndAfterDash", "entxlat", "&U-", "&U-" },
        ConvertCase{ "EndInDigits", "entxlat", "&C1-4a", "&C1-4a" },
        ConvertCase{ "EndBeforeSemicolon", "entxlat", "&C1-4A21", "&C1-4A21" }),
    RowName());

// Double-byte characters: the trail byte is never examined, a lead byte breaks a reference.
INSTANTIATE_TEST_SUITE_P(DoubleByte, Converts,
    ::testing::Values(ConvertCase{ "ShiftJis", "entxlats", "\x88\x9f", "|\x88|159|" },
        ConvertCase{ "Big5", "entxlat5", "\xa4\x40", "|\xa4|64|" },
        ConvertCase{ "TrailZero", "entxlat5", std::string("\xa4\0", 2), "|\xa4|0|" },
        ConvertCase{ "TrailTen", "entxlats", "\x81\n", "|\x81|10|" },
        ConvertCase{ "TrailMax", "entxlat5", "\xfe\xff", "|\xfe|255|" },
        ConvertCase{ "TrailAmpersand", "entxlats", "\x88&C1-4A21;", "|\x88|38|C1-4A21;" },
        ConvertCase{ "TrailIsLeadByte", "entxlats",
            "\x88\x88"
            "A",
            "|\x88|136|A" },
        ConvertCase{ "LeadAtEnd", "entxlats", "a\x88", "a|\x88|" },
        ConvertCase{ "LeadAtEndBig5", "entxlat5", "\xa4\x40\xa4", "|\xa4|64||\xa4|" },
        ConvertCase{ "LeadBreaksAmpersand", "entxlats", "&\x88\x9f", "&|\x88|159|" },
        ConvertCase{ "LeadBreaksDigits", "entxlat5", "&C1-4A\xa4\x40;", "&C1-4A|\xa4|64|;" },
        ConvertCase{ "LeadForSemicolon", "entxlats", "&U-0041\xe0\x40", "&U-0041|\xe0|64|" },
        ConvertCase{ "LeadBreaksAtEnd", "entxlat5", "&C\xa4", "&C|\xa4|" },
        ConvertCase{ "MixedWithText", "entxlats",
            "ab\x82\xa0"
            "cd&U-3042;\x83\x41\n",
            "ab|\x82|160|cd|72|UTF8||\"030|\"042||\x83|65|\n" },
        ConvertCase{ "PlainKeepsHighBytes", "entxlat", "\x88\x9f&U-0041;\xa4",
            "\x88\x9f|72|UTF8||\"000|\"041|\xa4" }),
    RowName());

struct LeadRangeCase {
    const char* name;
    const char* program;
    unsigned first;
    unsigned last;
    bool lead;
};

class LeadRanges : public ::testing::TestWithParam<LeadRangeCase> { };

// Each byte of the range, followed by "A", is one character or two single bytes.
TEST_P(LeadRanges, ClassifyEveryByte)
{
    const LeadRangeCase& c = GetParam();
    std::string input;
    std::string out = banner(c.program);
    for (unsigned byte = c.first; byte <= c.last; ++byte) {
        const std::string b(1, static_cast<char>(byte));
        input += b + "A";
        out += c.lead ? del("|" + b + "|65|") : b + "A";
    }
    const RunResult r = run_suite(c.program, {}, input);
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Entxlat, LeadRanges,
    ::testing::Values(LeadRangeCase{ "SjisAscii", "entxlats", 0x7D, 0x80, false },
        LeadRangeCase{ "SjisFirstLeads", "entxlats", 0x81, 0x9F, true },
        LeadRangeCase{ "SjisKana", "entxlats", 0xA0, 0xDF, false },
        LeadRangeCase{ "SjisSecondLeads", "entxlats", 0xE0, 0xEF, true },
        LeadRangeCase{ "SjisHigh", "entxlats", 0xF0, 0xFF, false },
        LeadRangeCase{ "Big5Low", "entxlat5", 0x7D, 0xA0, false },
        LeadRangeCase{ "Big5Leads", "entxlat5", 0xA1, 0xFE, true },
        LeadRangeCase{ "Big5High", "entxlat5", 0xFF, 0xFF, false },
        LeadRangeCase{ "PlainNone", "entxlat", 0x7D, 0xFF, false }),
    RowName());

TEST(EntxlatBytes, PlainCopiesEveryByteButReferences)
{
    std::string all;
    for (unsigned byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const RunResult r = run_suite("entxlat", {}, all);
    EXPECT_EQ(r.out, banner("entxlat") + all);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(EntxlatArguments, AreIgnored)
{
    for (const char* program : { "entxlat", "entxlat5", "entxlats" }) {
        const RunResult r = run_suite(program, { "--help", "-V", "file" }, "&U-0041;");
        EXPECT_EQ(r.out, banner(program) + del("|72|UTF8||\"000|\"041|"));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

struct BoundaryCase {
    const char* name;
    const char* program;
    std::string item;
    std::string out; // "|" for 0x7F
};

class BlockBoundaries : public ::testing::TestWithParam<BoundaryCase> { };

// The item starts 1 to 11 bytes before the end of the first block, so every split of it
// between two reads is met; the input is a file, so the reads are whole blocks.
TEST_P(BlockBoundaries, SplitItemsConvertAsWhole)
{
    const BoundaryCase& c = GetParam();
    TempDir dir;
    for (std::size_t before = 1; before <= 11; ++before) {
        SCOPED_TRACE(before);
        const std::string lead(BLOCK - before, 'x');
        RunOptions options;
        options.stdin_path = dir.write("in", lead + c.item + "z");
        const RunResult r = run_program(program_path(c.program), {}, options);
        EXPECT_TRUE(r.out == banner(c.program) + lead + del(c.out) + "z");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Entxlat, BlockBoundaries,
    ::testing::Values(BoundaryCase{ "Reference", "entxlat", "&C1-4a21;", "|72|CNS1||\"04A|\"021|" },
        BoundaryCase{ "ReferenceBig5", "entxlat5", "&CX-4a21;", "|72|ENTFX||\"04A|\"021|" },
        BoundaryCase{ "Malformed", "entxlat", "&C1-4a2g;", "&C1-4a2g;" },
        BoundaryCase{
            "RefailOnAmpersand", "entxlat", "&U-0&U-0041;", "&U-0|72|UTF8||\"000|\"041|" },
        BoundaryCase{ "DoubleBytes", "entxlats", "\x88\x9f\x88\x9f\x88\x9f\x88\x9f\x88\x9f",
            "|\x88|159||\x88|159||\x88|159||\x88|159||\x88|159|" },
        BoundaryCase{ "DoubleByteTrailAmpersand", "entxlat5", "\xa4&\xa4&\xa4&\xa4&\xa4&",
            "|\xa4|38||\xa4|38||\xa4|38||\xa4|38||\xa4|38|" },
        BoundaryCase{ "LeadBreaksReference", "entxlats", "&C1-4a\xe0\x40", "&C1-4a|\xe0|64|" }),
    RowName());

// Many blocks of input and of output, so that items meet the ends of both.
TEST(EntxlatStreams, LongInputKeepsEveryItem)
{
    struct Row {
        const char* program;
        std::string unit;
        std::string converted; // "|" for 0x7F
    };
    const std::string plain_text(70, 'p');
    for (const Row& row : {
             Row{ "entxlat5", "ab&U-00e9;\xa4\x40&C9-0000;\n",
                 "ab|72|UTF8||\"000|\"0E9||\xa4|64|&C9-0000;\n" },
             // Runs of text between references, malformed ones among them, as in the plain
             // variant's main loop; the high bytes are copied.
             Row{ "entxlat", plain_text + "&CY-00ff;\xa4\x40&C9-0000;&c1-4A21;&U-4e00;&&C0-A4A4;\n",
                 plain_text
                     + "|72|ENTFY||\"000|\"0FF|\xa4\x40&C9-0000;&c1-4A21;|72|UTF8||\"04E|\"000|&|"
                       "72|Bg5||\"0A4|\"0A4|\n" },
         }) {
        SCOPED_TRACE(row.program);
        std::string input;
        std::string out = banner(row.program);
        for (int i = 0; i < 30000; ++i) {
            input += row.unit;
            out += del(row.converted);
        }
        const RunResult r = run_suite(row.program, {}, input);
        EXPECT_TRUE(r.out == out);
        EXPECT_EQ(r.out.size(), out.size());
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

// Long runs of characters fill the output buffer many times over and cross every block.
TEST(EntxlatStreams, LongDoubleByteRuns)
{
    for (const auto& [program, lead] :
        { std::pair{ "entxlats", '\xe0' }, { "entxlat5", '\xa1' } }) {
        std::string input;
        std::string out = banner(program);
        for (int i = 0; i < 200000; ++i) {
            const char trail = static_cast<char>(i % 256);
            input += { lead, trail };
            out += del(std::string("|") + lead + "|" + std::to_string(i % 256) + "|");
        }
        RunOptions options;
        TempDir dir;
        // 0xE0 is a lead byte in both variants; at the end it has no trail.
        options.stdin_path = dir.write("in", input + "\xe0");
        const RunResult r = run_program(program_path(program), {}, options);
        EXPECT_TRUE(r.out == out + del("|\xe0|"));
        EXPECT_EQ(r.out.size(), out.size() + 3);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(EntxlatStreams, ReadErrorIsReported)
{
    TempDir dir;
    for (const char* program : { "entxlat", "entxlat5", "entxlats" }) {
        RunOptions options;
        options.stdin_path = dir.path().string();
        const RunResult r = run_program(program_path(program), {}, options);
        EXPECT_EQ(r.out, banner(program));
        EXPECT_EQ(r.err, std::string(program) + ": read error: Is a directory\n");
        EXPECT_EQ(r.status, 1);
    }
}

} // namespace
