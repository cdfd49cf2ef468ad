/*
 * Runs mxorder over tables of rows, each an input stream with the standard output, standard error
 * and exit status expected of it, through one parameterized test. The tables cover sorting and
 * writing groups, the length limits, each check's message and status, and the 300-line group
 * limit. Two further tests compare a long random stream against a stable sort and give a directory
 * as standard input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

#include "program.h"

namespace {

using namespace std::string_literals;

using Streams = RowTest;

TEST_P(Streams, WritesGroupsAndReportsTheFirstBadLine)
{
    expect_run(run_row(GetParam(), "mxorder"), GetParam());
}

// A line of LENGTH_WITH_FEED characters that passes every check.
std::string padded_line(std::size_t length_with_feed)
{
    // The head is 10 characters and passes every check, so the 'p' padding alone sets the length:
    // 98 gives 87 of them and 99 gives 88.
    const std::string head = "+ x \\9{k} ";
    return head + std::string(length_with_feed - head.size() - 1, 'p') + "\n";
}

// mxorder reads at most 99 characters at a time and refuses a piece of exactly 99. So a
// 98-character line with its feed is the longest one written, and LINE99 fails with 246 although
// it is a whole line.
const std::string LINE98 = padded_line(98);
const std::string LINE99 = padded_line(99);
// With 29 letters, KEY29 sits exactly at KEY_MAX and is written; KEY30 is one over and fails with
// 247.
const std::string KEY29 = "+ x \\9{" + std::string(29, 'k') + "} 1\n";
const std::string KEY30 = "+ x \\9{" + std::string(30, 'k') + "} 1\n";
// The first 99-character piece already holds 98 digits, far beyond the 11 allowed after the '!'.
const std::string LONG_PAGE = "!" + std::string(120, '7') + "\n";

// A group on page 1 of the lines `lines`, written as `entries`.
Row on_page_1(std::string name, const std::string& lines, const std::string& entries)
{
    return {
        .name = std::move(name), .input = "!1\n" + lines, .out = entries + "\\donewithpage1\n"
    };
}

// Traced orders: "a_b" reads as "a b", and blank (0x20) sorts before '!' (0x21), with both before
// "ab". "abcdefgh" with a trailing backslash folds to "abcdefgh" and keeps its input place; both
// precede the eleven-letter keys, whose first 8 bytes tie, so the later bytes decide. In the
// custom form "FO_" keeps its underscore (0x5F), which sorts before the 'n' of "fon". The s suffix
// keeps the embedded zero bytes in the literals.
const Row GROUPS[] = {
    { .name = "EmptyInput" },
    { .name = "PageOnly", .input = "!12\n", .out = "\\donewithpage12\n" },
    { .name = "EmptyPageText", .input = "!\n", .out = "\\donewithpage\n" },
    { .name = "PageOfTenCharacters",
        .input = "!0123456789\n",
        .out = "\\donewithpage0123456789\n" },
    { .name = "PageOfElevenCharacters",
        .input = "!0123456789a\n",
        .err = "page number too long!\n!0123456789a\n",
        .status = 254 },
    { .name = "LastPageOfElevenWithoutFeed",
        .input = "!0123456789a",
        .out = "\\donewithpage0123456789a\n" },
    { .name = "LastPageOfTwelveWithoutFeed",
        .input = "!0123456789ab",
        .err = "page number too long!\n!0123456789ab",
        .status = 254 },
    { .name = "LongPageLineShowsItsFirstPiece",
        .input = LONG_PAGE,
        .err = "page number too long!\n!" + std::string(98, '7'),
        .status = 254 },
    { .name = "SortsByKey",
        .input = "!5\n+ x \\9{b} 1\n+ y \\9{a} 2\n+ z \\9{a} 3\n",
        .out = "y \\9{a} 2\nz \\9{a} 3\nx \\9{b} 1\n\\donewithpage5\n" },
    on_page_1("CaseFoldedKeysKeepInputOrder",
        "+ b \\9{ABD} 1\n+ c \\9{Abc} 2\n+ d \\9{abc} 3\n+ e \\9{aBC} 4\n",
        "c \\9{Abc} 2\nd \\9{abc} 3\ne \\9{aBC} 4\nb \\9{ABD} 1\n"),
    on_page_1("UnderscoreSortsAsBlank", "+ a \\9{ab} 1\n+ b \\9{a_b} 2\n+ c \\9{a!} 3\n",
        "b \\9{a_b} 2\nc \\9{a!} 3\na \\9{ab} 1\n"),
    on_page_1("BackslashesLeftOutOfKey", "+ a \\9{c} 1\n+ b \\9{\\b} 2\n+ c \\9{b\\} 3\n",
        "b \\9{\\b} 2\nc \\9{b\\} 3\na \\9{c} 1\n"),
    { .name = "KeysDifferingLate",
        .input = "!1\n+ a \\9{abcdefghij2} 1\n+ b \\9{abcdefghij1} 2\n"
                 "+ c \\9{abcdefgh} 3\n+ d \\9{abcdefgh\\} 4\n",
        .out = "c \\9{abcdefgh} 3\nd \\9{abcdefgh\\} 4\n"
               "b \\9{abcdefghij1} 2\na \\9{abcdefghij2} 1\n\\donewithpage1\n" },
    on_page_1(
        "ControlCodeIsAnyCharacter", "+ a \\{{b} 1\n+ b \\ {a} 2\n", "b \\ {a} 2\na \\{{b} 1\n"),
    on_page_1("CustomFormFoldsCase", "+ x $\\Foo $ 7\n+ y \\9{fon} 8\n+ z $\\FO_ $ 9\n",
        "z $\\FO_ $ 9\ny \\9{fon} 8\nx $\\Foo $ 7\n"),
    on_page_1("CustomNameKeepsBackslashAndUnderscore",
        "+ a $\\a\\b $ 1\n+ b $\\a_b $ 2\n+ c \\9{a_b} 3\n",
        "c \\9{a_b} 3\na $\\a\\b $ 1\nb $\\a_b $ 2\n"),
    on_page_1("BlankInQuotesLeftOut", "+ \"a b\" \\9{k} 7\n", "\"ab\" \\9{k} 7\n"),
    on_page_1("TwoBlanksInQuotesLeftOut", "+ \"a  b\" \\9{k} 7\n", "\"ab\" \\9{k} 7\n"),
    on_page_1("CharacterAfterQuotedBlankTaken", "+ \"a \" \\9{k} 7\n", "\"a\" \\9{k} 7\n"),
    on_page_1("EmptyAlphaField", "+  \\9{k} 7\n", " \\9{k} 7\n"),
    on_page_1("NothingAfterKeyField", "+ a \\9{k}\n", "a \\9{k}\n"),
    on_page_1("LastLineWithoutFeedKeepsAllCharacters", "+ x \\9{k} 7", "x \\9{k} 7\n"),
    { .name = "SecondGroupStartsAfresh",
        .input = "!1\n+ b \\9{b} 1\n+ a \\9{a} 2\n!2\n+ c \\9{c} 3\n+ a \\9{a} 4\n",
        .out = "a \\9{a} 2\nb \\9{b} 1\n\\donewithpage1\n"
               "a \\9{a} 4\nc \\9{c} 3\n\\donewithpage2\n" },
    { .name = "PercentSignsAreData",
        .input = "!%s%n\n+ %s \\9{%n} %d\n",
        .out = "%s \\9{%n} %d\n\\donewithpage%s%n\n" },
    { .name = "ArgumentsAreIgnored",
        .args = { "-h", "/nonexistent" },
        .input = "!1\n",
        .out = "\\donewithpage1\n" },
    { .name = "ZeroBytesAreCharacters",
        .input = "!p\0q\n+ a\0 \\9{k\0} x\0\n+ b \\9{k} y\n"s,
        .out = "b \\9{k} y\na\0 \\9{k\0} x\0\n\\donewithpagep\0q\n"s },
};
INSTANTIATE_TEST_SUITE_P(Groups, Streams, ::testing::ValuesIn(GROUPS), RowName());

// Two backslashes after 29 letters are left out, so that key still counts 29. A missing brace
// after 40 letters gives 248 rather than 247, because the form checks run before the length check.
// In KeyCutByFirstPiece the 99-character piece ends after the 7 head characters and 92 letters,
// before the brace, so it reports 248 and shows the piece without a feed.
const Row LIMITS[] = {
    { .name = "KeyOf29", .input = "!1\n" + KEY29, .out = KEY29.substr(2) + "\\donewithpage1\n" },
    { .name = "KeyOf30", .input = "!1\n" + KEY30, .err = "key too long!\n" + KEY30, .status = 247 },
    { .name = "BackslashesDoNotCount",
        .input = "!1\n+ x \\9{" + std::string(29, 'k') + "\\\\} 1\n",
        .out = "x \\9{" + std::string(29, 'k') + "\\\\} 1\n\\donewithpage1\n" },
    { .name = "CustomKeyOf29",
        .input = "!1\n+ x $\\" + std::string(29, 'K') + " $\n",
        .out = "x $\\" + std::string(29, 'K') + " $\n\\donewithpage1\n" },
    { .name = "CustomKeyOf30",
        .input = "!1\n+ x $\\" + std::string(30, 'K') + " $\n",
        .err = "key too long!\n+ x $\\" + std::string(30, 'K') + " $\n",
        .status = 247 },
    { .name = "FormFaultBeforeKeyLength",
        .input = "!1\n+ x \\9{" + std::string(40, 'k') + "\n",
        .err = "missing right brace!\n+ x \\9{" + std::string(40, 'k') + "\n",
        .status = 248 },
    { .name = "CustomFormFaultBeforeKeyLength",
        .input = "!1\n+ x $\\" + std::string(40, 'k') + " x\n",
        .err = "missing custom dollarsign!\n+ x $\\" + std::string(40, 'k') + " x\n",
        .status = 243 },
    { .name = "LineOf98", .input = "!1\n" + LINE98, .out = LINE98.substr(2) + "\\donewithpage1\n" },
    { .name = "LineOf99",
        .input = "!1\n" + LINE99,
        .err = "entry too long!\n" + LINE99,
        .status = 246 },
    { .name = "LastLineOf98WithoutFeed",
        .input = "!1\n" + LINE98.substr(0, 97) + "q",
        .out = LINE98.substr(2, 95) + "q\n\\donewithpage1\n" },
    { .name = "LastLineOf99WithoutFeed",
        .input = "!1\n" + LINE99.substr(0, 98) + "q",
        .err = "entry too long!\n" + LINE99.substr(0, 98) + "q",
        .status = 246 },
    { .name = "LongerLineShowsItsFirstPiece",
        .input = "!1\n" + padded_line(150),
        .err = "entry too long!\n" + padded_line(150).substr(0, 99),
        .status = 246 },
    { .name = "KeyCutByFirstPiece",
        .input = "!1\n+ x \\9{" + std::string(95, 'k') + "}\n",
        .err = "missing right brace!\n+ x \\9{" + std::string(92, 'k'),
        .status = 248 },
};
INSTANTIATE_TEST_SUITE_P(Limits, Streams, ::testing::ValuesIn(LIMITS), RowName());

// A group on page 1 whose line `line` (its own line feed included, if any) fails a check:
// the check's message, the line as read, and the check's status.
Row bad_line(std::string name, const std::string& line, const std::string& message, int status)
{
    // The line goes onto standard error as given, so a line without a feed shows there without
    // one.
    return { .name = std::move(name),
        .input = "!1\n" + line,
        .err = message + "\n" + line,
        .status = status };
}

// A line that starts with neither '+' nor '!' ends the group, which is written first; the line
// then fails as a page line with 255, which is why page 1 appears in the output of TextAfterGroup
// and EmptyLineAfterGroup. A bad line drops only its own group. In FeedAsControlCode the line feed
// serves as the control code and nothing follows it, hence 249.
const Row FAULTS[] = {
    { .name = "FirstLineNotPage",
        .input = "+ a \\9{b}\n",
        .err = "missing '!'!\n+ a \\9{b}\n",
        .status = 255 },
    { .name = "TextAfterGroup",
        .input = "!1\n+ a \\9{b} c\nxyz\n",
        .out = "a \\9{b} c\n\\donewithpage1\n",
        .err = "missing '!'!\nxyz\n",
        .status = 255 },
    { .name = "EmptyLineAfterGroup",
        .input = "!1\n\n!2\n",
        .out = "\\donewithpage1\n",
        .err = "missing '!'!\n\n",
        .status = 255 },
    { .name = "BadLineDropsItsGroupOnly",
        .input = "!1\n+ a \\9{b} c\n!2\n+ d \\9{e} f\n+x\n",
        .out = "a \\9{b} c\n\\donewithpage1\n",
        .err = "missing blank after +!\n+x\n",
        .status = 253 },
    bad_line("NoBlankAfterPlus", "+x\n", "missing blank after +!", 253),
    bad_line("PlusAtEnd", "+", "missing blank after +!", 253),
    bad_line("NoBlankAfterAlpha", "+ x\n", "missing blank after alpha!", 252),
    bad_line("BlankOnlyInQuotes", "+ \"x y\n", "missing blank after alpha!", 252),
    bad_line("QuotedBlankLastRead", "+ \"a ", "missing blank after alpha!", 252),
    bad_line("NoBackslash", "+ x 9{a}\n", "missing backslash!", 251),
    bad_line("NoControlCode", "+ x \\", "missing control code!", 250),
    bad_line("NoLeftBrace", "+ x \\9a}\n", "missing left brace!", 249),
    bad_line("FeedAsControlCode", "+ x \\\n", "missing left brace!", 249),
    bad_line("NoRightBrace", "+ x \\9{abc\n", "missing right brace!", 248),
    bad_line("NoCustomBackslash", "+ x $9 $\n", "missing custom backlash!", 245),
    bad_line("DollarAtEnd", "+ x $", "missing custom backlash!", 245),
    bad_line("NoCustomSpace", "+ x $\\abc\n", "missing custom space!", 244),
    bad_line("NoCustomDollar", "+ x $\\abc 7\n", "missing custom dollarsign!", 243),
};
INSTANTIATE_TEST_SUITE_P(Faults, Streams, ::testing::ValuesIn(FAULTS), RowName());

// The entry of a numbered line: its key is the number in three digits.
std::string numbered(int i)
{
    // Three digits make byte order match number order: 7 gives the entry "7 \9{007}" and a line
    // feed.
    const std::string digits = std::to_string(i);
    return digits + " \\9{" + std::string(3 - digits.size(), '0') + digits + "}\n";
}

// COUNT lines whose keys run backwards, so that every one moves to the front.
std::string backward_lines(int count)
{
    // Each new key is the smallest so far, so each insertion lands at position 0 and shifts every
    // record already sorted.
    std::string lines;
    for (int i = count; i > 0; --i)
        lines += "+ " + numbered(i);
    return lines;
}

// The entries of backward_lines(COUNT), in the order they are written.
std::string forward_entries(int count)
{
    std::string entries;
    for (int i = 1; i <= count; ++i)
        entries += numbered(i);
    return entries;
}

const Row GROUP_LIMIT[] = {
    { .name = "ThreeHundredLinesAreWrittenInFull",
        .input = "!1\n" + backward_lines(300) + "!2\n" + backward_lines(300),
        .out
        = forward_entries(300) + "\\donewithpage1\n" + forward_entries(300) + "\\donewithpage2\n" },
    { .name = "LineThreeHundredAndOneStopsBeforeItsGroupIsWritten",
        .input = "!1\n+ a \\9{a}\n!2\n" + backward_lines(300) + "+ z \\9{z} 9\n",
        .out = "a \\9{a}\n\\donewithpage1\n",
        .err = "too many lines in group!\n+ z \\9{z} 9\n",
        .status = 245 },
    { .name = "FormatFaultOfLineThreeHundredAndOneComesFirst",
        .input = "!1\n" + backward_lines(300) + "+ z \\9{z\n",
        .err = "missing right brace!\n+ z \\9{z\n",
        .status = 248 },
};
INSTANTIATE_TEST_SUITE_P(GroupLimit, Streams, ::testing::ValuesIn(GROUP_LIMIT), RowName());

// A long stream of groups of every size up to the limit, with lines of every length, so that
// lines straddle the reads; the expected order comes from a stable sort of the known keys.
TEST(MxorderStream, LongStreamMatchesStableSortOfEachGroup)
{
    std::mt19937 random(7);
    // These characters exercise case folding, the underscore read as a blank, and the backslash
    // left out of the key.
    const std::string key_chars = "aAbB_\\c";
    std::string input;
    std::string expected;
    for (int group = 0; group < 400; ++group) {
        const std::string page = std::to_string(group);
        input += "!" + page + "\n";
        std::vector<std::pair<std::string, std::string>> lines; // folded key, entry
        // From 0 to 300 lines, so both empty and full groups occur.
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
            // The modulus caps the entry at 95 characters, so each line, with its "+ " and feed,
            // is at most 98, the longest mxorder accepts. The varied lengths make lines cross read
            // boundaries.
            entry += std::string(random() % (96 - entry.size()), 'r');
            input += "+ " + entry + "\n";
            lines.emplace_back(folded, entry);
        }
        // String order on the folded keys puts a shorter prefix first, like mxorder's byte order,
        // and stable_sort keeps equal keys in input order.
        std::stable_sort(lines.begin(), lines.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& line : lines)
            expected += line.second + "\n";
        expected += "\\donewithpage" + page + "\n";
    }
    // More than 2 MiB of input needs over 32 of mxorder's 65536-byte reads.
    ASSERT_GT(input.size(), 2u << 20);
    const RunResult r = run_suite("mxorder", {}, input);
    // EXPECT_EQ would print both multi-megabyte strings on a mismatch.
    EXPECT_TRUE(r.out == expected) << "output differs from the stable sort";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(MxorderInput, UnreadableInputIsReported)
{
    TempDir dir;
    RunOptions options;
    // Reading a directory fails with EISDIR on Linux, so the run must report that text with status
    // 1 rather than treat the failure as the end of the input.
    options.stdin_path = dir.path().string();
    const Row row
        = { .name = "Directory", .err = "mxorder: read error: Is a directory\n", .status = 1 };
    expect_run(run_row(row, "mxorder", options), row);
}

} // namespace
