// xlatdump: print a readable dump of a compiled character-translation table: its header,
// its lookup tables and its states, whose entries are instructions of the translation
// machine. The instructions are named, not interpreted. The closing lines show the length
// the header declares beside the number of words actually read.
//
// Usage: xlatdump FILE
//
// FILE is found through the file-search library as a compiled translation table. The file
// is a sequence of 32-bit words, most significant octet first, each below 2^31: a header of
// seven words (length, input, output, number of tables, room for tables, number of states,
// room for states), the table lengths, the table entries, the state lengths and the state
// instructions. Anything after the last instruction is not read.
//
// Exit status: 0 on success; 1 when no file or more than one is given, the file is not
// found or can't be opened, it ends early or holds a word above 2^31 - 1, it declares more
// than 99 tables or states, or standard output can't be written.
#include <array>
#include <bit>
#include <cassert>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "io.h"
#include "trovel.h"
#include "xlatdump.h"

namespace {

// Tables and states accepted: one slot of each count array stays unused in a valid file.
constexpr std::int32_t MAX_TABLES = 99;
constexpr std::int32_t MAX_STATES = 99;
constexpr std::size_t COUNT_SLOTS = 100;
static_assert(COUNT_SLOTS > MAX_TABLES && COUNT_SLOTS > MAX_STATES);

// Instruction names indexed by opcode, each padded to the longest, XFR_GOTO_NO_ADVANCE.
constexpr std::size_t NAME_WIDTH = 19;
constexpr std::array<std::string_view, 37> opcode_names = {
    "                   ",
    "XFR_RIGHT_OUTPUT   ",
    "XFR_RIGHT_NUM      ",
    "XFR_RIGHT_CHAR     ",
    "XFR_RIGHT_LCHAR    ",
    "XFR_RIGHT_SOME     ",
    "XFR_PBACK_OUTPUT   ",
    "XFR_PBACK_NUM      ",
    "XFR_PBACK_CHAR     ",
    "XFR_PBACK_LCHAR    ",
    "XFR_PBACK_SOME     ",
    "XFR_ADD            ",
    "XFR_SUB            ",
    "XFR_MULT           ",
    "XFR_DIV            ",
    "XFR_MOD            ",
    "XFR_LOOKUP         ",
    "XFR_PUSH_NUM       ",
    "XFR_PUSH_CHAR      ",
    "XFR_PUSH_LCHAR     ",
    "XFR_STATE_CHANGE   ",
    "XFR_STATE_PUSH     ",
    "XFR_STATE_POP      ",
    "XFR_LEFT_START     ",
    "XFR_LEFT_RETURN    ",
    "XFR_LEFT_BACKUP    ",
    "XFR_GOTO           ",
    "XFR_GOTO_NE        ",
    "XFR_GOTO_EQ        ",
    "XFR_GOTO_LT        ",
    "XFR_GOTO_LE        ",
    "XFR_GOTO_GT        ",
    "XFR_GOTO_GE        ",
    "XFR_GOTO_NO_ADVANCE",
    "XFR_GOTO_BEG       ",
    "XFR_GOTO_END       ",
    "XFR_STOP           ",
};
static_assert([] {
    for (const std::string_view name : opcode_names)
        if (name.size() != NAME_WIDTH)
            return false;
    return opcode_names[33] == "XFR_GOTO_NO_ADVANCE" && opcode_names[36].starts_with("XFR_STOP");
}());

// The name column for every opcode an instruction can hold (its top octet is below 128):
// the name, or "opcode N" for an opcode without one, padded like the names.
constexpr std::size_t OPCODES = 128;
using NameColumn = std::array<char, NAME_WIDTH>;
constexpr std::array<NameColumn, OPCODES> NAME_COLUMNS = [] {
    std::array<NameColumn, OPCODES> columns{};
    for (std::size_t opcode = 0; opcode < OPCODES; ++opcode) {
        NameColumn& column = columns[opcode];
        column.fill(' ');
        if (opcode < opcode_names.size()) {
            const std::string_view name = opcode_names[opcode];
            for (std::size_t i = 0; i < name.size(); ++i)
                column[i] = name[i];
            continue;
        }
        constexpr std::string_view PREFIX = "opcode ";
        std::size_t at = 0;
        for (const char c : PREFIX)
            column[at++] = c;
        if (opcode >= 100)
            column[at++] = static_cast<char>('0' + opcode / 100);
        column[at++] = static_cast<char>('0' + opcode / 10 % 10);
        column[at] = static_cast<char>('0' + opcode % 10);
    }
    return columns;
}();

// Arguments shown also as a character: the printable ASCII range.
constexpr std::uint32_t FIRST_SHOWN_CHAR = 32;
constexpr std::uint32_t LAST_SHOWN_CHAR = 126;

// The dump's lines are formatted in standard output's block and written in big blocks.
Output& out = standard_output;
static_assert(Output::SIZE == OUT_SIZE);

// The table file, read in blocks.
constexpr std::size_t IN_SIZE = 1 << 16;
using TableFile = InputBlock<IN_SIZE>;

// Words read so far, counted before each read. Kept wider than a word so that no file,
// however long, can overflow it.
std::int64_t words_read = 0;

// Path of the table file as found by the file-search library; it lives as long as the
// process does. Volatile so that the store is kept and the leak checker still sees the
// name in use at exit.
const char* volatile table_path = nullptr;

// Entry counts of each table and each state, read before any entry.
std::array<std::int32_t, COUNT_SLOTS> table_sizes{};
std::array<std::int32_t, COUNT_SLOTS> state_sizes{};

void put_text(std::string_view text)
{
    out.put(text.data(), text.size());
}

void put_char(char c)
{
    out.put_char(c);
}

// Digits of `value` in hexadecimal and in decimal.
constexpr std::size_t hex_digit_count(std::uint64_t value)
{
    return value == 0 ? 1 : (static_cast<std::size_t>(std::bit_width(value)) + 3) / 4;
}

constexpr std::size_t dec_digit_count(std::uint64_t value)
{
    std::size_t count = 1;
    for (std::uint64_t limit = 10; count < 20 && value >= limit; limit *= 10)
        ++count;
    return count;
}

// Numbers are formatted in place at the end of the output block. One field is at most the
// blanks of the widest column, a sign and the 20 digits of a 64-bit value in decimal (16 in
// hexadecimal); each put_hex and put_dec makes room for that much before it writes.
constexpr std::size_t MAX_WIDTH = 3;
constexpr std::size_t MAX_FIELD = MAX_WIDTH + 1 + 20;
static_assert(OUT_SIZE > MAX_FIELD);

// Writes at `at` the blanks that right-align `count` characters in `width`, as a printf
// field width does (the dump's widths never pass MAX_WIDTH); returns where the number goes.
char* put_blanks(char* at, std::size_t count, std::size_t width)
{
    assert(width <= MAX_WIDTH);
    for (std::size_t pad = count; pad < width; ++pad)
        *at++ = ' ';
    return at;
}

// As "%*x" does for an unsigned value.
void put_hex(std::uint64_t value, std::size_t width)
{
    constexpr std::string_view HEX_DIGITS = "0123456789abcdef";
    const std::size_t count = hex_digit_count(value);
    out.reserve(MAX_FIELD);
    char* const end = put_blanks(out.text_end(), count, width) + count;
    char* at = end;
    do {
        *--at = HEX_DIGITS[value & 0xf];
        value >>= 4;
    } while (value != 0);
    out.commit_to(end);
}

// "00" to "99", for writing decimal numbers two digits at a time.
constexpr std::array<char, 200> DIGIT_PAIRS = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// As "%*d" does for a signed value.
void put_dec(std::int64_t value, std::size_t width)
{
    const bool negative = value < 0;
    // Negate in unsigned arithmetic: the most negative value has no positive counterpart.
    std::uint64_t magnitude
        = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::size_t digits = dec_digit_count(magnitude);
    out.reserve(MAX_FIELD);
    char* at = put_blanks(out.text_end(), digits + (negative ? 1 : 0), width);
    if (negative)
        *at++ = '-';
    char* const end = at + digits;
    at = end;
    // Two digits a step halves the divisions, which dominate the dump's time.
    for (; digits >= 2; digits -= 2) {
        const auto pair = static_cast<std::size_t>(magnitude % 100) * 2;
        magnitude /= 100;
        *--at = DIGIT_PAIRS[pair + 1];
        *--at = DIGIT_PAIRS[pair];
    }
    if (digits == 1)
        *--at = static_cast<char>('0' + magnitude);
    out.commit_to(end);
}

// A 32-bit value as "%*x(%*d": hexadecimal shows the two's complement of a negative one.
void put_pair(std::int32_t value, std::size_t hex_width, std::size_t dec_width)
{
    put_hex(static_cast<std::uint32_t>(value), hex_width);
    put_char('(');
    put_dec(value, dec_width);
}

// Writes the program name, ": fatal: ", the message and ".\n" to standard error; status 1.
[[noreturn, gnu::format(printf, 1, 2)]] void fatal_message(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    exit_program(1, [&] {
        std::fprintf(stderr,
            "%s: fatal: ", trv_def.program_name != nullptr ? trv_def.program_name : "xlatdump");
        std::vfprintf(stderr, format, args);
        va_end(args);
        std::fputs(".\n", stderr);
    });
}

// The next octet of the table file; a read error ends the program, the end of the file
// is an unexpected one.
unsigned char read_octet(TableFile& stream)
{
    if (stream.pos == stream.len && !stream.refill()) {
        if (stream.error() != 0)
            fatal_message("Read error: %s", std::strerror(stream.error()));
        fatal_message("Unexpected end of file");
    }
    return stream.data()[stream.pos++];
}

std::int32_t read_word(TableFile& stream)
{
    ++words_read;
    const unsigned char first = read_octet(stream);
    if (first > 127)
        fatal_message("First octet > 127");
    std::uint32_t word = first;
    for (int i = 0; i < 3; ++i)
        word = word << 8 | read_octet(stream);
    return static_cast<std::int32_t>(word);
}

// Reads one header word and prints it on its line as "<label>: %3x(%3d)\n".
std::int32_t dump_header_word(TableFile& stream, std::string_view label)
{
    const std::int32_t value = read_word(stream);
    put_text(label);
    put_pair(value, 3, 3);
    put_text(")\n");
    return value;
}

// Name column of an instruction; opcodes without a name show their number instead.
void put_opcode_name(std::uint32_t opcode)
{
    const NameColumn& column = NAME_COLUMNS.at(opcode);
    put_text(std::string_view(column.data(), column.size()));
}

// Reads the lengths of `count` tables or states into `sizes`, each printed as
// "<kind> %2x(%2d): %3x(%3d)<closing>", then an empty line.
void dump_lengths(TableFile& stream, std::string_view kind, std::int32_t count,
    std::array<std::int32_t, COUNT_SLOTS>& sizes, std::string_view closing)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t length = read_word(stream);
        sizes.at(static_cast<std::size_t>(i)) = length;
        put_text(kind);
        put_pair(i, 2, 2);
        put_text("): ");
        put_pair(length, 3, 3);
        put_text(closing);
    }
    put_char('\n');
}

// The head of an entry's line: "<kind> %2x(%2d), entry %3x(%3d): ".
void put_entry_head(std::string_view kind, std::int32_t i, std::int32_t j)
{
    put_text(kind);
    put_pair(i, 2, 2);
    put_text("), entry ");
    put_pair(j, 3, 3);
    put_text("): ");
}

void dump_tables(TableFile& stream, std::int32_t no_tables)
{
    dump_lengths(stream, "Table ", no_tables, table_sizes, ")entries\n");
    for (std::int32_t i = 0; i < no_tables; ++i) {
        const std::int32_t length = table_sizes.at(static_cast<std::size_t>(i));
        for (std::int32_t j = 0; j < length; ++j) {
            const std::int32_t entry = read_word(stream);
            put_entry_head("Table ", i, j);
            put_pair(entry, 2, 3);
            put_text(")\n");
        }
    }
    put_char('\n');
}

void dump_states(TableFile& stream, std::int32_t no_states)
{
    dump_lengths(stream, "State ", no_states, state_sizes, ") entries\n");
    for (std::int32_t s = 0; s < no_states; ++s) {
        const std::int32_t length = state_sizes.at(static_cast<std::size_t>(s));
        for (std::int32_t j = 0; j < length; ++j) {
            const auto word = static_cast<std::uint32_t>(read_word(stream));
            const std::uint32_t opcode = word >> 24;
            const std::uint32_t argument = word & 0xffffff;
            put_entry_head("State ", s, j);
            put_opcode_name(opcode);
            put_char(' ');
            put_pair(static_cast<std::int32_t>(argument), 2, 3);
            if (argument >= FIRST_SHOWN_CHAR && argument <= LAST_SHOWN_CHAR) {
                put_text(",`");
                put_char(static_cast<char>(argument));
                put_text("')\n");
            } else {
                put_text(")\n");
            }
        }
    }
}

void dump_table_file(TableFile& stream)
{
    const std::int32_t ctp_length = dump_header_word(stream, "ctp_length     : ");
    put_text("real_ctp_length: ");
    put_pair(ctp_length - 7, 3, 3);
    put_text(")\n");
    dump_header_word(stream, "ctp_input      : ");
    dump_header_word(stream, "ctp_output     : ");
    const std::int32_t no_tables = dump_header_word(stream, "ctp_no_tables  : ");
    dump_header_word(stream, "ctp_room_tables: ");
    const std::int32_t no_states = dump_header_word(stream, "ctp_no_states  : ");
    dump_header_word(stream, "ctp_room_states: ");
    put_char('\n');

    if (no_tables > MAX_TABLES)
        fatal_message("Too many tables");
    if (no_states > MAX_STATES)
        fatal_message("Too many states");

    if (no_tables != 0)
        dump_tables(stream, no_tables);
    if (no_states != 0)
        dump_states(stream, no_states);

    put_text("\nfile length should be: ");
    put_pair(ctp_length, 3, 3);
    put_text(")\nnumber words read    : ");
    put_hex(static_cast<std::uint64_t>(words_read), 3);
    put_char('(');
    put_dec(words_read, 3);
    put_text(")\n");
}

} // namespace

int main(int argc, char** argv)
{
    guard_standard_descriptors();
    set_output_check_name("xlatdump");
    // A lost write stops the dump: nothing of the rest can reach the output.
    out.end_at_lost_write();
    trv_set_program_name(argc > 0 ? argv[0] : "xlatdump", "xlatdump");

    if (argc < 2)
        fatal_message("No file given");
    if (argc > 2)
        fatal_message("Too many arguments");

    table_path = trv_find_file(argv[1], TRV_XLAT_FORMAT, 1);
    if (table_path == nullptr)
        fatal_message("%s not found", argv[1]);
    // The stream stays open; its descriptor is read in blocks.
    static TableFile stream(fileno(xfopen(table_path, "rb")));
    dump_table_file(stream);
    exit_program(0);
}
