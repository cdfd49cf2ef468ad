#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

#include "program.h"

namespace {

using namespace std::string_literals;

RunResult mxorder(std::string_view input, const RunOptions& base = {})
{
    RunOptions options = base;
    options.input = std::string(input);
    return run_program(program_path("mxorder"), {}, options);
}

struct StreamCase {
    const char* name;
    std::string input;
    std::string out;
    std::string err;
    int status;
};

class Streams : public ::testing::TestWithParam<StreamCase> { };

TEST_P(Streams, WritesGroupsAndReportsTheFirstBadLine)
{
    const StreamCase& c = GetParam();
    const RunResult r = mxorder(c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

// A line of LENGTH_WITH_FEED characters that passes every check.
std::string padded_line(std::size_t length_with_feed)
{
    const std::string head = "+ x \\9{k} ";
    return head + std::string(length_with_feed - head.size() - 1, 'p') + "\n";
}

const std::string line98 = padded_line(98);
const std::string line99 = padded_line(99);
const std::string key29 = "+ x \\9{" + std::string(29, 'k') + "} 1\n";
const std::string key30 = "+ x \\9{" + std::string(30, 'k') + "} 1\n";
const std::string long_page = "!" + std::string(120, '7') + "\n";

INSTANTIATE_TEST_SUITE_P(Groups, Streams,
    ::testing::Values(StreamCase{ "EmptyInput", "", "", "", 0 },
        StreamCase{ "PageOnly", "!12\n", "\\donewithpage12\n", "", 0 },
        StreamCase{ "EmptyPageText", "!\n", "\\donewithpage\n", "", 0 },
        StreamCase{ "PageOfTenCharacters", "!0123456789\n", "\\donewithpage0123456789\n", "", 0 },
        StreamCase{ "PageOfElevenCharacters", "!0123456789a\n", "",
            "page number too long!\n!0123456789a\n", 254 },
        StreamCase{
            "LastPageOfElevenWithoutFeed", "!0123456789a", "\\donewithpage0123456789a\n", "", 0 },
        StreamCase{ "LastPageOfTwelveWithoutFeed", "!0123456789ab", "",
            "page number too long!\n!0123456789ab", 254 },
        StreamCase{ "LongPageLineShowsItsFirstPiece", long_page, "",
            "page number too long!\n!" + std::string(98, '7'), 254 },
        StreamCase{ "SortsByKey", "!5\n+ x \\9{b} 1\n+ y \\9{a} 2\n+ z \\9{a} 3\n",
            "y \\9{a} 2\nz \\9{a} 3\nx \\9{b} 1\n\\donewithpage5\n", "", 0 },
        StreamCase{ "CaseFoldedKeysKeepInputOrder",
            "!1\n+ b \\9{ABD} 1\n+ c \\9{Abc} 2\n+ d \\9{abc} 3\n+ e \\9{aBC} 4\n",
            "c \\9{Abc} 2\nd \\9{abc} 3\ne \\9{aBC} 4\nb \\9{ABD} 1\n\\donewithpage1\n", "", 0 },
        StreamCase{ "UnderscoreSortsAsBlank", "!1\n+ a \\9{ab} 1\n+ b \\9{a_b} 2\n+ c \\9{a!} 3\n",
            "b \\9{a_b} 2\nc \\9{a!} 3\na \\9{ab} 1\n\\donewithpage1\n", "", 0 },
        StreamCase{ "BackslashesLeftOutOfKey", "!1\n+ a \\9{c} 1\n+ b \\9{\\b} 2\n+ c \\9{b\\} 3\n",
            "b \\9{\\b} 2\nc \\9{b\\} 3\na \\9{c} 1\n\\donewithpage1\n", "", 0 },
        StreamCase{ "KeysDifferingLate",
            "!1\n+ a \\9{abcdefghij2} 1\n+ b \\9{abcdefghij1} 2\n+ c \\9{abcdefgh} 3\n+ d "
            "\\9{abcdefgh\\} 4\n",
            "c \\9{abcdefgh} 3\nd \\9{abcdefgh\\} 4\nb \\9{abcdefghij1} 2\na \\9{abcdefghij2} 1\n"
            "\\donewithpage1\n",
            "", 0 },
        StreamCase{ "ControlCodeIsAnyCharacter", "!1\n+ a \\{{b} 1\n+ b \\ {a} 2\n",
            "b \\ {a} 2\na \\{{b} 1\n\\donewithpage1\n", "", 0 },
        StreamCase{ "CustomFormFoldsCase", "!1\n+ x $\\Foo $ 7\n+ y \\9{fon} 8\n+ z $\\FO_ $ 9\n",
            "z $\\FO_ $ 9\ny \\9{fon} 8\nx $\\Foo $ 7\n\\donewithpage1\n", "", 0 },
        StreamCase{ "CustomNameKeepsBackslashAndUnderscore",
            "!1\n+ a $\\a\\b $ 1\n+ b $\\a_b $ 2\n+ c \\9{a_b} 3\n",
            "c \\9{a_b} 3\na $\\a\\b $ 1\nb $\\a_b $ 2\n\\donewithpage1\n", "", 0 },
        StreamCase{ "BlankInQuotesLeftOut", "!1\n+ \"a b\" \\9{k} 7\n",
            "\"ab\" \\9{k} 7\n\\donewithpage1\n", "", 0 },
        StreamCase{ "TwoBlanksInQuotesLeftOut", "!1\n+ \"a  b\" \\9{k} 7\n",
            "\"ab\" \\9{k} 7\n\\donewithpage1\n", "", 0 },
        StreamCase{ "CharacterAfterQuotedBlankTaken", "!1\n+ \"a \" \\9{k} 7\n",
            "\"a\" \\9{k} 7\n\\donewithpage1\n", "", 0 },
        StreamCase{ "EmptyAlphaField", "!1\n+  \\9{k} 7\n", " \\9{k} 7\n\\donewithpage1\n", "", 0 },
        StreamCase{
            "NothingAfterKeyField", "!1\n+ a \\9{k}\n", "a \\9{k}\n\\donewithpage1\n", "", 0 },
        StreamCase{ "LastLineWithoutFeedKeepsAllCharacters", "!1\n+ x \\9{k} 7",
            "x \\9{k} 7\n\\donewithpage1\n", "", 0 },
        StreamCase{ "SecondGroupStartsAfresh",
            "!1\n+ b \\9{b} 1\n+ a \\9{a} 2\n!2\n+ c \\9{c} 3\n+ a \\9{a} 4\n",
            "a \\9{a} 2\nb \\9{b} 1\n\\donewithpage1\na \\9{a} 4\nc \\9{c} 3\n\\donewithpage2\n",
            "", 0 },
        StreamCase{ "PercentSignsAreData", "!%s%n\n+ %s \\9{%n} %d\n",
            "%s \\9{%n} %d\n\\donewithpage%s%n\n", "", 0 },
        StreamCase{ "ZeroBytesAreCharacters", "!p\0q\n+ a\0 \\9{k\0} x\0\n+ b \\9{k} y\n"s,
            "b \\9{k} y\na\0 \\9{k\0} x\0\n\\donewithpagep\0q\n"s, "", 0 }),
    RowName());

INSTANTIATE_TEST_SUITE_P(Limits, Streams,
    ::testing::Values(
        StreamCase{ "KeyOf29", "!1\n" + key29, key29.substr(2) + "\\donewithpage1\n", "", 0 },
        StreamCase{ "KeyOf30", "!1\n" + key30, "", "key too long!\n" + key30, 247 },
        StreamCase{ "BackslashesDoNotCount", "!1\n+ x \\9{" + std::string(29, 'k') + "\\\\} 1\n",
            "x \\9{" + std::string(29, 'k') + "\\\\} 1\n\\donewithpage1\n", "", 0 },
        StreamCase{ "CustomKeyOf29", "!1\n+ x $\\" + std::string(29, 'K') + " $\n",
            "x $\\" + std::string(29, 'K') + " $\n\\donewithpage1\n", "", 0 },
        StreamCase{ "CustomKeyOf30", "!1\n+ x $\\" + std::string(30, 'K') + " $\n", "",
            "key too long!\n+ x $\\" + std::string(30, 'K') + " $\n", 247 },
        StreamCase{ "FormFaultBeforeKeyLength", "!1\n+ x \\9{" + std::string(40, 'k') + "\n", "",
            "missing right brace!\n+ x \\9{" + std::string(40, 'k') + "\n", 248 },
        StreamCase{ "CustomFormFaultBeforeKeyLength", "!1\n+ x $\\" + std::string(40, 'k') + " x\n",
            "", "missing custom dollarsign!\n+ x $\\" + std::string(40, 'k') + " x\n", 243 },
        StreamCase{ "LineOf98", "!1\n" + line98, line98.substr(2) + "\\donewithpage1\n", "", 0 },
        StreamCase{ "LineOf99", "!1\n" + line99, "", "entry too long!\n" + line99, 246 },
        StreamCase{ "LastLineOf98WithoutFeed", "!1\n" + line98.substr(0, 97) + "q",
            line98.substr(2, 95) + "q\n\\donewithpage1\n", "", 0 },
        StreamCase{ "LastLineOf99WithoutFeed", "!1\n" + line99.substr(0, 98) + "q", "",
            "entry too long!\n" + line99.substr(0, 98) + "q", 246 },
        StreamCase{ "LongerLineShowsItsFirstPiece", "!1\n" + padded_line(150), "",
            "entry too long!\n" + padded_line(150).substr(0, 99), 246 },
        StreamCase{ "KeyCutByFirstPiece", "!1\n+ x \\9{" + std::string(95, 'k') + "}\n", "",
            "missing right brace!\n+ x \\9{" + std::string(92, 'k'), 248 }),
    RowName());

INSTANTIATE_TEST_SUITE_P(Faults, Streams,
    ::testing::Values(
        StreamCase{ "FirstLineNotPage", "+ a \\9{b}\n", "", "missing '!'!\n+ a \\9{b}\n", 255 },
        StreamCase{ "TextAfterGroup", "!1\n+ a \\9{b} c\nxyz\n", "a \\9{b} c\n\\donewithpage1\n",
            "missing '!'!\nxyz\n", 255 },
        StreamCase{
            "EmptyLineAfterGroup", "!1\n\n!2\n", "\\donewithpage1\n", "missing '!'!\n\n", 255 },
        StreamCase{ "BadLineDropsItsGroupOnly", "!1\n+ a \\9{b} c\n!2\n+ d \\9{e} f\n+x\n",
            "a \\9{b} c\n\\donewithpage1\n", "missing blank after +!\n+x\n", 253 },
        StreamCase{ "NoBlankAfterPlus", "!1\n+x\n", "", "missing blank after +!\n+x\n", 253 },
        StreamCase{ "PlusAtEnd", "!1\n+", "", "missing blank after +!\n+", 253 },
        StreamCase{
            "NoBlankAfterAlpha", "!1\n+ x\n", "", "missing blank after alpha!\n+ x\n", 252 },
        StreamCase{ "BlankOnlyInQuotes", "!1\n+ \"x y\n", "",
            "missing blank after alpha!\n+ \"x y\n", 252 },
        StreamCase{
            "QuotedBlankLastRead", "!1\n+ \"a ", "", "missing blank after alpha!\n+ \"a ", 252 },
        StreamCase{ "NoBackslash", "!1\n+ x 9{a}\n", "", "missing backslash!\n+ x 9{a}\n", 251 },
        StreamCase{ "NoControlCode", "!1\n+ x \\", "", "missing control code!\n+ x \\", 250 },
        StreamCase{ "NoLeftBrace", "!1\n+ x \\9a}\n", "", "missing left brace!\n+ x \\9a}\n", 249 },
        StreamCase{ "FeedAsControlCode", "!1\n+ x \\\n", "", "missing left brace!\n+ x \\\n", 249 },
        StreamCase{
            "NoRightBrace", "!1\n+ x \\9{abc\n", "", "missing right brace!\n+ x \\9{abc\n", 248 },
        StreamCase{ "NoCustomBackslash", "!1\n+ x $9 $\n", "",
            "missing custom backlash!\n+ x $9 $\n", 245 },
        StreamCase{ "DollarAtEnd", "!1\n+ x $", "", "missing custom backlash!\n+ x $", 245 },
        StreamCase{
            "NoCustomSpace", "!1\n+ x $\\abc\n", "", "missing custom space!\n+ x $\\abc\n", 244 },
        StreamCase{ "NoCustomDollar", "!1\n+ x $\\abc 7\n", "",
            "missing custom dollarsign!\n+ x $\\abc 7\n", 243 }),
    RowName());

// COUNT lines whose keys run backwards, so that every one moves to the front.
std::string backward_lines(int count)
{
    std::string lines;
    for (int i = count; i > 0; --i)
        lines += "+ " + std::to_string(i) + " \\9{" + std::string(3 - std::to_string(i).size(), '0')
            + std::to_string(i) + "}\n";
    return lines;
}

std::string forward_entries(int count)
{
    std::string entries;
    for (int i = 1; i <= count; ++i)
        entries += std::to_string(i) + " \\9{" + std::string(3 - std::to_string(i).size(), '0')
            + std::to_string(i) + "}\n";
    return entries;
}

TEST(MxorderGroupLimit, ThreeHundredLinesAreWrittenInFull)
{
    const RunResult r = mxorder("!1\n" + backward_lines(300) + "!2\n" + backward_lines(300));
    EXPECT_EQ(r.out,
        forward_entries(300) + "\\donewithpage1\n" + forward_entries(300) + "\\donewithpage2\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(MxorderGroupLimit, LineThreeHundredAndOneStopsBeforeItsGroupIsWritten)
{
    const RunResult r = mxorder("!1\n+ a \\9{a}\n!2\n" + backward_lines(300) + "+ z \\9{z} 9\n");
    EXPECT_EQ(r.out, "a \\9{a}\n\\donewithpage1\n");
    EXPECT_EQ(r.err, "too many lines in group!\n+ z \\9{z} 9\n");
    EXPECT_EQ(r.status, 245);
}

TEST(MxorderGroupLimit, FormatFaultOfLineThreeHundredAndOneComesFirst)
{
    const RunResult r = mxorder("!1\n" + backward_lines(300) + "+ z \\9{z\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "missing right brace!\n+ z \\9{z\n");
    EXPECT_EQ(r.status, 248);
}

// A long stream of groups of every size up to the limit, with lines of every length, so that
// lines straddle the reads; the expected order comes from a stable sort of the known keys.
TEST(MxorderStream, LongStreamMatchesStableSortOfEachGroup)
{
    std::mt19937 random(7);
    const std::string key_chars = "aAbB_\\c";
    std::string input;
    std::string expected;
    for (int group = 0; group < 400; ++group) {
        const std::string page = std::to_string(group);
        input += "!" + page + "\n";
        std::vector<std::pair<std::string, std::string>> lines; // folded key, entry
        const std::size_t count = random() % 301;
        for (std::size_t i = 0; i < count; ++i) {
            std::string raw;
            std::string folded;
            for (std::size_t k = random() % 6; k > 0; --k) {
                const char c = key_chars[random() % key_chars.size()];
                raw += c;
                if (c == '_')
                    folded += ' ';
                else if (c != '\\')
                    folded += static_cast<char>(std::tolower(c));
            }
            // Not "e" + std::to_string(i): g++ 12 warns falsely of overlap (-Wrestrict) at -O3.
            std::string entry = std::string("e") + std::to_string(i) + " \\x{" + raw + "} ";
            entry += std::string(random() % (96 - entry.size()), 'r');
            input += "+ " + entry + "\n";
            lines.emplace_back(folded, entry);
        }
        std::stable_sort(lines.begin(), lines.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& line : lines)
            expected += line.second + "\n";
        expected += "\\donewithpage" + page + "\n";
    }
    ASSERT_GT(input.size(), 2u << 20);
    const RunResult r = mxorder(input);
    EXPECT_TRUE(r.out == expected) << "output differs from the stable sort";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(MxorderInput, ArgumentsAreIgnored)
{
    RunOptions options;
    options.input = "!1\n";
    const RunResult r = run_program(program_path("mxorder"), { "-h", "/nonexistent" }, options);
    EXPECT_EQ(r.out, "\\donewithpage1\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(MxorderInput, UnreadableInputIsReported)
{
    TempDir dir;
    RunOptions options;
    options.stdin_path = dir.path().string();
    const RunResult r = mxorder("", options);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "mxorder: read error: Is a directory\n");
    EXPECT_EQ(r.status, 1);
}

TEST(MxorderOutput, FullDeviceIsReported)
{
    RunOptions options;
    options.stdout_path = "/dev/full";
    const std::string big = "!1\n" + backward_lines(300) + "!2\n" + backward_lines(300);
    std::string bigger;
    for (int i = 0; i < 8; ++i)
        bigger += big;
    for (const std::string& input : { "!1\n"s, bigger }) {
        const RunResult r = mxorder(input, options);
        EXPECT_EQ(r.err, "mxorder: write error: No space left on device\n");
        EXPECT_EQ(r.status, 1);
    }
}

TEST(MxorderOutput, FullDeviceBeforeFailedCheckKeepsCheckStatus)
{
    RunOptions options;
    options.stdout_path = "/dev/full";
    const RunResult r = mxorder("!1\n!2\nxyz\n", options);
    EXPECT_EQ(r.err, "mxorder: write error: No space left on device\nmissing '!'!\nxyz\n");
    EXPECT_EQ(r.status, 255);
}

} // namespace
