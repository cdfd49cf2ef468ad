// The suite's one I/O layer: how every program starts with sound standard descriptors,
// reads and writes in blocks, and ends with its standard output closed and checked. A full
// disk, a closed pipe, a failed read or a closed descriptor must never pass as success.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

// Images, fonts and tables past 2 GiB are opened, read and written on 32-bit machines too:
// the build gives every program 64-bit file offsets.
static_assert(sizeof(off_t) == 8, "build with -D_FILE_OFFSET_BITS=64");

// Makes sure descriptors 0, 1 and 2 are open, first thing in main: a closed one is opened on
// /dev/null, the wrong way round (0 for writing, 1 and 2 for reading), so that no file the
// program opens can take its place and every use of it fails as the closed one would. Then
// puts standard_output in line mode when it is a terminal.
void guard_standard_descriptors();

// Records the name used in the write-error message ("<name>: write error: <text>").
void set_output_check_name(const char* name);

// Bytes waiting for a descriptor, written in blocks straight to it (never mix with stdio on
// it). Callers that format in place call reserve(n) and then write at most n bytes at end()
// before commit(n). After a failed write nothing more reaches the descriptor: a hole in the
// output must never pass for the whole of it, and the errno of that first failure is kept
// for the program's end, which names it.
class Output {
public:
    static constexpr std::size_t SIZE = std::size_t{ 1 } << 16;

    constexpr explicit Output(int fd)
        : fd_(fd)
    {
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Writes to `fd` from now on, what is waiting included.
    void set_descriptor(int fd) { fd_ = fd; }
    // At a terminal, each finished line goes out at once.
    void set_line_mode(bool on) { line_mode_ = on; }
    bool line_mode() const { return line_mode_; }
    // A program that streams its input ends at its first failed write (of standard_output or
    // file_output), since nothing it makes can reach the output any more; other programs go
    // on to their end, which reports it.
    void end_at_lost_write() { end_at_lost_write_ = true; }
    // The errno of the first failed write, 0 while none failed.
    int error() const { return error_; }

    // Writes what is waiting; returns error().
    int flush();
    // Makes room for `count` (at most SIZE) more bytes.
    void reserve(std::size_t count)
    {
        if (SIZE - len_ < count)
            flush();
    }
    unsigned char* end() { return bytes_.data() + len_; }
    char* text_end() { return reinterpret_cast<char*>(end()); }
    std::size_t room() const { return SIZE - len_; }
    // Takes in the bytes written at end(), which reserve() made room for.
    void commit(std::size_t count) { len_ += count; }
    // Sets the end after bytes written from end() on; `at` lies within the block.
    void commit_to(const void* at)
    {
        len_ = static_cast<std::size_t>(static_cast<const unsigned char*>(at) - bytes_.data());
    }

    void put(const void* data, std::size_t count)
    {
        if (count > SIZE - len_ || line_mode_) {
            put_slowly(data, count);
            return;
        }
        std::memcpy(bytes_.data() + len_, data, count);
        len_ += count;
    }
    void put_char(int c)
    {
        reserve(1);
        bytes_[len_++] = static_cast<unsigned char>(c);
        if (line_mode_ && c == '\n')
            flush();
    }
    // Formats as printf does.
    [[gnu::format(printf, 2, 3)]] void print(const char* format, ...);

private:
    // put() when the bytes don't fit or a line may end.
    void put_slowly(const void* data, std::size_t count);
    // Writes `count` bytes at once, unless a write was lost already.
    void write_through(const void* data, std::size_t count);

    std::array<unsigned char, SIZE> bytes_{};
    std::size_t len_ = 0;
    int fd_;
    bool line_mode_ = false;
    bool end_at_lost_write_ = false;
    int error_ = 0;
};

// Standard output's block, which every program's output goes through; at a terminal it is
// in line mode from guard_standard_descriptors() on.
extern Output standard_output;

// A block for an output file of the program's own (fonthex's); the program's end flushes and
// checks it with standard output.
Output& file_output(int fd);

// The first half of exit_program: flushes the blocks, closes standard output (once) and
// checks them all. For each output that lost a write (the output file first), writes the
// write-error message with its cause; then returns 1 if so and `status` is 0, else `status`.
int end_output(int status);

// How every program ends: what it wrote goes out and is checked, and a lost write is named
// while its cause is known; then `write_message()`, when given, writes the program's own
// message to standard error, so that it follows the output. The exit status is `status`,
// or 1 when it is 0 and a write was lost.
template <class Message> [[noreturn]] void exit_program(int status, const Message& write_message)
{
    const int final_status = end_output(status);
    write_message();
    std::exit(final_status);
}
[[noreturn]] void exit_program(int status);

// Writes all `count` bytes to descriptor `fd`, retrying short and interrupted writes.
// Returns 0, or the errno of the write that failed.
int write_all(int fd, const void* bytes, std::size_t count);

// Reads into `room` from descriptor `fd`, retrying interrupted reads. Returns the number
// of bytes read, 0 at the end of the input; on a failure returns 0 with `error` set to
// the read's errno (and leaves it unchanged otherwise).
std::size_t read_some(int fd, unsigned char* room, std::size_t size, int& error);

// A descriptor read in blocks. data()[pos] .. data()[len - 1] are the unread bytes.
// Before each read, which may wait for input, `before_read` (when set) is called, so that
// a filter writes what it has converted before it waits: a pipe or a terminal sees the
// output of every input read so far.
template <std::size_t SIZE> class InputBlock {
public:
    constexpr explicit InputBlock(int fd, void (*before_read)() = nullptr)
        : fd_(fd)
        , before_read_(before_read)
    {
    }

    // Starts reading another descriptor from its beginning, forgetting the last one's end
    // and error.
    void start(int fd)
    {
        fd_ = fd;
        pos = 0;
        len = 0;
        ended_ = false;
        error_ = 0;
    }

    unsigned char* data() { return bytes_.data(); }
    // The same bytes, for text read as characters.
    const char* chars() const { return reinterpret_cast<const char*>(bytes_.data()); }
    std::size_t pos = 0;
    std::size_t len = 0;

    // Moves the unread bytes to the front and reads more behind them. False, with nothing
    // read, at the end of the input or on a read error (error() tells which); after either,
    // nothing more is read.
    bool refill()
    {
        const std::size_t kept = len - pos;
        std::memmove(bytes_.data(), bytes_.data() + pos, kept);
        pos = 0;
        len = kept;
        // Callers keep at most a short unfinished piece, so there is always room to read.
        assert(kept < SIZE);
        if (ended_)
            return false;
        if (before_read_ != nullptr)
            before_read_();
        const std::size_t got = read_some(fd_, bytes_.data() + kept, SIZE - kept, error_);
        len += got;
        ended_ = got == 0;
        return got != 0;
    }
    bool ended() const { return ended_; }
    // errno of the failed read, 0 when none failed.
    int error() const { return error_; }

private:
    // put() when the bytes don't fit or a line may end.
    void put_slowly(const void* data, std::size_t count);
    // Writes `count` bytes at once, unless a write was lost already.
    void write_through(const void* data, std::size_t count);

    std::array<unsigned char, SIZE> bytes_{};
    int fd_;
    void (*before_read_)();
    bool ended_ = false;
    int error_ = 0;
};

// Cuts the next line from `in` into `line`, as fgets does with `size` bytes: the line with
// its newline, or its first size - 1 bytes, then a zero. Returns its length: 0 at the end
// of the input, and 0 too when a read fails on the way, which drops the unfinished line
// (in.error() tells which).
template <std::size_t SIZE> std::size_t cut_line(InputBlock<SIZE>& in, char* line, std::size_t size)
{
    assert(size > 1 && size <= SIZE);
    const std::size_t most = size - 1;
    std::size_t length = 0;
    while (length < most) {
        if (in.pos == in.len && !in.refill()) {
            if (in.error() != 0)
                return 0;
            break;
        }
        const char* const from = in.chars() + in.pos;
        std::size_t take = std::min(most - length, in.len - in.pos);
        const void* const newline = std::memchr(from, '\n', take);
        if (newline != nullptr)
            take = static_cast<std::size_t>(static_cast<const char*>(newline) - from) + 1;
        std::memcpy(line + length, from, take);
        in.pos += take;
        length += take;
        if (newline != nullptr)
            break;
    }
    line[length] = '\0';
    return length;
}
