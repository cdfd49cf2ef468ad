// rasterext: print the bounding box of the ink (every pixel that is not white) in a raw PBM
// (P4) or raw PPM (P6) image as two bounding-box comment lines, in points (72 to the inch).
//
// Usage: rasterext [-l] [-r resolution] [-V] [-h] [filename]
//
// The image is read from the file named last, or from standard input, a block of rows at a
// time; memory does not grow with the image's height. -l gives the loose box (one point
// larger on each side), -r the image's resolution in dots per inch (default 72: one pixel,
// one point).
//
// Exit status: 0 after every run that reaches the image, also when it reports that the
// image can't be read or is incomplete (build scripts rely on it); 1 for an unknown
// option, an invalid resolution, a failed read, or output that could not be written.
#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "io.h"
#include "rasterext.h"

namespace {

constexpr const char* PROGRAM_NAME = "rasterext";
constexpr const char* VERSION_TEXT = "$Revision: 1.18 $ $Date: 2009-10-13 15:03:49 $";
constexpr const char* STDIN_NAME = "- STDIN -";
constexpr const char* USAGE_FORMAT = " usage: %s [-l] [-r resolution] [-V] [filename]\n";
constexpr int DEFAULT_RESOLUTION = 72;
constexpr std::uint64_t POINTS_PER_INCH = 72;
constexpr double LOOSE_MARGIN = 0.000001;

// Header lines keep at most LINE_SIZE - 1 bytes; the rest of a longer line is skipped.
constexpr std::size_t LINE_SIZE = 1024;

// Above this maxval a sample takes two bytes, most significant first; no sample can be
// written with more than two.
constexpr std::uint32_t ONE_BYTE_MAXVAL = 255;
constexpr std::uint32_t TWO_BYTE_MAXVAL = 65535;

// take_number's value for a number that does not fit in 32 bits.
constexpr std::uint64_t TOO_LARGE = std::uint64_t{ UINT32_MAX } + 1;

// The header line being examined.
std::array<char, LINE_SIZE> line_buf;
// What a run of white pixels looks like in the image's row bytes.
std::array<unsigned char, WHITE_BLOCK_SIZE> white_block;
// Scratch space for reading past the image to the end of the input.
std::array<unsigned char, 65536> discard_buf;
// errno of the input's failed read; 0 while no read has failed.
int read_errno = 0;

struct Image {
    bool bitmap = false; // P4; otherwise P6
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t maxval = 0; // P6 only
};

// Pixel indices: columns from 0 at the left, rows from 0 at the top.
struct Box {
    std::uint32_t xmin = 0;
    std::uint32_t xmax = 0;
    std::uint32_t ymin = 0;
    std::uint32_t ymax = 0;
};

// Writes a message to standard error. None follows output: the box is printed last, and a
// message that ends the run goes through exit_program, after the output.
[[gnu::format(printf, 1, 2)]] void report(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

// Call at once after a read of `in` came back short: when the input failed rather than
// ended, keeps the failed read's errno in read_errno. True when it failed.
bool read_failed(FILE* in)
{
    const int saved = errno;
    if (std::ferror(in) == 0)
        return false;
    if (read_errno == 0)
        read_errno = saved != 0 ? saved : EIO;
    return true;
}

// Reads one header line into line_buf (its line feed kept when it fits). Returns the
// bytes kept, or none at the end of input or when the read failed.
std::optional<std::string_view> read_line(FILE* in)
{
    std::size_t length = 0;
    int c = 0;
    while ((c = std::getc(in)) != EOF) {
        if (length < LINE_SIZE - 1)
            line_buf[length++] = static_cast<char>(c);
        if (c == '\n')
            return std::string_view(line_buf.data(), length);
    }
    if (read_failed(in) || length == 0)
        return std::nullopt;
    return std::string_view(line_buf.data(), length);
}

// Takes an unsigned decimal number (blanks and one "+" before it allowed) off the front of
// `text`; none when there is no digit. A number beyond 32 bits gives TOO_LARGE.
std::optional<std::uint64_t> take_number(std::string_view& text)
{
    constexpr std::string_view BLANKS = " \t\n\v\f\r";
    text.remove_prefix(std::min(text.find_first_not_of(BLANKS), text.size()));
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits)
        value = std::min(value * 10 + static_cast<unsigned>(text[digits] - '0'), TOO_LARGE);
    if (digits == 0)
        return std::nullopt;
    text.remove_prefix(digits);
    return value;
}

// Reads the header up to the first raster byte; false when the input is no P4 or P6 image
// or a read failed (read_errno tells which).
bool read_header(FILE* in, Image& image)
{
    std::optional<std::string_view> line;
    do {
        line = read_line(in);
        if (!line)
            return false;
    } while (*line != "P4\n" && *line != "P6\n");
    image.bitmap = (*line)[1] == '4';

    // Comments may only come between the magic line and the size line.
    do {
        line = read_line(in);
        if (!line)
            return false;
    } while (line->starts_with('#'));
    const std::optional<std::uint64_t> width = take_number(*line);
    const std::optional<std::uint64_t> height = take_number(*line);
    if (!width || !height || *width > UINT32_MAX || *height > UINT32_MAX)
        return false;
    image.width = static_cast<std::uint32_t>(*width);
    image.height = static_cast<std::uint32_t>(*height);

    if (!image.bitmap) {
        line = read_line(in);
        if (read_errno != 0)
            return false;
        // A line without a number leaves maxval 0, as does the end of input.
        const std::optional<std::uint64_t> maxval = line ? take_number(*line) : std::nullopt;
        if (maxval && *maxval > TWO_BYTE_MAXVAL)
            return false;
        image.maxval = static_cast<std::uint32_t>(maxval.value_or(0));
    }
    return true;
}

// Bytes per pixel of a P6 image; P4 rows are scanned byte by byte.
std::uint64_t pixel_bytes(const Image& image)
{
    if (image.bitmap)
        return 1;
    return image.maxval > ONE_BYTE_MAXVAL ? 6 : 3;
}

std::uint64_t row_bytes(const Image& image)
{
    if (image.bitmap)
        return (std::uint64_t{ image.width } + 7) / 8;
    return pixel_bytes(image) * image.width;
}

// Fills white_block with the bytes of white pixels: zero bits for P4, samples equal to
// maxval for P6.
void make_white_block(const Image& image)
{
    if (image.bitmap) {
        white_block.fill(0);
    } else if (image.maxval <= ONE_BYTE_MAXVAL) {
        white_block.fill(static_cast<unsigned char>(image.maxval));
    } else {
        for (std::size_t i = 0; i < white_block.size(); i += 2) {
            white_block[i] = static_cast<unsigned char>(image.maxval >> 8);
            white_block[i + 1] = static_cast<unsigned char>(image.maxval);
        }
    }
}

// Where memcmp has found a stretch of a row that differs from white_block, the differing
// byte is sought a machine word at a time: byte by byte, this search took about as long as
// memcmp's passes over all the white rows of a mostly white picture. A word's bytes are
// compared as one number, so the first byte that differs is, in memory order, the lowest
// set byte of the two words' XOR on a little-endian machine and the highest on a
// big-endian one. Safe because a word is only loaded where it lies whole inside the
// stretch, which is never longer than white_block (asserted), and through memcpy, so at any
// alignment. A build with SUITE_PORTABLE (or a machine of neither byte order) compares the
// bytes one by one instead, the path every machine's results are checked against.
using Word = std::uint64_t;
constexpr std::size_t WORD_SIZE = sizeof(Word);
constexpr bool LITTLE_ENDIAN_WORDS = std::endian::native == std::endian::little;
#if defined(SUITE_PORTABLE)
constexpr bool WORD_SEARCH = false;
#else
constexpr bool WORD_SEARCH = LITTLE_ENDIAN_WORDS || std::endian::native == std::endian::big;
#endif

Word load_word(const unsigned char* bytes)
{
    Word word = 0;
    std::memcpy(&word, bytes, WORD_SIZE);
    return word;
}

// Bytes before the first one, in memory order, that differs between two words whose XOR is
// `diff` (not 0).
std::size_t bytes_before_difference(Word diff)
{
    const int bits = LITTLE_ENDIAN_WORDS ? std::countr_zero(diff) : std::countl_zero(diff);
    return static_cast<std::size_t>(bits) / 8;
}

// Bytes after the last one, in memory order, that differs between two words whose XOR is
// `diff` (not 0).
std::size_t bytes_after_difference(Word diff)
{
    const int bits = LITTLE_ENDIAN_WORDS ? std::countl_zero(diff) : std::countr_zero(diff);
    return static_cast<std::size_t>(bits) / 8;
}

// Index of the first byte of `bytes` that differs from white_block's byte at the same index
// (bytes.size() when none does); bytes.size() is at most WHITE_BLOCK_SIZE.
std::size_t first_difference(std::span<const unsigned char> bytes)
{
    assert(bytes.size() <= WHITE_BLOCK_SIZE);
    std::size_t i = 0;
    if (WORD_SEARCH) {
        for (; i + WORD_SIZE <= bytes.size(); i += WORD_SIZE) {
            const Word diff = load_word(bytes.data() + i) ^ load_word(white_block.data() + i);
            if (diff != 0)
                return i + bytes_before_difference(diff);
        }
    }
    while (i < bytes.size() && bytes[i] == white_block[i])
        ++i;
    return i;
}

// Index of the last byte of `bytes` that differs from white_block's byte at the same index,
// or bytes.size() when none does; bytes.size() is at most WHITE_BLOCK_SIZE.
std::size_t last_difference(std::span<const unsigned char> bytes)
{
    assert(bytes.size() <= WHITE_BLOCK_SIZE);
    std::size_t end = bytes.size();
    if (WORD_SEARCH) {
        for (; end >= WORD_SIZE; end -= WORD_SIZE) {
            const std::size_t i = end - WORD_SIZE;
            const Word diff = load_word(bytes.data() + i) ^ load_word(white_block.data() + i);
            if (diff != 0)
                return end - 1 - bytes_after_difference(diff);
        }
    }
    while (end-- > 0)
        if (bytes[end] != white_block[end])
            return end;
    return bytes.size();
}

// Index of the first byte of `row` that is not white, or row.size() when there is none.
std::size_t first_ink_byte(std::span<const unsigned char> row)
{
    for (std::size_t start = 0; start < row.size(); start += WHITE_BLOCK_SIZE) {
        const std::size_t length = std::min(WHITE_BLOCK_SIZE, row.size() - start);
        if (std::memcmp(row.data() + start, white_block.data(), length) != 0)
            return start + first_difference(row.subspan(start, length));
    }
    return row.size();
}

// Index of the last byte of `row` that is not white, or row.size() when there is none.
// The blocks lie on the same grid as in first_ink_byte, so they start at pixel boundaries.
std::size_t last_ink_byte(std::span<const unsigned char> row)
{
    if (row.empty())
        return 0;
    std::size_t start = (row.size() - 1) / WHITE_BLOCK_SIZE * WHITE_BLOCK_SIZE;
    for (;;) {
        const std::size_t length
            = row.size() - start < WHITE_BLOCK_SIZE ? row.size() - start : WHITE_BLOCK_SIZE;
        if (std::memcmp(row.data() + start, white_block.data(), length) != 0)
            return start + last_difference(row.subspan(start, length));
        if (start == 0)
            return row.size();
        start -= WHITE_BLOCK_SIZE;
    }
}

// Pixel of the first (or, with `last`, the last) set bit of a P4 row's byte `index`, which
// must hold one. Byte j holds pixels 8j to 8j + 7, the leftmost in the top bit.
std::uint32_t bit_pixel(std::span<const unsigned char> row, std::size_t index, bool last)
{
    const unsigned char byte = row[index];
    assert(byte != 0);
    const int k = last ? 7 - std::countr_zero(byte) : std::countl_zero(byte);
    return static_cast<std::uint32_t>(8 * index + static_cast<std::size_t>(k));
}

// Widens `box` by the ink of row `y`.
void scan_row(std::span<unsigned char> row, std::uint32_t y, const Image& image, Box& box)
{
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    if (image.bitmap) {
        // The fill bits past the last pixel of a row are not pixels.
        const unsigned used = image.width % 8;
        if (used != 0)
            row.back() &= static_cast<unsigned char>(0xFFu << (8 - used));
        const std::size_t first = first_ink_byte(row);
        if (first == row.size())
            return;
        left = bit_pixel(row, first, false);
        right = bit_pixel(row, last_ink_byte(row), true);
    } else {
        const std::size_t first = first_ink_byte(row);
        if (first == row.size())
            return;
        const std::uint64_t unit = pixel_bytes(image);
        left = static_cast<std::uint32_t>(first / unit);
        right = static_cast<std::uint32_t>(last_ink_byte(row) / unit);
    }
    box.xmin = std::min(box.xmin, left);
    box.xmax = std::max(box.xmax, right);
    box.ymin = std::min(box.ymin, y);
    box.ymax = std::max(box.ymax, y);
}

// Reads the raster into `box`, a block of rows at a time; false when there is no box to print:
// the buffer can't be had (reported here) or a read failed (read_errno is set).
bool scan_rows(FILE* in, const Image& image, const char* display_name, Box& box)
{
    box.xmin = image.width == 0 ? 0 : image.width - 1;
    box.ymin = image.height == 0 ? 0 : image.height - 1;
    const std::uint64_t size = row_bytes(image);
    // Rows of no bytes hold no ink and need no reading.
    if (size == 0 || image.height == 0)
        return true;
    const std::uint64_t block_rows
        = std::clamp<std::uint64_t>(READ_BLOCK_SIZE / size, 1, image.height);
    const std::uint64_t block_size = block_rows * size;
    void* memory
        = block_size <= SIZE_MAX ? std::malloc(static_cast<std::size_t>(block_size)) : nullptr;
    if (memory == nullptr) {
        report("%s: ERROR -- not enough memory to read in one row of the picture\n", PROGRAM_NAME);
        return false;
    }
    // The block is in memory, so it and its rows measure within size_t from here on.
    const std::span<unsigned char> block(
        static_cast<unsigned char*>(memory), static_cast<std::size_t>(block_size));
    const auto rows = static_cast<std::size_t>(block_rows);
    const auto row_size = static_cast<std::size_t>(size);
    make_white_block(image);
    for (std::uint32_t y = 0; y < image.height;) {
        const std::size_t wanted = std::min<std::size_t>(rows, image.height - y) * row_size;
        assert(wanted <= block.size() && wanted % row_size == 0);
        const std::size_t got = std::fread(block.data(), 1, wanted, in);
        if (got < wanted && read_failed(in))
            break;
        // Only whole rows are scanned, as when each row was read by itself: a block cut short
        // by the end of input is scanned up to its last whole row, and the warning follows.
        for (std::size_t start = 0; start + row_size <= got; start += row_size, ++y)
            scan_row(block.subspan(start, row_size), y, image, box);
        if (got < wanted) {
            report("%s: WARNING -- fread incomplete - file %s seems to be corrupt\n", PROGRAM_NAME,
                display_name);
            break;
        }
    }
    std::free(memory);
    return read_errno == 0;
}

// Converts the box from pixels to points and prints the two bounding-box lines.
void print_box(const Image& image, const Box& box, std::uint32_t resolution, bool tight)
{
    const std::uint64_t last_row = image.height == 0 ? 0 : image.height - 1;
    const std::array<std::uint64_t, 4> edges{ box.xmin, last_row - box.ymax,
        std::uint64_t{ box.xmax } + 1, std::uint64_t{ image.height } - box.ymin };
    std::array<std::uint64_t, 4> whole{};
    std::array<double, 4> fine{};
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const std::uint64_t scaled = edges[i] * POINTS_PER_INCH;
        const std::uint64_t below = scaled / resolution;
        const bool upper = i >= 2;
        fine[i] = static_cast<double>(edges[i]) * static_cast<double>(POINTS_PER_INCH)
            / static_cast<double>(resolution);
        if (tight) {
            whole[i] = upper && scaled % resolution != 0 ? below + 1 : below;
        } else if (upper) {
            whole[i] = below + 1;
            fine[i] += LOOSE_MARGIN;
        } else {
            whole[i] = below == 0 ? 0 : below - 1;
            if (fine[i] - LOOSE_MARGIN >= 0)
                fine[i] -= LOOSE_MARGIN;
        }
    }
    standard_output.print("%%%%BoundingBox: %llu %llu %llu %llu\n",
        static_cast<unsigned long long>(whole[0]), static_cast<unsigned long long>(whole[1]),
        static_cast<unsigned long long>(whole[2]), static_cast<unsigned long long>(whole[3]));
    standard_output.print(
        "%%%%HiResBoundingBox: %f %f %f %f\n", fine[0], fine[1], fine[2], fine[3]);
}

// Reads the image from the file `input_name`, or standard input when it is null, and
// prints its box, or the message that says why there is none, and ends the program: status
// 1 when a read failed, else 0 (faults of the image included).
[[noreturn]] void find_bounding_box(const char* input_name, std::uint32_t resolution, bool tight)
{
    const char* display_name = input_name != nullptr ? input_name : STDIN_NAME;
    FILE* in = input_name != nullptr ? std::fopen(input_name, "r") : stdin;
    if (in == nullptr) {
        exit_program(
            0, [&] { report("%s: ERROR -- could not open file %s\n", PROGRAM_NAME, input_name); });
    }
    Image image;
    Box box;
    if (!read_header(in, image)) {
        if (read_errno == 0)
            report(
                "%s: ERROR -- %s is not in ppmraw or pbmraw format\n", PROGRAM_NAME, display_name);
    } else if (scan_rows(in, image, display_name, box)) {
        // The writer of a pipe gets to finish before the result appears.
        while (std::fread(discard_buf.data(), 1, discard_buf.size(), in) == discard_buf.size()) { }
        // The input can fail after the image too; that is no end of input either.
        if (!read_failed(in))
            print_box(image, box, resolution, tight);
    }
    std::fclose(in);
    if (read_errno == 0)
        exit_program(0);
    exit_program(1, [&] {
        report("%s: ERROR -- read error on %s: %s\n", PROGRAM_NAME, display_name,
            std::strerror(read_errno));
    });
}

[[noreturn]] void print_help()
{
    standard_output.print("%s: Version %s\n", PROGRAM_NAME, VERSION_TEXT);
    standard_output.print(USAGE_FORMAT, PROGRAM_NAME);
    standard_output.print(" -l: loose bounding box (rasterext is expanded by 1 point)\n"
                          " -r: resolution of picture in dpi\n"
                          " -V: version information\n"
                          " -h: this help\n"
                          " rasterext reads a rawppm or rawpbm file and prints out the\n"
                          " bounding box of the image. If no filename is specified\n"
                          " input is read from standard input.\n");
    exit_program(0);
}

// The resolution that `text` gives, or none when it is not an int above 0.
std::optional<std::uint32_t> parse_resolution(const char* text)
{
    // In long long, as wide as any machine's: a long of 32 bits would saturate at INT_MAX
    // and pass a larger number as valid.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value <= 0 || value > INT_MAX)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace

int main(int argc, char** argv)
{
    guard_standard_descriptors();
    set_output_check_name(PROGRAM_NAME);
    const char* input_name = nullptr;
    const char* resolution_text = nullptr;
    bool tight = true;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-r") {
            if (i + 1 < argc)
                resolution_text = argv[++i];
            else
                report("%s: ERROR -- Missing resolution after -r\n", PROGRAM_NAME);
        } else if (arg == "-l") {
            tight = false;
        } else if (arg == "-V" || arg == "--version") {
            standard_output.print("%s: rasterext Version %s\n", PROGRAM_NAME, VERSION_TEXT);
            exit_program(0);
        } else if (arg == "-h" || arg == "--help") {
            print_help();
        } else if (arg.starts_with('-')) {
            exit_program(1, [&] {
                report("%s: ERROR -- unknown option %s\n call %s -h for help on usage\n",
                    PROGRAM_NAME, argv[i], PROGRAM_NAME);
            });
        } else {
            input_name = argv[i];
        }
    }

    std::uint32_t resolution = DEFAULT_RESOLUTION;
    if (resolution_text != nullptr) {
        const std::optional<std::uint32_t> given = parse_resolution(resolution_text);
        if (!given) {
            exit_program(1, [&] {
                report("%s: ERROR -- invalid resolution %s\n", PROGRAM_NAME, resolution_text);
            });
        }
        resolution = *given;
    }
    find_bounding_box(input_name, resolution, tight);
}
