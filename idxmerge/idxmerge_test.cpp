/*
 * Parameterized tests run the idxmerge program on listing files and the index files named after
 * them, then check the master index it writes and its warnings. Each Row names arguments and
 * files; run_in creates those files in a fresh TempDir and runs the program there, either directly
 * or under /bin/sh, and expect_run receives both the result and the row. The tables group rows by
 * concern: titles, file names, index entries, faults, long lines, merging, collation, style pairs
 * and long output. MergeSort builds its rows from shuffled keys at two sizes. Rows of Merges hold
 * only the text between HEAD and FIN, and the test wraps it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "program.h"

namespace {

using namespace std::string_literals;

// Opening line of every master index; the test body wraps each Merges row's `out` with it, and
// MergeSort builds its expected text from it too.
const std::string HEAD = "\\input idxmergemac\n";
const std::string FIN = "\\fin\n";

// Builds a listing whose second line defines the title idxmerge reads; for example, listing("A")
// makes references from that listing come out as "{\sc A}~".
std::string listing(const std::string& title)
{
    return "% typeset listing\n\\def\\title{" + title + "}\n\\input body\n";
}

// Runs idxmerge in a directory holding the row's files, with the arguments relative to it.
// Arguments that begin with "sh" are a shell's instead, with IDXMERGE naming the program.
RunResult run_in(const Row& row)
{
    TempDir dir;
    for (const File& f : row.files) {
        // A file without bytes becomes a directory. The Unreadable rows expect it to open but then
        // fail to read, so the error is "Couldn't read" rather than "Couldn't open".
        if (f.bytes)
            dir.write(f.name, *f.bytes);
        else
            std::filesystem::create_directory(dir.path() / f.name);
    }
    // The "sh" marker is dropped and the remaining arguments go to the shell, which finds the
    // program through IDXMERGE and runs it in the same directory.
    if (!row.args.empty() && row.args[0] == "sh")
        return run_program("/bin/sh", { row.args.begin() + 1, row.args.end() },
            { .cwd = dir.path().string(), .env = { "IDXMERGE=" + program_path("idxmerge") } });
    return run_row(row, "idxmerge", { .cwd = dir.path().string() });
}

// The rows give idxmerge's arguments and the files it finds; `out` is what comes between the
// master index's opening and closing lines.
using Merges = RowTest;

TEST_P(Merges, WritesMasterIndexAndWarnings)
{
    // GetParam gives a const row, so it is copied before `out` is wrapped in HEAD and FIN.
    Row row = GetParam();
    row.out = HEAD + row.out + FIN;
    expect_run(run_in(row), row);
}

// A row of a.lst holding `text`, with the index a.idx holding `index`.
Row of_a(std::string name, const std::string& text, const std::string& index, std::string out,
    std::string err = {})
{
    // Only a.lst is passed as an argument; a.idx is the name formed by replacing the listing
    // name's last three characters with "idx".
    return { .name = std::move(name),
        .args = { "a.lst" },
        .files = { { "a.lst", text }, { "a.idx", index } },
        .out = std::move(out),
        .err = std::move(err) };
}

// A row of a.lst, titled "A", with the index `index`.
Row in_a(std::string name, const std::string& index, std::string out, std::string err = {})
{
    return of_a(std::move(name), listing("A"), index, std::move(out), std::move(err));
}

// NoArguments expects nothing between HEAD and FIN and no message. Lines that are not a
// "\def\title{" line starting at the line's beginning give no title, and the references then carry
// an empty "{\sc }". An unclosed title keeps its line feed. Percent sequences are copied
// literally.
const Row TITLES[] = {
    { .name = "NoArguments" },
    of_a("EmptyTitle", "\\def\\title{}\n", "\\I  {x}, 1.\n", "\\I{x}\\unskip, {\\sc }~1.\n"),
    of_a("NoTitleStillReadsIndex", "\\input body\n\\title{A}\n x\\def\\title{B}\n",
        "\\I  {x}, 1, 2\n3.\n", "\\I{x}\\unskip, {\\sc }~1, 2\n3.\n",
        "idxmerge: (no title found in file a.lst)\n"),
    of_a("UnclosedTitleKeepsLineFeed", "\\def\\title{ABC\n", "\\I  {x}, 1.\n",
        "\\I{x}\\unskip, {\\sc ABC\n}~1.\n"),
    // A title line read in pieces: the title is what the first piece holds.
    of_a("LongTitleLine", "\\def\\title{" + std::string(90, 'T') + "}\n", "\\I  {x}, 1.\n",
        "\\I{x}\\unskip, {\\sc " + std::string(88, 'T') + "}~1.\n"),
    of_a("TitleIsDataNotFormat", "\\def\\title{%s%n%d}\n", "\\I  {%s}, %n.\n",
        "\\I{%s}\\unskip, {\\sc %s%n%d}~%n.\n"),
};
INSTANTIATE_TEST_SUITE_P(Titles, Merges, ::testing::ValuesIn(TITLES), RowName());

// More listings than may be open at once: each file is closed once read.
Row many_listings()
{
    // With at most 20 descriptors open, reading all 30 listings and their 30 indexes passes only
    // if each file is closed after use.
    Row row = { .name = "MoreListingsThanDescriptors",
        .args = { "sh", "-c", "ulimit -n 20; exec \"$IDXMERGE\" l*.lst" },
        .out = "\\I{x}" };
    // Numbering starts at 10 so every name has two digits, and the shell's sorted expansion of
    // l*.lst then matches numeric order, which is the order of the expected references.
    for (int i = 10; i < 40; ++i) {
        const std::string n = std::to_string(i);
        row.files.push_back({ "l" + n + ".lst", listing(n) });
        row.files.push_back({ "l" + n + ".idx", "\\I  {x}, " + n + ".\n" });
        // The first reference follows "\I{x}" directly; each later one starts on a new line. Only
        // the last reference keeps its full stop, which is added after the loop.
        row.out.append(i == 10 ? "" : "\n")
            .append("\\unskip, {\\sc ")
            .append(n)
            .append("}~")
            .append(n);
    }
    row.out += ".\n";
    return row;
}

// The index name replaces the last three characters: "abc.w" gives "ab" + "idx" = "abidx", and
// "abc" gives "idx". "ab" is too short, so it is reported and skipped while b.lst is still merged.
// A failed listing or index costs only that file. A FIFO opened for reading blocks until a writer
// appears.
const Row FILE_NAMES[] = {
    { .name = "LastThreeCharactersReplaced",
        .args = { "abc.w" },
        .files = { { "abc.w", listing("W") }, { "abidx", "\\I  {x}, 1.\n" } },
        .out = "\\I{x}\\unskip, {\\sc W}~1.\n" },
    { .name = "ThreeCharacterName",
        .args = { "abc" },
        .files = { { "abc", listing("W") }, { "idx", "\\I  {x}, 1.\n" } },
        .out = "\\I{x}\\unskip, {\\sc W}~1.\n" },
    { .name = "TwoCharacterName",
        .args = { "ab", "b.lst" },
        .files
        = { { "ab", listing("W") }, { "b.lst", listing("B") }, { "b.idx", "\\I  {x}, 2.\n" } },
        .out = "\\I{x}\\unskip, {\\sc B}~2.\n",
        .err = "idxmerge: can't form an index file name from ab!\n" },
    { .name = "EmptyName", .args = { "" }, .err = "idxmerge: Couldn't open file  for reading!\n" },
    { .name = "MissingListing",
        .args = { "a.lst", "b.lst" },
        .files = { { "a.idx", "\\I  {x}, 1.\n" }, { "b.lst", listing("B") },
            { "b.idx", "\\I  {y}, 2.\n" } },
        .out = "\\I{y}\\unskip, {\\sc B}~2.\n",
        .err = "idxmerge: Couldn't open file a.lst for reading!\n" },
    { .name = "MissingIndex",
        .args = { "a.lst" },
        .files = { { "a.lst", listing("A") } },
        .err = "idxmerge: Couldn't open file a.idx for reading!\n" },
    // The read error stays with its file.
    { .name = "UnreadableListing",
        .args = { "d.lst", "a.lst" },
        .files = { { "d.lst" }, { "d.idx", "\\I  {y}, 2.\n" }, { "a.lst", listing("A") },
            { "a.idx", "\\I  {x}, 1.\n" } },
        .out = "\\I{x}\\unskip, {\\sc A}~1.\n",
        .err = "idxmerge: Couldn't read file d.lst!\n" },
    { .name = "UnreadableIndex",
        .args = { "a.lst", "b.lst" },
        .files = { { "a.lst", listing("A") }, { "a.idx" }, { "b.lst", listing("B") },
            { "b.idx", "\\I  {y}, 2.\n" } },
        .out = "\\I{y}\\unskip, {\\sc B}~2.\n",
        .err = "idxmerge: Couldn't read file a.idx!\n" },
    // Messages and references in command-line order; b.lst, without a title, doesn't keep
    // a.lst's.
    { .name = "ArgumentOrderKept",
        .args = { "a.lst", "b.lst", "c.lst", "d.lst", "e.lst" },
        .files = { { "a.lst", listing("A") }, { "a.idx", "\\I  {x}, 1.\n" },
            { "b.lst", "\\title{B}\n" }, { "b.idx", "\\I  {x}, 2.\n" }, { "c.lst", listing("C") },
            { "d.lst", listing("D") }, { "d.idx", "\\I  {x}, 4.\nbad\n" },
            { "e.lst", listing("E") }, { "e.idx", "\\I  {x}, 5.\n" } },
        .out = "\\I{x}\\unskip, {\\sc A}~1\n\\unskip, {\\sc }~2\n\\unskip, {\\sc D}~4\n"
               "\\unskip, {\\sc E}~5.\n",
        .err = "idxmerge: (no title found in file b.lst)\n"
               "idxmerge: Couldn't open file c.idx for reading!\n"
               "idxmerge: couldn't deal with `bad\n...' in file d.idx!\n" },
    // A listing's message comes out while idxmerge waits for the next, a FIFO.
    { .name = "MessageBeforeWaiting",
        .args = { "sh", "-c",
            "mkfifo slow.lst; \"$IDXMERGE\" lexer.lst parser.lst missing.lst slow.lst 2>err &\n"
            "i=0; until [ -s err ] || [ $i = 100 ]; do sleep 0.05; i=$((i+1)); done\n"
            "cat err >&2; : >slow.lst; wait $!" },
        .files = { { "lexer.lst", listing("L") }, { "lexer.idx", "\\I  {x}, 1.\n" },
            { "parser.lst", listing("P") }, { "parser.idx", "\\I  {y}, 2.\n" } },
        .out = "\\I{x}\\unskip, {\\sc L}~1.\n\\I{y}\\unskip, {\\sc P}~2.\n",
        .err = "idxmerge: Couldn't open file missing.lst for reading!\n" },
    many_listings(),
};
INSTANTIATE_TEST_SUITE_P(FileNames, Merges, ::testing::ValuesIn(FILE_NAMES), RowName());

// Braces nest within a key. A reference ends at its first full stop. A missing final line feed is
// added. A reference without a full stop continues through later lines, copied verbatim, until one
// ends with a full stop. Lines not starting with "\I" are warned with their first 10 characters,
// so "junk line here" shows as "junk line ". A NUL byte ends the shown text, and the s suffix
// keeps that NUL inside the string.
const Row ENTRIES[] = {
    in_a("EmptyIndex", "", ""),
    in_a("NestedBraces", "\\I  {a{b}c}, 1, 2.\n", "\\I{a{b}c}\\unskip, {\\sc A}~1, 2.\n"),
    in_a("TextAfterFullStopDropped", "\\I  {x}, 1.5.\n", "\\I{x}\\unskip, {\\sc A}~1.\n"),
    in_a("NoFinalLineFeed", "\\I  {x}, 1.", "\\I{x}\\unskip, {\\sc A}~1.\n"),
    in_a("ContinuationLine", "\\I  {x}, 12, 13\n14.\n", "\\I{x}\\unskip, {\\sc A}~12, 13\n14.\n"),
    in_a("ContinuationIsNotParsed", "\\I  {x}, 1\n\\I  {y}, 2\n\n3.\n",
        "\\I{x}\\unskip, {\\sc A}~1\n\\I  {y}, 2\n\n3.\n"),
    in_a("EmptyLinesSilent", "\n\\I  {x}, 1.\n\n\n", "\\I{x}\\unskip, {\\sc A}~1.\n"),
    in_a("OtherLinesWarned", "junk line here\n\\i  {y}, 2.\n\\I  {x}, 1.\nI\n\0zero\n"s,
        "\\I{x}\\unskip, {\\sc A}~1.\n",
        "idxmerge: couldn't deal with `junk line ...' in file a.idx!\n"
        "idxmerge: couldn't deal with `\\i  {y}, 2...' in file a.idx!\n"
        "idxmerge: couldn't deal with `I\n...' in file a.idx!\n"
        "idxmerge: couldn't deal with `...' in file a.idx!\n"),
};
INSTANTIATE_TEST_SUITE_P(Entries, Merges, ::testing::ValuesIn(ENTRIES), RowName());

// Each fault keeps the entries before it, ignores the rest of its file and goes on with
// the next listing.
Row fault(std::string name, const std::string& bad_line, std::string err)
{
    // a.idx holds a good entry p, then the bad line, then q. The expected output keeps p, drops q,
    // and still merges b.idx's r.
    return { .name = std::move(name),
        .args = { "a.lst", "b.lst" },
        .files
        = { { "a.lst", listing("A") }, { "a.idx", "\\I  {p}, 1.\n" + bad_line + "\\I  {q}, 2.\n" },
            { "b.lst", listing("B") }, { "b.idx", "\\I  {r}, 3.\n" } },
        .out = "\\I{p}\\unskip, {\\sc A}~1.\n\\I{r}\\unskip, {\\sc B}~3.\n",
        .err = std::move(err) };
}

// Fault messages show at most 20 characters of the line, for example "\I  {" (5) plus 15 k's. A
// backslash does not escape a brace, so "a\}" closes the key and "b}" is taken where the comma
// belongs. The AtEndOfFile rows end without a line feed, and an entry that never reaches its full
// stop is dropped with its key named.
const Row FAULTS[] = {
    fault("MissingBrace", "\\I  x, 1.\n",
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
    in_a(
        "KeyAtEndOfFile", "\\I  {x}", "", "idxmerge: missing comma in file a.idx: `\\I  {x}...'\n"),
    in_a("BraceAtEndOfFile", "\\I  {", "",
        "idxmerge: unbalanced entry in file a.idx: `\\I  {...'\n"),
    in_a("CommaAtEndOfFile", "\\I  {x},", "",
        "idxmerge: missing space in file a.idx: `\\I  {x},...'\n"),
    in_a("EndedInMiddle", "\\I  {p}, 1.\n\\I  {x}, 1\n2", "\\I{p}\\unskip, {\\sc A}~1.\n",
        "idxmerge: File a.idx ended in middle of entry for   {x}!\n"),
};
INSTANTIATE_TEST_SUITE_P(Faults, Merges, ::testing::ValuesIn(FAULTS), RowName());

// Lines longer than 99 characters are read in pieces of 99.
const std::string REF_PREFIX = "\\I  {x}, ";

// For Length100, 9 + 90 = 99 characters fill the first piece with no full stop, so ".\n" is read
// as a continuation line. In PieceAfterFullStop, 9 + "1." + 88 q's closes the entry within the
// piece, and the remainder is read as a new line. Key89 uses 5 + 89 + "}, 1." = 99 characters.
// Key91 leaves the reference empty in the first piece. Key93 puts the comma into the next piece.
// Key94 puts the closing brace into the next piece.
const Row LONG_LINES[] = {
    in_a("Length98", REF_PREFIX + std::string(88, 'a') + ".\n",
        "\\I{x}\\unskip, {\\sc A}~" + std::string(88, 'a') + ".\n"),
    // The line feed is the next piece: an empty line.
    in_a("Length99", REF_PREFIX + std::string(89, 'a') + ".\n",
        "\\I{x}\\unskip, {\\sc A}~" + std::string(89, 'a') + ".\n"),
    in_a("Length100", REF_PREFIX + std::string(90, 'a') + ".\n",
        "\\I{x}\\unskip, {\\sc A}~" + std::string(90, 'a') + "\n.\n"),
    in_a("LaterPiecesContinue", REF_PREFIX + std::string(90, 'a') + std::string(99, 'b') + "c.\n",
        "\\I{x}\\unskip, {\\sc A}~" + std::string(90, 'a') + "\n" + std::string(99, 'b')
            + "\nc.\n"),
    in_a("PieceAfterFullStopWarned", REF_PREFIX + "1." + std::string(88, 'q') + "rest of it\n",
        "\\I{x}\\unskip, {\\sc A}~1.\n",
        "idxmerge: couldn't deal with `rest of it...' in file a.idx!\n"),
    in_a("PieceAfterFullStopIsAnEntry", REF_PREFIX + "1." + std::string(88, 'q') + "\\I  {y}, 2.\n",
        "\\I{x}\\unskip, {\\sc A}~1.\n\\I{y}\\unskip, {\\sc A}~2.\n"),
    in_a("Key89Fits", "\\I  {" + std::string(89, 'k') + "}, 1.\n",
        "\\I{" + std::string(89, 'k') + "}\\unskip, {\\sc A}~1.\n"),
    in_a("Key91ReferenceInNextPiece", "\\I  {" + std::string(91, 'k') + "}, 1.\n",
        "\\I{" + std::string(91, 'k') + "}\\unskip, {\\sc A}~\n1.\n"),
    in_a("Key93CommaInNextPiece", "\\I  {" + std::string(93, 'k') + "}, 1.\n\\I  {y}, 2.\n", "",
        "idxmerge: missing comma in file a.idx: `\\I  {" + std::string(15, 'k') + "...'\n"),
    // The second piece starts in the next read block.
    in_a("PieceAcrossReadBlocks",
        std::string(65486, '\n') + REF_PREFIX + std::string(150, 'a') + ".\n",
        "\\I{x}\\unskip, {\\sc A}~" + std::string(90, 'a') + "\n" + std::string(60, 'a') + ".\n"),
    in_a("KeyBeyondFirstPiece", "\\I  {" + std::string(94, 'k') + "}, 1.\n\\I  {y}, 2.\n", "",
        "idxmerge: unbalanced entry in file a.idx: `\\I  {" + std::string(15, 'k') + "...'\n"),
};
INSTANTIATE_TEST_SUITE_P(LongLines, Merges, ::testing::ValuesIn(LONG_LINES), RowName());

const Row MERGING[] = {
    { .name = "AcrossListings",
        .args = { "a.lst", "b.lst" },
        .files = { { "a.lst", listing("A") }, { "a.idx", "\\I  {x}, 1.\n" },
            { "b.lst", listing("B") }, { "b.idx", "\\I  {x}, 2.\n" } },
        .out = "\\I{x}\\unskip, {\\sc A}~1\n\\unskip, {\\sc B}~2.\n" },
    { .name = "CommandLineOrder",
        .args = { "b.lst", "a.lst" },
        .files = { { "a.lst", listing("A") }, { "a.idx", "\\I  {x}, 1.\n" },
            { "b.lst", listing("B") }, { "b.idx", "\\I  {x}, 2.\n" } },
        .out = "\\I{x}\\unskip, {\\sc B}~2\n\\unskip, {\\sc A}~1.\n" },
    in_a("WithinOneListing", "\\I  {x}, 1.\n\\I  {y}, 5.\n\\I  {x}, 2.\n",
        "\\I{x}\\unskip, {\\sc A}~1\n\\unskip, {\\sc A}~2.\n\\I{y}\\unskip, {\\sc A}~5.\n"),
    { .name = "ContinuationsStayInOrder",
        .args = { "a.lst", "b.lst", "c.lst" },
        .files = { { "a.lst", listing("A") }, { "a.idx", "\\I  {z}, 0.\n\\I  {x}, 1\n2.\n" },
            { "b.lst", listing("B") }, { "b.idx", "\\I  {x}, 3\n4\n5.\n\\I  {a}, 6.\n" },
            { "c.lst", listing("C") }, { "c.idx", "\\I  {x}, 7.\n\\I  {x}, 8\n9.\n" } },
        .out = "\\I{a}\\unskip, {\\sc B}~6.\n"
               "\\I{x}\\unskip, {\\sc A}~1\n2\n\\unskip, {\\sc B}~3\n4\n5\n"
               "\\unskip, {\\sc C}~7\n\\unskip, {\\sc C}~8\n9.\n"
               "\\I{z}\\unskip, {\\sc A}~0.\n" },
    // Three runs, [c] [b] [a .. e]: the last merge, which writes, meets equal entries,
    // continuations, a math key and keys of unknown format, warned in order.
    in_a("ThreeRuns",
        "\\I  {c}, 1.\n\\I  {b}, 2.\n\\I  {a}, 3.\n\\I  {b}, 4.\n\\Ix {bb}, 5.\n"
        "\\I  {c}, 6\n7.\n\\I\\${d_1}, 8.\n\\Iy {e}, 9.\n",
        "\\I{a}\\unskip, {\\sc A}~3.\n\\I{b}\\unskip, {\\sc A}~2\n\\unskip, {\\sc A}~4.\n"
        "\\I{bb}\\unskip, {\\sc A}~5.\n\\I{c}\\unskip, {\\sc A}~1\n\\unskip, {\\sc A}~6\n7.\n"
        "\\I$\\dx1$\\unskip, {\\sc A}~8.\n\\I{e}\\unskip, {\\sc A}~9.\n",
        "idxmerge: `x {bb}' has unknown format!\nidxmerge: `y {e}' has unknown format!\n"),
    in_a("CaseKeepsEntriesApart", "\\I  {foo}, 1.\n\\I  {Foo}, 2.\n",
        "\\I{Foo}\\unskip, {\\sc A}~2.\n\\I{foo}\\unskip, {\\sc A}~1.\n"),
    in_a("StyleKeepsEntriesApart", "\\I\\|{foo}, 1.\n\\I  {foo}, 2.\n",
        "\\I{foo}\\unskip, {\\sc A}~2.\n\\I\\|{foo}\\unskip, {\\sc A}~1.\n"),
};
INSTANTIATE_TEST_SUITE_P(Merging, Merges, ::testing::ValuesIn(MERGING), RowName());

// Keys given in reverse; the output lists them in collating order.
Row order(std::string name, const std::vector<std::string>& sorted_keys)
{
    std::string index;
    std::string out;
    // Counts down from size to zero without the unsigned index wrapping below zero.
    for (std::size_t i = sorted_keys.size(); i-- > 0;)
        index += "\\I  {" + sorted_keys[i] + "}, " + std::to_string(i) + ".\n";
    for (std::size_t i = 0; i < sorted_keys.size(); ++i) {
        std::string written;
        for (char c : sorted_keys[i])
            written += c == '_' ? "\\_" : std::string(1, c);
        out += "\\I{" + written + "}\\unskip, {\\sc A}~" + std::to_string(i) + ".\n";
    }
    return in_a(std::move(name), index, out);
}

// Space and punctuation come before letters. Upper case precedes lower case letter by letter, and
// digits follow letters. Control bytes come before "!". Keys sharing 18 characters are still
// ordered by what follows. Entries with the same text sort plain first, then by style pair. The
// pair "\310 " is warned as unknown, written plain, and sorts before the plain pair.
const Row COLLATION[] = {
    order("WordsBeforeLongerTexts", { "a", "a b", "a_b", "ab", "z", "0" }),
    order("UpperCaseFirst", { "A", "a", "B", "b", "ZZ", "Zz", "zZ", "zz" }),
    order("Punctuation",
        { "", " ", "\t", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
            ":", ";", "<", "=", ">", "?", "@", "[", "\\", "]", "^", "`", "{}", "|", "~", "_", "a",
            "0", "9" }),
    order("ControlCharacters", { "\1", "\2", "\37", "!" }),
    order("DigitsAfterLetters", { "x", "x z", "xa", "xz", "x0", "x9" }),
    // Keys alike in their first 18 characters, the most the sort weighs without reading
    // the keys.
    order("BeyondEighteenCharacters",
        { "abcdefghijklmnopqr", "abcdefghijklmnopqr x", "abcdefghijklmnopqrA",
            "abcdefghijklmnopqra", "abcdefghijklmnopqrz" }),
    in_a("StylePairsLast", "\\I\\.{x}, 1.\n\\I\\&{x}, 2.\n\\I  {x}, 3.\n",
        "\\I{x}\\unskip, {\\sc A}~3.\n\\I\\&{x}\\unskip, {\\sc A}~2.\n"
        "\\I\\.{x}\\unskip, {\\sc A}~1.\n"),
    in_a("StylePairIsSigned", "\\I  {x}, 1.\n\\I\310 {x}, 2.\n",
        "\\I{x}\\unskip, {\\sc A}~2.\n\\I{x}\\unskip, {\\sc A}~1.\n",
        "idxmerge: `\310 {x}' has unknown format!\n"),
    // Weight-0 bytes come before the right brace, the byte 128 after the digits; a key
    // equal to the closing sentinel's is an ordinary entry.
    { .name = "SentinelLikeKeys",
        .args = { "a.lst", "b.lst" },
        .files = { { "a.lst", listing("A") },
            { "a.idx",
                "\\I  {\200}, 1.\n\\I  {\377}, 2.\n\\I  {a}, 3.\n\\I  {\177}, 4.\n"
                "\\I  {}, 5.\n\\I  {\200}, 6.\n\\I  {\377\200}, 7.\n" },
            { "b.lst", listing("B") }, { "b.idx", "\\I  {\200}, 8.\n\\I  {\377}, 9.\n" } },
        .out = "\\I{\177}\\unskip, {\\sc A}~4.\n"
               "\\I{\377}\\unskip, {\\sc A}~2\n\\unskip, {\\sc B}~9.\n"
               "\\I{\377\200}\\unskip, {\\sc A}~7.\n"
               "\\I{}\\unskip, {\\sc A}~5.\n"
               "\\I{a}\\unskip, {\\sc A}~3.\n"
               "\\I{\200}\\unskip, {\\sc A}~1\n\\unskip, {\\sc A}~6\n\\unskip, {\\sc B}~8.\n" },
};
INSTANTIATE_TEST_SUITE_P(Collation, Merges, ::testing::ValuesIn(COLLATION), RowName());

// One entry per style pair, each the only key of its listing.
Row style(
    std::string name, const std::string& key, const std::string& written, std::string err = {})
{
    return in_a(std::move(name), "\\I" + key + ", 1.\n",
        "\\I" + written + "\\unskip, {\\sc A}~1.\n", std::move(err));
}

const Row STYLES[] = {
    style("Plain", "  {a_b_}", "{a\\_b\\_}"),
    style("Ampersand", "\\&{a_b}", "\\&{a\\_b}"),
    style("FullStop", "\\.{x}", "\\.{x}"),
    style("Nine", "\\9{x}", "\\9{x}"),
    style("Backslash", "\\\\{x}", "\\\\{x}"),
    style("Bar", "\\|{x}", "\\|{x}"),
    style("Math", "\\${x_1}", "$\\xx1$"),
    style("MathStopsAtFirstBrace", "\\${a{b_}c}", "$\\a{bx$"),
    style("BlankThenOther", " x{a_b}", "{a\\_b}", "idxmerge: ` x{a_b}' has unknown format!\n"),
    style("OtherFirst", "x {foo}", "{foo}", "idxmerge: `x {foo}' has unknown format!\n"),
    style("BackslashThenOther", "\\a{x}", "{x}", "idxmerge: `\\a{x}' has unknown format!\n"),
    style("KeyIsDataNotFormat", "%n{%s}", "{%s}", "idxmerge: `%n{%s}' has unknown format!\n"),
};
INSTANTIATE_TEST_SUITE_P(Styles, Merges, ::testing::ValuesIn(STYLES), RowName());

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

// Zero-padded to five digits, so for keys below 100000 the collating order of names matches
// numeric order.
std::string key_name(int k)
{
    char name[16]; // room for any int
    std::snprintf(name, sizeof name, "k%05d", k);
    return name;
}

// A master index of several output blocks, its keys escaped at varying distances from a
// block's end.
Row many_blocks()
{
    // The keys are written in order, so the expected output matches the input order. Tail
    // underscores vary from 0 to 2 by k % 3, and each becomes "\_" in the output; for example, key
    // 2 is written "k00002\_\_". This shifts entry boundaries against the ends of output blocks.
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
    return in_a("ManyBlocks", index, out);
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
    Row row = { .name = "Sizes", .args = { "A.lst", "B.lst", "C.lst" } };
    // Expected references per key, built in the same order the listings are read, then the repeats
    // within a listing.
    std::vector<std::string> groups(static_cast<std::size_t>(keys));
    for (std::size_t l = 0; l < titles.size(); ++l) {
        std::string index;
        for (int k : shuffled(keys, static_cast<unsigned>(l + 7))) {
            // Key k is left out of the listing l for which (k + l) % 3 == 0; for example, key 4 is
            // absent from listing C (l = 2).
            if ((k + static_cast<int>(l)) % 3 == 0)
                continue;
            // A key appears twice where k % 5 equals the listing number; for example, key 5
            // appears twice in A, with references "0-0" and "0-1".
            const int repeats = k % 5 == static_cast<int>(l) ? 2 : 1;
            for (int n = 0; n < repeats; ++n) {
                const std::string ref = std::to_string(l) + "-" + std::to_string(n);
                index += "\\I  {" + key_name(k) + "}, " + ref + ".\n";
                std::string& group = groups[static_cast<std::size_t>(k)];
                group
                    += (group.empty() ? "" : "\n") + ("\\unskip, {\\sc " + titles[l] + "}~" + ref);
            }
        }
        row.files.push_back({ titles[l] + ".lst", listing(titles[l]) });
        row.files.push_back({ titles[l] + ".idx", index });
    }
    // Expected entries are listed by key number, which key_name's padding makes match collating
    // order. Each group is followed by a single closing full stop.
    row.out = HEAD;
    for (int k = 0; k < keys; ++k)
        row.out += "\\I{" + key_name(k) + "}" + groups[static_cast<std::size_t>(k)] + ".\n";
    row.out += FIN;
    expect_run(run_in(row), row);
}

// Two sizes: the comment above the class says the larger one is sorted in several chunks that meet
// again in the final merge.
INSTANTIATE_TEST_SUITE_P(Sizes, MergeSort, ::testing::Values(1500, 40000));

} // namespace
