/*
 * Checks the xlatdump program end to end by building table files in memory, running the program on
 * them and comparing its standard output, standard error and exit status with the expected text of
 * each row. words and op assemble file contents, while format, header_lines and closing_lines
 * build the expected dump text from the same printf patterns the columns follow. The rows are
 * grouped into dumps, single instructions, failures and limits, all run by TableFile. The
 * Arguments suite checks the command line in a prepared folder instead, and one plain test checks
 * the program name used in messages.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <sys/stat.h>
#include <utility>

#include "program.h"
#include "xlatdump.h"

namespace {

// Words as the table file stores them: four octets, most significant first.
std::string words(std::initializer_list<std::uint32_t> values)
{
    // Each value yields four bytes, top octet first, so words({ 7 }) is "\0\0\0\x07" and a list of
    // n values is exactly 4n bytes.
    std::string bytes;
    for (const std::uint32_t v : values)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>(v >> shift & 0xff));
    return bytes;
}

// An instruction word: opcode in the top octet, argument in the low 24 bits.
constexpr std::uint32_t op(std::uint32_t opcode, std::uint32_t argument)
{
    // The argument is not masked, so callers keep it below 2^24; op(1, 65) is 0x01000041.
    return opcode << 24 | argument;
}

// The standard formatter as the reference for the dump's number columns.
[[gnu::format(printf, 1, 2)]] std::string format(const char* fmt, ...)
{
    std::va_list args;
    va_start(args, fmt);
    // The result is cut to the count vsnprintf reports, so callers keep each expected line within
    // this buffer.
    std::array<char, 200> line{};
    const int n = std::vsnprintf(line.data(), line.size(), fmt, args);
    va_end(args);
    return std::string(line.data(), static_cast<std::size_t>(n));
}

// The eight header lines and the empty line, for a header with these fields.
std::string header_lines(int length, int input, int output, int no_tables, int room_tables,
    int no_states, int room_states)
{
    // real_ctp_length is always length minus the seven header words: a length of 13 shows 6, and a
    // length of 0 shows -7, printed by %x as fffffff9.
    return format("ctp_length     : %3x(%3d)\n", length, length)
        + format("real_ctp_length: %3x(%3d)\n", length - 7, length - 7)
        + format("ctp_input      : %3x(%3d)\n", input, input)
        + format("ctp_output     : %3x(%3d)\n", output, output)
        + format("ctp_no_tables  : %3x(%3d)\n", no_tables, no_tables)
        + format("ctp_room_tables: %3x(%3d)\n", room_tables, room_tables)
        + format("ctp_no_states  : %3x(%3d)\n", no_states, no_states)
        + format("ctp_room_states: %3x(%3d)\n\n", room_states, room_states);
}

// length is the header's claimed length, and read is the count of words the program actually
// consumed; these differ when the file is shorter or longer than it claims.
std::string closing_lines(int length, int read)
{
    return format("\nfile length should be: %3x(%3d)\n", length, length)
        + format("number words read    : %3x(%3d)\n", read, read);
}

// Runs xlatdump on a table file holding the row's input.
RunResult dump(const Row& row)
{
    // The file is passed by path as the only argument, so every row here exercises the normal
    // one-argument command line.
    TempDir dir;
    return run_program(program_path("xlatdump"), { dir.write("table.xlt", row.input) });
}

// In the tables of table files, a row's input is the bytes of the file that xlatdump is
// given; lines written before a failure stay on standard output.
using TableFile = RowTest;

// Each row's input, out, err and status are all compared, so a row without err or status expects
// an empty error stream and status 0.
TEST_P(TableFile, DumpsExactly)
{
    expect_run(dump(GetParam()), GetParam());
}

// Values wider than a column push it out rather than being cut: 0x7fffffff fills eight hex digits
// where the field is three. In TablesOnly the header claims 13 words but the file holds 12, and
// the dump still ends normally with 12 words read.
const Row DUMPS[] = {
    { .name = "NoTablesNoStates",
        .input = words({ 7, 1, 2, 0, 0, 0, 0 }),
        .out = "ctp_length     :   7(  7)\n"
               "real_ctp_length:   0(  0)\n"
               "ctp_input      :   1(  1)\n"
               "ctp_output     :   2(  2)\n"
               "ctp_no_tables  :   0(  0)\n"
               "ctp_room_tables:   0(  0)\n"
               "ctp_no_states  :   0(  0)\n"
               "ctp_room_states:   0(  0)\n"
               "\n"
               "\n"
               "file length should be:   7(  7)\n"
               "number words read    :   7(  7)\n" },
    { .name = "ZeroLengthGivesNegativeRealLength",
        .input = words({ 0, 0, 0, 0, 0, 0, 0 }),
        .out = "ctp_length     :   0(  0)\n"
               "real_ctp_length: fffffff9( -7)\n"
               "ctp_input      :   0(  0)\n"
               "ctp_output     :   0(  0)\n"
               "ctp_no_tables  :   0(  0)\n"
               "ctp_room_tables:   0(  0)\n"
               "ctp_no_states  :   0(  0)\n"
               "ctp_room_states:   0(  0)\n"
               "\n"
               "\n"
               "file length should be:   0(  0)\n"
               "number words read    :   7(  7)\n" },
    { .name = "WideValuesOverflowTheirColumns",
        .input = words({ 0x7fffffff, 0x12345, 4096, 0, 99, 0, 1000 }),
        .out = "ctp_length     : 7fffffff(2147483647)\n"
               "real_ctp_length: 7ffffff8(2147483640)\n"
               "ctp_input      : 12345(74565)\n"
               "ctp_output     : 1000(4096)\n"
               "ctp_no_tables  :   0(  0)\n"
               "ctp_room_tables:  63( 99)\n"
               "ctp_no_states  :   0(  0)\n"
               "ctp_room_states: 3e8(1000)\n"
               "\n"
               "\n"
               "file length should be: 7fffffff(2147483647)\n"
               "number words read    :   7(  7)\n" },
    { .name = "TablesOnly",
        .input = words({ 13, 0, 0, 2, 2, 0, 0, 3, 0, 5, 0x100, 0x7fffffff }),
        .out = header_lines(13, 0, 0, 2, 2, 0, 0)
            + "Table  0( 0):   3(  3)entries\n"
              "Table  1( 1):   0(  0)entries\n"
              "\n"
              "Table  0( 0), entry   0(  0):  5(  5)\n"
              "Table  0( 0), entry   1(  1): 100(256)\n"
              "Table  0( 0), entry   2(  2): 7fffffff(2147483647)\n"
              "\n"
            + closing_lines(13, 12) },
    { .name = "StatesOnlyWithEmptyState",
        .input = words({ 12, 0, 0, 0, 0, 3, 3, 1, 0, 1, op(1, 65), op(36, 0) }),
        .out = header_lines(12, 0, 0, 0, 0, 3, 3)
            + "State  0( 0):   1(  1) entries\n"
              "State  1( 1):   0(  0) entries\n"
              "State  2( 2):   1(  1) entries\n"
              "\n"
              "State  0( 0), entry   0(  0): XFR_RIGHT_OUTPUT    41( 65,`A')\n"
              "State  2( 2), entry   0(  0): XFR_STOP             0(  0)\n"
            + closing_lines(12, 12) },
    { .name = "TablesThenStates",
        .input = words({ 12, 5, 6, 1, 1, 1, 1, 1, 42, 1, op(26, 3) }),
        .out = header_lines(12, 5, 6, 1, 1, 1, 1)
            + "Table  0( 0):   1(  1)entries\n"
              "\n"
              "Table  0( 0), entry   0(  0): 2a( 42)\n"
              "\n"
              "State  0( 0):   1(  1) entries\n"
              "\n"
              "State  0( 0), entry   0(  0): XFR_GOTO             3(  3)\n"
            + closing_lines(12, 11) },
    { .name = "WordsAfterLastInstructionNotRead",
        .input = words({ 9, 0, 0, 0, 0, 1, 1, 1, op(36, 0), 0xffffffff, 7 }) + "\x01",
        .out = header_lines(9, 0, 0, 0, 0, 1, 1)
            + "State  0( 0):   1(  1) entries\n"
              "\n"
              "State  0( 0), entry   0(  0): XFR_STOP             0(  0)\n"
            + closing_lines(9, 9) },
};
// RowName supplies each row's name as the test name, so names must be unique within a suite.
INSTANTIATE_TEST_SUITE_P(Dumps, TableFile, ::testing::ValuesIn(DUMPS), RowName());

// The row of a file whose one state holds the one instruction `word`: its line in the dump
// shows `shown` after the state and entry numbers.
Row instruction(std::string name, std::uint32_t word, const std::string& shown)
{
    // The file is the seven header words, one state count of 1 and the word, which makes nine
    // words and matches the length 9 and words-read 9 passed to closing_lines. The name column is
    // 20 wide and the argument uses %2x, so XFR_RIGHT_OUTPUT with 65 reads "XFR_RIGHT_OUTPUT
    // 41".
    return { .name = std::move(name),
        .input = words({ 9, 0, 0, 0, 0, 1, 1, 1, word }),
        .out = header_lines(9, 0, 0, 0, 0, 1, 1) + "State  0( 0):   1(  1) entries\n\n"
            + "State  0( 0), entry   0(  0): " + shown + closing_lines(9, 9) };
}

// The character form is chosen by the argument alone (32 to 126), whatever the opcode;
// opcodes without a name show their number in a name column of the same width.
const Row INSTRUCTIONS[] = {
    instruction("Argument31Plain", op(3, 31), "XFR_RIGHT_CHAR      1f( 31)\n"),
    instruction("Argument32Character", op(3, 32), "XFR_RIGHT_CHAR      20( 32,` ')\n"),
    instruction("Argument126Character", op(3, 126), "XFR_RIGHT_CHAR      7e(126,`~')\n"),
    instruction("Argument127Plain", op(3, 127), "XFR_RIGHT_CHAR      7f(127)\n"),
    instruction("LargestArgument", op(16, 0xffffff), "XFR_LOOKUP          ffffff(16777215)\n"),
    instruction("CharacterFormForAnyOpcode", op(12, 37), "XFR_SUB             25( 37,`%')\n"),
    instruction("Opcode0Blanks", op(0, 65), "                    41( 65,`A')\n"),
    instruction("LongestName", op(33, 2), "XFR_GOTO_NO_ADVANCE  2(  2)\n"),
    instruction("Opcode37Unnamed", op(37, 1), "opcode 37            1(  1)\n"),
    instruction("Opcode127Unnamed", op(127, 96), "opcode 127          60( 96,``')\n"),
};
INSTANTIATE_TEST_SUITE_P(Instructions, TableFile, ::testing::ValuesIn(INSTRUCTIONS), RowName());

// The messages are reused across rows, so any change in the program's wording breaks every row
// that uses them.
const std::string EARLY_END = "xlatdump: fatal: Unexpected end of file.\n";
const std::string HIGH_OCTET = "xlatdump: fatal: First octet > 127.\n";
const std::string MANY_TABLES = "xlatdump: fatal: Too many tables.\n";
const std::string MANY_STATES = "xlatdump: fatal: Too many states.\n";

// Each of these ends with its fatal message and status 1.
std::vector<Row> failing(std::vector<Row> rows)
{
    // Every failure row expects status 1, and setting it here keeps the row literals short.
    for (Row& row : rows)
        row.status = 1;
    return rows;
}

// HighFirstOctetAlone fails on a single byte 0x80 with the octet message rather than end of file,
// so the first octet is checked before the rest of the word is read. HeaderCutShort shows that
// each header line is written as its word is read. The count limits are checked right after the
// header, before any count words, and tables before states; 100 is refused while 99 passes.
const std::vector<Row> FAILURES = failing({
    { .name = "EmptyFile", .err = EARLY_END },
    { .name = "ThreeOctets", .input = std::string("\0\0\0", 3), .err = EARLY_END },
    { .name = "HighFirstOctetAlone", .input = "\x80", .err = HIGH_OCTET },
    { .name = "HighFirstOctetWholeWord", .input = words({ 0xff000007 }), .err = HIGH_OCTET },
    { .name = "HeaderCutShort",
        .input = words({ 7, 1, 2 }) + std::string("\0\0", 2),
        .out = "ctp_length     :   7(  7)\n"
               "real_ctp_length:   0(  0)\n"
               "ctp_input      :   1(  1)\n"
               "ctp_output     :   2(  2)\n",
        .err = EARLY_END },
    { .name = "TableLengthMissing",
        .input = words({ 8, 0, 0, 2, 2, 0, 0, 1 }),
        .out = header_lines(8, 0, 0, 2, 2, 0, 0) + "Table  0( 0):   1(  1)entries\n",
        .err = EARLY_END },
    { .name = "TableEntryHighOctet",
        .input = words({ 9, 0, 0, 1, 1, 0, 0, 2, 5, 0x80000000 }),
        .out = header_lines(9, 0, 0, 1, 1, 0, 0) + "Table  0( 0):   2(  2)entries\n\n"
            + "Table  0( 0), entry   0(  0):  5(  5)\n",
        .err = HIGH_OCTET },
    { .name = "InstructionCutShort",
        .input = words({ 9, 0, 0, 0, 0, 1, 1, 2, op(1, 65) }) + "\x01",
        .out = header_lines(9, 0, 0, 0, 0, 1, 1) + "State  0( 0):   2(  2) entries\n\n"
            + "State  0( 0), entry   0(  0): XFR_RIGHT_OUTPUT    41( 65,`A')\n",
        .err = EARLY_END },
    { .name = "HundredTables",
        .input = words({ 7, 0, 0, 100, 0, 0, 0 }),
        .out = header_lines(7, 0, 0, 100, 0, 0, 0),
        .err = MANY_TABLES },
    { .name = "HundredStates",
        .input = words({ 7, 0, 0, 0, 0, 100, 0 }),
        .out = header_lines(7, 0, 0, 0, 0, 100, 0),
        .err = MANY_STATES },
    { .name = "TablesCheckedBeforeStates",
        .input = words({ 7, 0, 0, 100, 0, 100, 0 }),
        .out = header_lines(7, 0, 0, 100, 0, 100, 0),
        .err = MANY_TABLES },
    { .name = "StatesOverWithTablesAtLimit",
        .input = words({ 7, 0, 0, 99, 0, 0x7fffffff, 0 }),
        .out = header_lines(7, 0, 0, 99, 0, 0x7fffffff, 0),
        .err = MANY_STATES },
});
INSTANTIATE_TEST_SUITE_P(Failures, TableFile, ::testing::ValuesIn(FAILURES), RowName());

// 99 tables and 99 states are accepted, each with one entry, so every slot of both count
// arrays below the last is filled and read back.
Row ninety_nine_tables_and_states()
{
    // The 99 * 4 words are 99 table counts, 99 table entries, 99 state counts and 99 instructions,
    // so the claimed length equals the words read.
    std::string file = words({ 7 + 99 * 4, 0, 0, 99, 99, 99, 99 });
    std::string out = header_lines(7 + 99 * 4, 0, 0, 99, 99, 99, 99);
    for (int i = 0; i < 99; ++i) {
        file += words({ 1 });
        // Table lines have no space before "entries", unlike state lines.
        out += format("Table %2x(%2d): %3x(%3d)entries\n", i, i, 1, 1);
    }
    out += "\n";
    for (int i = 0; i < 99; ++i) {
        file += words({ static_cast<std::uint32_t>(1000 + i) });
        // Entry values use %2x, a column one narrower than the count fields, so 1000 shows as 3e8.
        out += format("Table %2x(%2d), entry %3x(%3d): %2x(%3d)\n", i, i, 0, 0, 1000 + i, 1000 + i);
    }
    out += "\n";
    for (int s = 0; s < 99; ++s) {
        file += words({ 1 });
        out += format("State %2x(%2d): %3x(%3d) entries\n", s, s, 1, 1);
    }
    out += "\n";
    for (int s = 0; s < 99; ++s) {
        file += words({ op(20, static_cast<std::uint32_t>(s)) });
        // Only the argument chooses the character form, so states 32 to 98 show a character and
        // states 0 to 31 do not; no argument here reaches 127.
        out += s < 32
            ? format(
                "State %2x(%2d), entry %3x(%3d): XFR_STATE_CHANGE    %2x(%3d)\n", s, s, 0, 0, s, s)
            : format("State %2x(%2d), entry %3x(%3d): XFR_STATE_CHANGE    %2x(%3d,`%c')\n", s, s, 0,
                0, s, s, s);
    }
    out += closing_lines(7 + 99 * 4, 7 + 99 * 4);
    return { .name = "NinetyNineTablesAndStates", .input = file, .out = out };
}

// A dump many times the size of the output buffer, with indices past every column width.
Row long_state_against_standard_formatter()
{
    // At 70000, entry indices need five hex digits, for example 11170, which overflows the %3x
    // column.
    constexpr int ENTRIES = 70000;
    // Every line is longer than 50 bytes: the dump fills the output block 40 times and more.
    static_assert(std::size_t{ ENTRIES } * 50 > 40 * OUT_SIZE);
    std::string file = words({ 9 + ENTRIES, 0, 0, 0, 0, 1, 1, ENTRIES });
    std::string out = header_lines(9 + ENTRIES, 0, 0, 0, 0, 1, 1)
        + format("State %2x(%2d): %3x(%3d) entries\n\n", 0, 0, ENTRIES, ENTRIES);
    for (int j = 0; j < ENTRIES; ++j) {
        // The arguments range from 0 to 299, so printable, low and above-126 arguments all occur.
        // For j = 1 the argument is 7919 % 300 = 119, which gets the character form.
        const auto argument = static_cast<std::uint32_t>(j * 7919 % 300);
        file += words({ op(17, argument) });
        out += argument >= 32 && argument <= 126
            ? format("State %2x(%2d), entry %3x(%3d): XFR_PUSH_NUM        %2x(%3d,`%c')\n", 0, 0, j,
                j, argument, argument, argument)
            : format("State %2x(%2d), entry %3x(%3d): XFR_PUSH_NUM        %2x(%3d)\n", 0, 0, j, j,
                argument, argument);
    }
    // Words read are the seven header words, one state count and 70000 instructions, one fewer
    // than the claimed 9 + ENTRIES, so the file is short by a word yet still dumps fully.
    out += closing_lines(9 + ENTRIES, 8 + ENTRIES);
    return { .name = "LongStateAgainstStandardFormatter", .input = file, .out = out };
}

// Both rows are built once, at static initialisation, before the tests run.
const Row LIMITS[] = { ninety_nine_tables_and_states(), long_state_against_standard_formatter() };
INSTANTIATE_TEST_SUITE_P(Limits, TableFile, ::testing::ValuesIn(LIMITS), RowName());

// Command lines run in a folder that holds a valid table.xlt, a folder sub, and the same
// table in sparse files past 2 and 4 GiB, past2g.xlt and past4g.xlt.
using Arguments = RowTest;

// Arguments are given by name relative to cwd, so the program sees bare file names and echoes them
// in its messages.
TEST_P(Arguments, RefuseBadCommandLine)
{
    TempDir dir;
    const std::string table = words({ 7, 0, 0, 0, 0, 0, 0 });
    dir.write("table.xlt", table);
    // The sparse files hold the same seven-word table at their start and are expected to dump like
    // table.xlt, so their size past 2 or 4 GiB must not stop the program from opening and reading
    // them.
    dir.sparse("past2g.xlt", PAST_2_GIB, table);
    dir.sparse("past4g.xlt", PAST_4_GIB, table);
    // A folder passed as the argument must be reported as not found, the same as a missing file.
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    RunOptions options;
    options.cwd = dir.path().string();
    expect_run(run_row(GetParam(), "xlatdump", options), GetParam());
}

const std::string TOO_MANY = "xlatdump: fatal: Too many arguments.\n";
// This is the dump of the seven-word empty table written by RefuseBadCommandLine, with seven words
// claimed and read.
const std::string EMPTY_TABLE = header_lines(7, 0, 0, 0, 0, 0, 0) + closing_lines(7, 7);

// More than one argument is refused before any file is looked at, since "a", "b" and "c" do not
// exist yet the message is about the argument count.
const Row COMMAND_LINES[] = {
    { .name = "NoArgument", .err = "xlatdump: fatal: No file given.\n", .status = 1 },
    { .name = "TwoArguments", .args = { "table.xlt", "table.xlt" }, .err = TOO_MANY, .status = 1 },
    { .name = "ThreeArguments", .args = { "a", "b", "c" }, .err = TOO_MANY, .status = 1 },
    { .name = "MissingFile",
        .args = { "nosuch.xlt" },
        .err = "xlatdump: fatal: nosuch.xlt not found.\n",
        .status = 1 },
    { .name = "Directory",
        .args = { "sub" },
        .err = "xlatdump: fatal: sub not found.\n",
        .status = 1 },
    { .name = "FilePast2GiB", .args = { "past2g.xlt" }, .out = EMPTY_TABLE },
    { .name = "FilePast4GiB", .args = { "past4g.xlt" }, .out = EMPTY_TABLE },
};
INSTANTIATE_TEST_SUITE_P(CommandLines, Arguments, ::testing::ValuesIn(COMMAND_LINES), RowName());

// Messages carry the name registered with the file-search library, not argv[0].
TEST(XlatdumpArguments, MessagesUseRegisteredName)
{
    // Even when argv[0] is an unrelated path, the message still starts with "xlatdump:".
    RunOptions options;
    options.argv0 = "/opt/bin/xd";
    const Row row
        = { .name = "NoArgument", .err = "xlatdump: fatal: No file given.\n", .status = 1 };
    expect_run(run_row(row, "xlatdump", options), row);
}

} // namespace
