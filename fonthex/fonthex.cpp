// fonthex: convert a Type 1 font from its segmented binary form (PFB) to its ASCII form
// (PFA). Plain-text segments are copied with every carriage return written as a line feed;
// binary segments are written as lower-case hexadecimal, 30 bytes (60 digits) a line, with
// one more line feed after each segment. The end segment (type 3) ends the run.
//
// Usage: fonthex [-v] pfbfile [pfafile]
//
// Without pfafile the output is pfbfile with its extension (from the first dot of its last
// component) replaced by ".pfa". -v prints one line per segment on standard output. Options
// are recognised only before pfbfile.
//
// Exit status: 0 when the end segment is reached, 1 on every failure: a bad command line, a
// file that can't be opened, an output that is the input itself, input that is not a PFB
// font or ends inside a segment, an unknown segment type, or a lost write.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

#include "bugreport.h"
#include "fonthex.h"
#include "io.h"
#include "message.h"
#include "trovel.h"

namespace {

// The name in every message, however the program was started.
constexpr const char* PROGRAM_NAME = "fonthex";

// Every segment begins with this byte, then its type.
constexpr int SEGMENT_MARKER = 128;
constexpr int TYPE_TEXT = 1;
constexpr int TYPE_BINARY = 2;
constexpr int TYPE_END = 3;

// Plain text is copied with each carriage return written as a line feed.
constexpr unsigned char CARRIAGE_RETURN = 13;
constexpr unsigned char LINE_FEED = 10;

// A full hexadecimal line: 30 bytes (BYTES_PER_LINE) as 60 digits and a line feed.
constexpr std::size_t HEX_LINE_LENGTH = 2 * BYTES_PER_LINE + 1;

// The two digits that stand for each byte value.
constexpr std::array<std::array<char, 2>, 256> HEX_PAIRS = [] {
    constexpr std::string_view DIGITS = "0123456789abcdef";
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t value = 0; value < pairs.size(); ++value)
        pairs[value] = { DIGITS[value >> 4], DIGITS[value & 15] };
    return pairs;
}();
static_assert(HEX_PAIRS[0xa5][0] == 'a' && HEX_PAIRS[0xa5][1] == '5');

// Set by -v: one line per segment on standard output.
int verbose = 0;

// One chunk of a segment's data, as read.
std::array<unsigned char, CHUNK_BYTES> data_buf;

// The input's name, for the messages about its contents.
const char* pfb_name = nullptr;

// The output's name: the pfafile argument, or a name made from pfb_name that lives until
// the process ends.
const char* pfa_name = nullptr;

// Where the extension of `name` begins: the first dot of its last component, the start of
// a last component that is empty or begins with a dot, or the end when there is none.
std::size_t find_extension(std::string_view name)
{
    const std::size_t slash = name.rfind('/');
    const std::size_t component = slash == std::string_view::npos ? 0 : slash + 1;
    if (component == name.size() || name[component] == '.')
        return component;
    const std::size_t dot = name.find('.', component);
    return dot == std::string_view::npos ? name.size() : dot;
}

// `name` itself when its extension is already `ext`, else a new name (never freed) with
// the extension replaced by `ext`.
const char* change_extension(const char* name, const char* ext)
{
    const std::string_view whole = name;
    const std::size_t stem = find_extension(whole);
    if (whole.substr(stem) == ext)
        return name;
    const std::size_t ext_length = std::strlen(ext);
    auto* made = static_cast<char*>(std::malloc(stem + ext_length + 1));
    if (made == nullptr)
        print_fatal("Out of memory\n");
    std::memcpy(made, name, stem);
    std::memcpy(made + stem, ext, ext_length + 1);
    return made;
}

// A font cut short inside a segment: what was written so far stays.
[[noreturn]] void premature_end()
{
    print_fatal("%s: premature end of file.\n", pfb_name);
}

// A read of the font failed: what was written so far stays.
[[noreturn]] void read_failed(int error)
{
    print_fatal("%s: read error: %s.\n", pfb_name, std::strerror(error));
}

// The next byte of the font, EOF at its end; a read error ends the program.
int read_byte(FILE* in)
{
    const int byte = std::getc(in);
    if (byte == EOF && std::ferror(in) != 0)
        read_failed(errno);
    return byte;
}

// Reads a segment's four-byte length, least significant byte first.
std::uint32_t read_length(FILE* in)
{
    std::uint32_t length = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int byte = read_byte(in);
        if (byte == EOF)
            premature_end();
        length |= static_cast<std::uint32_t>(byte) << shift;
    }
    return length;
}

// Reads up to one chunk of the `remaining` bytes of a segment; ends the program when the
// input ends first, after `emit` has written the bytes that were there.
template <class Emit> void copy_segment(FILE* in, std::uint32_t remaining, Emit emit)
{
    while (remaining > 0) {
        const std::size_t wanted = std::min<std::size_t>(remaining, CHUNK_BYTES);
        const std::size_t got = std::fread(data_buf.data(), 1, wanted, in);
        const int error = got < wanted && std::ferror(in) != 0 ? errno : 0;
        emit(got);
        if (error != 0)
            read_failed(error);
        if (got < wanted)
            premature_end();
        remaining -= static_cast<std::uint32_t>(got);
    }
}

// Writes `count` bytes of data_buf as hexadecimal, a line feed after every 30th, formatted
// in the output's block a line at a time. Chunks hold whole lines, so the count restarts
// with every chunk.
void write_hex(Output& out, std::size_t count)
{
    for (std::size_t line = 0; line < count; line += BYTES_PER_LINE) {
        const std::size_t end = std::min(count, line + BYTES_PER_LINE);
        out.reserve(HEX_LINE_LENGTH);
        char* at = out.text_end();
        for (std::size_t i = line; i < end; ++i) {
            const std::array<char, 2>& pair = HEX_PAIRS[data_buf[i]];
            at[0] = pair[0];
            at[1] = pair[1];
            at += 2;
        }
        if (end - line == BYTES_PER_LINE)
            *at++ = '\n';
        out.commit_to(at);
    }
}

// Writes `count` bytes of data_buf with each carriage return as a line feed.
void write_text(Output& out, std::size_t count)
{
    auto* const begin = data_buf.data();
    std::replace(begin, begin + static_cast<std::ptrdiff_t>(count), CARRIAGE_RETURN, LINE_FEED);
    out.put(data_buf.data(), count);
}

// Converts segment after segment into the output file `file`; ends the program.
[[noreturn]] void convert(FILE* in, FILE* file)
{
    // The file is written through a block of the I/O layer, and never through `file`
    // itself; a lost write ends the run, since nothing after it can reach the file.
    Output& out = file_output(fileno(file));
    out.end_at_lost_write();
    for (;;) {
        // A whole font ends at its end segment, and one cut short inside a segment stops
        // with its own message; this test is the loop's guard for anything else.
        if (std::feof(in) != 0) {
            out.flush();
            trv_fclose_trace(file);
            trv_fclose_trace(in);
            exit_program(0);
        }
        if (read_byte(in) != SEGMENT_MARKER)
            print_fatal("%s: not a pfb file.\n", pfb_name);
        const int type = read_byte(in);
        if (verbose != 0)
            standard_output.print("Type: %d, ", type);
        if (type == TYPE_END) {
            if (verbose != 0)
                standard_output.print("End of file\n");
            exit_program(0);
        }
        if (type != TYPE_TEXT && type != TYPE_BINARY)
            print_fatal("Unknown field type: %d\n", type);

        const std::uint32_t length = read_length(in);
        if (type == TYPE_BINARY) {
            if (verbose != 0)
                standard_output.print(
                    " binary data, length %lu\n", static_cast<unsigned long>(length));
            copy_segment(in, length, [&out](std::size_t count) { write_hex(out, count); });
            out.put_char('\n');
        } else {
            if (verbose != 0)
                standard_output.print(
                    " plain text, length %lu\n", static_cast<unsigned long>(length));
            copy_segment(in, length, [&out](std::size_t count) { write_text(out, count); });
        }
    }
}

// True when pfa_name names the file open as `in`, by any path.
bool is_input_file(FILE* in)
{
    struct stat input { };
    struct stat output { };
    return fstat(fileno(in), &input) == 0 && stat(pfa_name, &output) == 0
        && input.st_dev == output.st_dev && input.st_ino == output.st_ino;
}

} // namespace

int main(int argc, char** argv)
{
    guard_standard_descriptors();
    set_output_check_name(PROGRAM_NAME);

    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        for (const char* letter = argv[arg] + 1; *letter != '\0'; ++letter) {
            verbose = 1;
            if (*letter != 'v')
                print_fatal("%s: %c invalid option\n", PROGRAM_NAME, *letter);
        }
    }
    if (arg >= argc) {
        print_message("fonthex (rastrum) version 1.8 (Quillset 2021)\n");
        print_message("Usage: %s [-v] pfbfile [pfafile]\n", PROGRAM_NAME);
        print_fatal("\nEmail bug reports to %s.\n", BUG_REPORT_ADDRESS);
    }
    pfb_name = argv[arg];
    if (argc - arg == 1)
        pfa_name = change_extension(pfb_name, ".pfa");
    else if (argc - arg == 2)
        pfa_name = argv[arg + 1];
    else
        print_fatal("Usage: %s [-v] pfbfile [pfafile]\n", PROGRAM_NAME);

    FILE* in = trv_fopen_trace(pfb_name, "rb");
    if (in == nullptr)
        print_fatal("Can't open %s\n", pfb_name);
    // Opening the output truncates it, so the input must not be it.
    if (is_input_file(in))
        print_fatal("%s: output file is the input file.\n", pfa_name);
    FILE* out = trv_fopen_trace(pfa_name, "wb");
    if (out == nullptr)
        print_fatal("Can't open %s\n", pfa_name);
    convert(in, out);
}
