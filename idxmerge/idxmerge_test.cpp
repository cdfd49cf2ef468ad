#include <gtest/gtest.h>

#include <filesystem>

#include "program.h"

namespace {

using namespace std::string_literals;

const std::string HEAD = "\\input idxmergemac\n";
const std::string FIN = "\\fin\n";

// A file in the test's directory; a null `bytes` makes a directory of that name.
struct File {
    std::string name;
    std::optional<std::string> bytes;
};

struct Case {
    std::string name;
    std::vector<File> files;
    std::vector<std::string> args;
    std::string out; // between the opening and the closing line
    std::string err{};
};

std::string listing(const std::string& title)
{
    return "% typeset listing\n\\def\\title{" + title + "}\n\\input body\n";
}

// The listing a.lst titled "A" with the index a.idx.
std::vector<File> listing_a(const std::string& index)
{
    return { { "a.lst", listing("A") }, { "a.idx", index } };
}

// Runs idxmerge in a directory holding `files`, with the arguments relative to it.
RunResult run_in(const std::vector<File>& files, const std::vector<std::string>& args,
    const RunOptions& base = {})
{
    TempDir dir;
    for (const File& f : files) {
        if (f.bytes)
            dir.write(f.name, *f.bytes);
        else
            std::filesystem::create_directory(dir.path() / f.name);
    }
    RunOptions options = base;
    options.cwd = dir.path().string();
    return run_program(program_path("idxmerge"), args, options);
}

class Merges : public ::testing::TestWithParam<Case> { };

TEST_P(Merges, WritesMasterIndexAndWarnings)
{
    const Case& c = GetParam();
    const RunResult r = run_in(c.files, c.args);
    EXPECT_EQ(r.out, HEAD + c.out + FIN);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Titles, Merges,
    ::testing::Values(Case{ "NoArguments", {}, {}, "", "" },
        Case{ "EmptyTitle", { { "a.lst", "\\def\\title{}\n" }, { "a.idx", "\\I  {x}, 1.\n" } },
            { "a.lst" }, "\\I{x}\\unskip, {\\sc }~1.\n" },
        Case{ "NoTitleStillReadsIndex",
            { { "a.lst", "\\input body\n\\title{A}\n x\\def\\title{B}\n" },
                { "a.idx", "\\I  {x}, 1, 2\n3.\n" } },
            { "a.lst" }, "\\I{x}\\unskip, {\\sc }~1, 2\n3.\n",
            "idxmerge: (no title found in file a.lst)\n" },
        Case{ "UnclosedTitleKeepsLineFeed",
            { { "a.lst", "\\def\\title{ABC\n" }, { "a.idx", "\\I  {x}, 1.\n" } }, { "a.lst" },
            "\\I{x}\\unskip, {\\sc ABC\n}~1.\n" },
        // A title line read in pieces: the title is what the first piece holds.
        Case{ "LongTitleLine",
            { { "a.lst", "\\def\\title{" + std::string(90, 'T') + "}\n" },
                { "a.idx", "\\I  {x}, 1.\n" } },
            { "a.lst" }, "\\I{x}\\unskip, {\\sc " + std::string(88, 'T') + "}~1.\n" },
        Case{ "TitleIsDataNotFormat",
            { { "a.lst", "\\def\\title{%s%n%d}\n" }, { "a.idx", "\\I  {%s}, %n.\n" } }, { "a.lst" },
            "\\I{%s}\\unskip, {\\sc %s%n%d}~%n.\n" }),
    RowName());

INSTANTIATE_TEST_SUITE_P(FileNames, Merges,
    ::testing::Values(Case{ "LastThreeCharactersReplaced",
                          { { "abc.w", listing("W") }, { "abidx", "\\I  {x}, 1.\n" } }, { "abc.w" },
                          "\\I{x}\\unskip, {\\sc W}~1.\n" },
        Case{ "ThreeCharacterName", { { "abc", listing("W") }, { "idx", "\\I  {x}, 1.\n" } },
            { "abc" }, "\\I{x}\\unskip, {\\sc W}~1.\n" },
        Case{ "TwoCharacterName",
            { { "ab", listing("W") }, { "b.lst", listing("B") }, { "b.idx", "\\I  {x}, 2.\n" } },
            { "ab", "b.lst" }, "\\I{x}\\unskip, {\\sc B}~2.\n",
            "idxmerge: can't form an index file name from ab!\n" },
        Case{ "EmptyName", {}, { "" }, "", "idxmerge: Couldn't open file  for reading!\n" },
        Case{ "MissingListing",
            { { "a.idx", "\\I  {x}, 1.\n" }, { "b.lst", listing("B") },
                { "b.idx", "\\I  {y}, 2.\n" } },
            { "a.lst", "b.lst" }, "\\I{y}\\unskip, {\\sc B}~2.\n",
            "idxmerge: Couldn't open file a.lst for reading!\n" },
        Case{ "MissingIndex", { { "a.lst", listing("A") } }, { "a.lst" }, "",
            "idxmerge: Couldn't open file a.idx for reading!\n" },
        Case{ "UnreadableListing", { { "a.lst", std::nullopt }, { "a.idx", "\\I  {x}, 1.\n" } },
            { "a.lst" }, "", "idxmerge: Couldn't read file a.lst!\n" },
        Case{ "UnreadableIndex",
            { { "a.lst", listing("A") }, { "a.idx", std::nullopt }, { "b.lst", listing("B") },
                { "b.idx", "\\I  {y}, 2.\n" } },
            { "a.lst", "b.lst" }, "\\I{y}\\unskip, {\\sc B}~2.\n",
            "idxmerge: Couldn't read file a.idx!\n" },
        // Two threads read the listings, each half of them; messages and references still
        // come in command-line order.
        Case{ "ArgumentOrderKept",
            { { "b.lst", "\\title{B}\n" }, { "b.idx", "\\I  {x}, 2.\n" }, { "c.lst", listing("C") },
                { "d.lst", listing("D") }, { "d.idx", "\\I  {x}, 4.\nbad\n" },
                { "e.lst", listing("E") }, { "e.idx", "\\I  {x}, 5.\n" } },
            { "a.lst", "b.lst", "c.lst", "d.lst", "e.lst" },
            "\\I{x}\\unskip, {\\sc }~2\n\\unskip, {\\sc D}~4\n\\unskip, {\\sc E}~5.\n",
            "idxmerge: Couldn't open file a.lst for reading!\n"
            "idxmerge: (no title found in file b.lst)\n"
            "idxmerge: Couldn't open file c.idx for reading!\n"
            "idxmerge: couldn't deal with `bad\n...' in file d.idx!\n" }),
    RowName());

INSTANTIATE_TEST_SUITE_P(Entries, Merges,
    ::testing::Values(Case{ "EmptyIndex", listing_a(""), { "a.lst" }, "" },
        Case{ "NestedBraces", listing_a("\\I  {a{b}c}, 1, 2.\n"), { "a.lst" },
            "\\I{a{b}c}\\unskip, {\\sc A}~1, 2.\n" },
        Case{ "TextAfterFullStopDropped", listing_a("\\I  {x}, 1.5.\n"), { "a.lst" },
            "\\I{x}\\unskip, {\\sc A}~1.\n" },
        Case{ "NoFinalLineFeed", listing_a("\\I  {x}, 1."), { "a.lst" },
            "\\I{x}\\unskip, {\\sc A}~1.\n" },
        Case{ "ContinuationLine", listing_a("\\I  {x}, 12, 13\n14.\n"), { "a.lst" },
            "\\I{x}\\unskip, {\\sc A}~12, 13\n14.\n" },
        Case{ "ContinuationIsNotParsed", listing_a("\\I  {x}, 1\n\\I  {y}, 2\n\n3.\n"), { "a.lst" },
            "\\I{x}\\unskip, {\\sc A}~1\n\\I  {y}, 2\n\n3.\n" },
        Case{ "EmptyLinesSilent", listing_a("\n\\I  {x}, 1.\n\n\n"), { "a.lst" },
            "\\I{x}\\unskip, {\\sc A}~1.\n" },
        Case{ "OtherLinesWarned",
            listing_a("junk line here\n\\i  {y}, 2.\n\\I  {x}, 1.\nI\n\0zero\n"s), { "a.lst" },
            "\\I{x}\\unskip, {\\sc A}~1.\n",
            "idxmerge: couldn't deal with `junk line ...' in file a.idx!\n"
            "idxmerge: couldn't deal with `\\i  {y}, 2...' in file a.idx!\n"
            "idxmerge: couldn't deal with `I\n...' in file a.idx!\n"
            "idxmerge: couldn't deal with `...' in file a.idx!\n" }),
    RowName());

// Each fault keeps the entries before it, ignores the rest of its file and goes on with
// the next listing.
std::vector<File> fault_files(const std::string& bad_line)
{
    return { { "a.lst", listing("A") }, { "a.idx", "\\I  {p}, 1.\n" + bad_line + "\\I  {q}, 2.\n" },
        { "b.lst", listing("B") }, { "b.idx", "\\I  {r}, 3.\n" } };
}

Case fault(const std::string& name, const std::string& bad_line, const std::string& err)
{
    return { name, fault_files(bad_line), { "a.lst", "b.lst" },
        "\\I{p}\\unskip, {\\sc A}~1.\n\\I{r}\\unskip, {\\sc B}~3.\n", err };
}

INSTANTIATE_TEST_SUITE_P(Faults, Merges,
    ::testing::Values(fault("MissingBrace", "\\I  x, 1.\n",
                          "idxmerge: missing brace in file a.idx: `\\I  x, 1.\n...'\n"),
        fault("ShortLine", "\\I\n", "idxmerge: missing brace in file a.idx: `\\I\n...'\n"),
        fault("Unbalanced", "\\I  {x, 1.\n",
            "idxmerge: unbalanced entry in file a.idx: `\\I  {x, 1.\n...'\n"),
        fault("NothingAfterBrace", "\\I  {\n",
            "idxmerge: unbalanced entry in file a.idx: `\\I  {\n...'\n"),
        fault("BackslashDoesNotEscape", "\\I  {a\\}b}, 1.\n",
            "idxmerge: missing comma in file a.idx: `\\I  {a\\}b}, 1.\n...'\n"),
        fault("BlankBeforeComma", "\\I  {x} , 1.\n",
            "idxmerge: missing comma in file a.idx: `\\I  {x} , 1.\n...'\n"),
        fault("NoBlankAfterComma", "\\I  {x},1.\n",
            "idxmerge: missing space in file a.idx: `\\I  {x},1.\n...'\n"),
        fault("LongLineShownShort", "\\I  {" + std::string(30, 'k') + "}x\n",
            "idxmerge: missing comma in file a.idx: `\\I  {" + std::string(15, 'k') + "...'\n"),
        Case{ "KeyAtEndOfFile", listing_a("\\I  {x}"), { "a.lst" }, "",
            "idxmerge: missing comma in file a.idx: `\\I  {x}...'\n" },
        Case{ "CommaAtEndOfFile", listing_a("\\I  {x},"), { "a.lst" }, "",
            "idxmerge: missing space in file a.idx: `\\I  {x},...'\n" },
        Case{ "EndedInMiddle", listing_a("\\I  {p}, 1.\n\\I  {x}, 1\n2"), { "a.lst" },
            "\\I{p}\\unskip, {\\sc A}~1.\n",
            "idxmerge: File a.idx ended in middle of entry for   {x}!\n" }),
    RowName());

// Lines longer than 99 characters are read in pieces of 99.
const std::string REF_PREFIX = "\\I  {x}, ";

INSTANTIATE_TEST_SUITE_P(LongLines, Merges,
    ::testing::Values(Case{ "Length98", listing_a(REF_PREFIX + std::string(88, 'a') + ".\n"),
                          { "a.lst" }, "\\I{x}\\unskip, {\\sc A}~" + std::string(88, 'a') + ".\n" },
        // The line feed is the next piece: an empty line.
        Case{ "Length99", listing_a(REF_PREFIX + std::string(89, 'a') + ".\n"), { "a.lst" },
            "\\I{x}\\unskip, {\\sc A}~" + std::string(89, 'a') + ".\n" },
        Case{ "Length100", listing_a(REF_PREFIX + std::string(90, 'a') + ".\n"), { "a.lst" },
            "\\I{x}\\unskip, {\\sc A}~" + std::string(90, 'a') + "\n.\n" },
        Case{ "LaterPiecesContinue",
            listing_a(REF_PREFIX + std::string(90, 'a') + std::string(99, 'b') + "c.\n"),
            { "a.lst" },
            "\\I{x}\\unskip, {\\sc A}~" + std::string(90, 'a') + "\n" + std::string(99, 'b')
                + "\nc.\n" },
        Case{ "PieceAfterFullStopWarned",
            listing_a(REF_PREFIX + "1." + std::string(88, 'q') + "rest of it\n"), { "a.lst" },
            "\\I{x}\\unskip, {\\sc A}~1.\n",
            "idxmerge: couldn't deal with `rest of it...' in file a.idx!\n" },
        Case{ "PieceAfterFullStopIsAnEntry",
            listing_a(REF_PREFIX + "1." + std::string(88, 'q') + "\\I  {y}, 2.\n"), { "a.lst" },
            "\\I{x}\\unskip, {\\sc A}~1.\n\\I{y}\\unskip, {\\sc A}~2.\n" },
        Case{ "Key89Fits", listing_a("\\I  {" + std::string(89, 'k') + "}, 1.\n"), { "a.lst" },
            "\\I{" + std::string(89, 'k') + "}\\unskip, {\\sc A}~1.\n" },
        Case{ "Key91ReferenceInNextPiece", listing_a("\\I  {" + std::string(91, 'k') + "}, 1.\n"),
            { "a.lst" }, "\\I{" + std::string(91, 'k') + "}\\unskip, {\\sc A}~\n1.\n" },
        Case{ "Key93CommaInNextPiece",
            listing_a("\\I  {" + std::string(93, 'k') + "}, 1.\n\\I  {y}, 2.\n"), { "a.lst" }, "",
            "idxmerge: missing comma in file a.idx: `\\I  {" + std::string(15, 'k') + "...'\n" },
        Case{ "KeyBeyondFirstPiece",
            listing_a("\\I  {" + std::string(94, 'k') + "}, 1.\n\\I  {y}, 2.\n"), { "a.lst" }, "",
            "idxmerge: unbalanced entry in file a.idx: `\\I  {" + std::string(15, 'k')
                + "...'\n" }),
    RowName());

INSTANTIATE_TEST_SUITE_P(Merging, Merges,
    ::testing::Values(
        Case{ "AcrossListings",
            { { "a.lst", listing("A") }, { "a.idx", "\\I  {x}, 1.\n" }, { "b.lst", listing("B") },
                { "b.idx", "\\I  {x}, 2.\n" } },
            { "a.lst", "b.lst" }, "\\I{x}\\unskip, {\\sc A}~1\n\\unskip, {\\sc B}~2.\n" },
        Case{ "CommandLineOrder",
            { { "a.lst", listing("A") }, { "a.idx", "\\I  {x}, 1.\n" }, { "b.lst", listing("B") },
                { "b.idx", "\\I  {x}, 2.\n" } },
            { "b.lst", "a.lst" }, "\\I{x}\\unskip, {\\sc B}~2\n\\unskip, {\\sc A}~1.\n" },
        Case{ "WithinOneListing", listing_a("\\I  {x}, 1.\n\\I  {y}, 5.\n\\I  {x}, 2.\n"),
            { "a.lst" },
            "\\I{x}\\unskip, {\\sc A}~1\n\\unskip, {\\sc A}~2.\n\\I{y}\\unskip, {\\sc A}~5.\n" },
        Case{ "ContinuationsStayInOrder",
            { { "a.lst", listing("A") }, { "a.idx", "\\I  {z}, 0.\n\\I  {x}, 1\n2.\n" },
                { "b.lst", listing("B") }, { "b.idx", "\\I  {x}, 3\n4\n5.\n\\I  {a}, 6.\n" },
                { "c.lst", listing("C") }, { "c.idx", "\\I  {x}, 7.\n\\I  {x}, 8\n9.\n" } },
            { "a.lst", "b.lst", "c.lst" },
            "\\I{a}\\unskip, {\\sc B}~6.\n"
            "\\I{x}\\unskip, {\\sc A}~1\n2\n\\unskip, {\\sc B}~3\n4\n5\n"
            "\\unskip, {\\sc C}~7\n\\unskip, {\\sc C}~8\n9.\n"
            "\\I{z}\\unskip, {\\sc A}~0.\n" },
        // Three runs, [c] [b] [a .. e]: the last merge, which writes, meets equal entries,
        // continuations, a math key and keys of unknown format, warned in order.
        Case{ "ThreeRuns",
            listing_a("\\I  {c}, 1.\n\\I  {b}, 2.\n\\I  {a}, 3.\n\\I  {b}, 4.\n\\Ix {bb}, 5.\n"
                      "\\I  {c}, 6\n7.\n\\I\\${d_1}, 8.\n\\Iy {e}, 9.\n"),
            { "a.lst" },
            "\\I{a}\\unskip, {\\sc A}~3.\n\\I{b}\\unskip, {\\sc A}~2\n\\unskip, {\\sc A}~4.\n"
            "\\I{bb}\\unskip, {\\sc A}~5.\n\\I{c}\\unskip, {\\sc A}~1\n\\unskip, {\\sc A}~6\n7.\n"
            "\\I$\\dx1$\\unskip, {\\sc A}~8.\n\\I{e}\\unskip, {\\sc A}~9.\n",
            "idxmerge: `x {bb}' has unknown format!\nidxmerge: `y {e}' has unknown format!\n" },
        Case{ "CaseKeepsEntriesApart", listing_a("\\I  {foo}, 1.\n\\I  {Foo}, 2.\n"), { "a.lst" },
            "\\I{Foo}\\unskip, {\\sc A}~2.\n\\I{foo}\\unskip, {\\sc A}~1.\n" },
        Case{ "StyleKeepsEntriesApart", listing_a("\\I\\|{foo}, 1.\n\\I  {foo}, 2.\n"), { "a.lst" },
            "\\I{foo}\\unskip, {\\sc A}~2.\n\\I\\|{foo}\\unskip, {\\sc A}~1.\n" }),
    RowName());

// Keys given in reverse; the output lists them in collating order.
Case order(const std::string& name, const std::vector<std::string>& sorted_keys)
{
    std::string index;
    std::string out;
    for (std::size_t i = sorted_keys.size(); i-- > 0;)
        index += "\\I  {" + sorted_keys[i] + "}, " + std::to_string(i) + ".\n";
    for (std::size_t i = 0; i < sorted_keys.size(); ++i) {
        std::string written;
        for (char c : sorted_keys[i])
            written += c == '_' ? "\\_" : std::string(1, c);
        out += "\\I{" + written + "}\\unskip, {\\sc A}~" + std::to_string(i) + ".\n";
    }
    return { name, listing_a(index), { "a.lst" }, out };
}

INSTANTIATE_TEST_SUITE_P(Collation, Merges,
    ::testing::Values(order("WordsBeforeLongerTexts", { "a", "a b", "a_b", "ab", "z", "0" }),
        order("UpperCaseFirst", { "A", "a", "B", "b", "ZZ", "Zz", "zZ", "zz" }),
        order("Punctuation",
            { "", " ", "\t", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".",
                "/", ":", ";", "<", "=", ">", "?", "@", "[", "\\", "]", "^", "`", "{}", "|", "~",
                "_", "a", "0", "9" }),
        order("ControlCharacters", { "\1", "\2", "\37", "!" }),
        order("DigitsAfterLetters", { "x", "x z", "xa", "xz", "x0", "x9" }),
        // Keys alike in their first 18 characters, the most the sort weighs without
        // reading the keys.
        order("BeyondEighteenCharacters",
            { "abcdefghijklmnopqr", "abcdefghijklmnopqr x", "abcdefghijklmnopqrA",
                "abcdefghijklmnopqra", "abcdefghijklmnopqrz" }),
        Case{ "StylePairsLast", listing_a("\\I\\.{x}, 1.\n\\I\\&{x}, 2.\n\\I  {x}, 3.\n"),
            { "a.lst" },
            "\\I{x}\\unskip, {\\sc A}~3.\n\\I\\&{x}\\unskip, {\\sc A}~2.\n\\I\\.{x}\\unskip, {\\sc "
            "A}~1.\n" },
        Case{ "StylePairIsSigned", listing_a("\\I  {x}, 1.\n\\I\310 {x}, 2.\n"), { "a.lst" },
            "\\I{x}\\unskip, {\\sc A}~2.\n\\I{x}\\unskip, {\\sc A}~1.\n",
            "idxmerge: `\310 {x}' has unknown format!\n" },
        // Weight-0 bytes come before the right brace, the byte 128 after the digits; a key
        // equal to the closing sentinel's is an ordinary entry.
        Case{ "SentinelLikeKeys",
            { { "a.lst", listing("A") },
                { "a.idx",
                    "\\I  {\200}, 1.\n\\I  {\377}, 2.\n\\I  {a}, 3.\n\\I  {\177}, 4.\n"
                    "\\I  {}, 5.\n\\I  {\200}, 6.\n\\I  {\377\200}, 7.\n" },
                { "b.lst", listing("B") }, { "b.idx", "\\I  {\200}, 8.\n\\I  {\377}, 9.\n" } },
            { "a.lst", "b.lst" },
            "\\I{\177}\\unskip, {\\sc A}~4.\n"
            "\\I{\377}\\unskip, {\\sc A}~2\n\\unskip, {\\sc B}~9.\n"
            "\\I{\377\200}\\unskip, {\\sc A}~7.\n"
            "\\I{}\\unskip, {\\sc A}~5.\n"
            "\\I{a}\\unskip, {\\sc A}~3.\n"
            "\\I{\200}\\unskip, {\\sc A}~1\n\\unskip, {\\sc A}~6\n\\unskip, {\\sc B}~8.\n" }),
    RowName());

// One entry per style pair, each the only key of its listing.
Case style(const std::string& name, const std::string& key, const std::string& written,
    const std::string& err = "")
{
    return { name, listing_a("\\I" + key + ", 1.\n"), { "a.lst" },
        "\\I" + written + "\\unskip, {\\sc A}~1.\n", err };
}

INSTANTIATE_TEST_SUITE_P(Styles, Merges,
    ::testing::Values(style("Plain", "  {a_b_}", "{a\\_b\\_}"),
        style("Ampersand", "\\&{a_b}", "\\&{a\\_b}"), style("FullStop", "\\.{x}", "\\.{x}"),
        style("Nine", "\\9{x}", "\\9{x}"), style("Backslash", "\\\\{x}", "\\\\{x}"),
        style("Bar", "\\|{x}", "\\|{x}"), style("Math", "\\${x_1}", "$\\xx1$"),
        style("MathStopsAtFirstBrace", "\\${a{b_}c}", "$\\a{bx$"),
        style("BlankThenOther", " x{a_b}", "{a\\_b}", "idxmerge: ` x{a_b}' has unknown format!\n"),
        style("OtherFirst", "x {foo}", "{foo}", "idxmerge: `x {foo}' has unknown format!\n"),
        style("BackslashThenOther", "\\a{x}", "{x}", "idxmerge: `\\a{x}' has unknown format!\n"),
        style("KeyIsDataNotFormat", "%n{%s}", "{%s}", "idxmerge: `%n{%s}' has unknown format!\n")),
    RowName());

// A deterministic shuffle, so that the sort meets many short runs.
std::vector<int> shuffled(int count, unsigned seed)
{
    std::vector<int> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        v[static_cast<std::size_t>(i)] = i;
    for (std::size_t i = v.size(); i > 1; --i) {
        seed = seed * 1103515245u + 12345u;
        std::swap(v[i - 1], v[(seed >> 8) % i]);
    }
    return v;
}

std::string key_name(int k)
{
    char name[16]; // room for any int
    std::snprintf(name, sizeof name, "k%05d", k);
    return name;
}

// A master index of several output blocks, its keys escaped at varying distances from a
// block's end.
Case many_blocks()
{
    constexpr int KEYS = 5000;
    std::string index;
    std::string out;
    for (int k = 0; k < KEYS; ++k) {
        const auto tail = static_cast<std::size_t>(k % 3);
        index
            += "\\I  {" + key_name(k) + std::string(tail, '_') + "}, " + std::to_string(k) + ".\n";
        std::string written = key_name(k);
        for (std::size_t i = 0; i < tail; ++i)
            written += "\\_";
        out += "\\I{" + written + "}\\unskip, {\\sc A}~" + std::to_string(k) + ".\n";
    }
    return { "ManyBlocks", listing_a(index), { "a.lst" }, out };
}

INSTANTIATE_TEST_SUITE_P(LongOutput, Merges, ::testing::Values(many_blocks()), RowName());

// Three listings of shuffled keys, every key in two or three of them and twice in one:
// every key comes out once, in order, with its references in reading order. The larger
// list is sorted in several chunks, whose equal entries meet in the final merge.
class MergeSort : public ::testing::TestWithParam<int> { };

TEST_P(MergeSort, ShuffledListingsMergeCompletely)
{
    const int keys = GetParam();
    const std::vector<std::string> titles = { "A", "B", "C" };
    std::vector<File> files;
    std::vector<std::string> groups(static_cast<std::size_t>(keys));
    for (std::size_t l = 0; l < titles.size(); ++l) {
        std::string index;
        for (int k : shuffled(keys, static_cast<unsigned>(l + 7))) {
            if ((k + static_cast<int>(l)) % 3 == 0)
                continue;
            const int repeats = k % 5 == static_cast<int>(l) ? 2 : 1;
            for (int n = 0; n < repeats; ++n) {
                const std::string ref = std::to_string(l) + "-" + std::to_string(n);
                index += "\\I  {" + key_name(k) + "}, " + ref + ".\n";
                std::string& group = groups[static_cast<std::size_t>(k)];
                group
                    += (group.empty() ? "" : "\n") + ("\\unskip, {\\sc " + titles[l] + "}~" + ref);
            }
        }
        files.push_back({ titles[l] + ".lst", listing(titles[l]) });
        files.push_back({ titles[l] + ".idx", index });
    }
    std::string out = HEAD;
    for (int k = 0; k < keys; ++k)
        out += "\\I{" + key_name(k) + "}" + groups[static_cast<std::size_t>(k)] + ".\n";
    out += FIN;
    const RunResult r = run_in(files, { "A.lst", "B.lst", "C.lst" });
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MergeSort, ::testing::Values(1500, 40000));

} // namespace
