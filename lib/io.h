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
// program opens can take its place and every use of it fails as the closed one would.
void guard_standard_descriptors();

// Records the name used in the write-error message ("<name>: write error: <text>").
void set_output_check_name(const char* name);

// Closes standard output (once; later calls only return `status`). When anything written
// to it was lost, or the close itself fails, writes the write-error message to standard
// error and returns 1 unless `status` is already non-zero. Otherwise returns `status`.
// A program calls it before its fatal message, so that the message follows the output.
int close_stdout(int status);

// Flushes and checks another output stream (fonthex's output file) the same way; returns
// the status as close_stdout does. The stream stays open for its owner to close.
int flush_stream(FILE* stream, int status);

// Writes the write-error message with `errnum`'s text and exits with status 1.
[[noreturn]] void exit_write_error(int errnum);

// For a program about to end with a message of its own: when `errnum` (a lost write's
// errno) is not 0, writes the write-error message and returns 1 unless `status` is already
// non-zero; otherwise returns `status`.
int report_write_error(int errnum, int status);

// close_stdout, then exit with the resulting status.
[[noreturn]] void exit_program(int status);

// The first half of exit_fatal: reports `lost_write` (as report_write_error does), then
// closes standard output; returns `status`, which is not 0.
int end_output_for_fatal(int status, int lost_write);

// How every program ends on a fatal fault. What it had written goes first: `lost_write` is
// the errno of its block writer's last flush (0 for none), reported while its cause is
// known, then standard output is closed and checked. Then `write_message()` writes the
// message to standard error, so that it follows the output, and the program exits with
// `status`: the fault's own status, which a lost write never changes.
template <class Message>
[[noreturn]] void exit_fatal(int status, int lost_write, const Message& write_message)
{
    const int final_status = end_output_for_fatal(status, lost_write);
    write_message();
    std::exit(final_status);
}

// Writes all `count` bytes to descriptor `fd`, retrying short and interrupted writes.
// Returns 0, or the errno of the write that failed.
int write_all(int fd, const void* bytes, std::size_t count);

// Reads into `room` from descriptor `fd`, retrying interrupted reads. Returns the number
// of bytes read, 0 at the end of the input; on a failure returns 0 with `error` set to
// the read's errno (and leaves it unchanged otherwise).
std::size_t read_some(int fd, unsigned char* room, std::size_t size, int& error);

// Bytes waiting for standard output, written in blocks straight to descriptor 1 (never
// mix with stdio on stdout). Callers that format in place call reserve(n) and then write
// at most n bytes at end() before commit(n).
template <std::size_t SIZE, class Byte = unsigned char> class OutputBlock {
public:
    // At a terminal, each finished line goes out at once.
    void set_line_mode(bool on) { line_mode_ = on; }
    bool line_mode() const { return line_mode_; }

    // A failed write ends the program with the write-error message, unless the block holds
    // its errors: then it keeps the errno of the first failed write for error(), and drops
    // every byte after it. A program whose other messages must still come out after a lost
    // write (idxmerge's, of the entries still to be written) writes so.
    void hold_errors() { hold_errors_ = true; }
    // The errno of the first failed write, 0 while none failed.
    int error() const { return error_; }

    // Writes what is waiting; a failed write is handled as hold_errors() says.
    void flush()
    {
        if (const int error = try_flush(); error != 0 && !hold_errors_)
            exit_write_error(error);
    }
    // Writes what is waiting; returns 0, or the errno of the first failed write (the bytes
    // are lost).
    int try_flush()
    {
        const std::size_t count = len_;
        len_ = 0;
        if (count != 0 && error_ == 0)
            error_ = write_all(1, bytes_.data(), count);
        return error_;
    }
    // Makes room for `count` (at most SIZE) more bytes.
    void reserve(std::size_t count)
    {
        if (SIZE - len_ < count)
            flush();
    }
    Byte* end() { return bytes_.data() + len_; }
    std::size_t room() const { return SIZE - len_; }
    // Takes in the bytes written at end(), which reserve() made room for.
    void commit(std::size_t count) { len_ += count; }
    // Sets the end after bytes written from end() on; `at` lies within the block.
    void commit_to(const Byte* at) { len_ = static_cast<std::size_t>(at - bytes_.data()); }

    void put(const void* data, std::size_t count)
    {
        if (count > SIZE - len_) {
            flush();
            if (count > SIZE) {
                if (error_ == 0)
                    error_ = write_all(1, data, count);
                if (error_ != 0 && !hold_errors_)
                    exit_write_error(error_);
                return;
            }
        }
        std::memcpy(bytes_.data() + len_, data, count);
        len_ += count;
        if (line_mode_ && std::memchr(data, '\n', count) != nullptr)
            flush();
    }
    void put_char(Byte c)
    {
        reserve(1);
        bytes_[len_++] = c;
        if (line_mode_ && c == '\n')
            flush();
    }

private:
    std::array<Byte, SIZE> bytes_{};
    std::size_t len_ = 0;
    bool line_mode_ = false;
    bool hold_errors_ = false;
    int error_ = 0;
};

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
