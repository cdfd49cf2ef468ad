#include "io.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

// Name that begins the write-error message; programs set it first thing in main.
const char* output_check_name = "quillset";

void write_error_message(int errnum)
{
    std::fprintf(stderr, "%s: write error: %s\n", output_check_name, std::strerror(errnum));
}

// The program's output file, when it has one.
Output file_block(-1);
bool file_block_used = false;

// Set once end_output has begun: a failed write on its way is only named.
bool output_ending = false;

// When `errnum` (a lost write's errno) is not 0, writes the write-error message and returns
// 1 unless `status` is already non-zero; otherwise returns `status`.
int report_write_error(int errnum, int status)
{
    if (errnum == 0)
        return status;
    write_error_message(errnum);
    return status != 0 ? status : 1;
}

// Flushes and closes stdio's standard output, which no program writes, so that a failed
// close (a file system that reports a lost write only then) or an error flag left by a
// runtime's write still counts; returns the errno of what failed, 0 for none.
int close_stdio_stdout()
{
    int error = 0;
    errno = 0;
    if (std::fflush(stdout) != 0)
        error = errno != 0 ? errno : EIO;
    else if (std::ferror(stdout) != 0)
        error = EIO;
    errno = 0;
    if (std::fclose(stdout) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    return error;
}

} // namespace

Output standard_output(STDOUT_FILENO);

int Output::flush()
{
    const std::size_t count = len_;
    len_ = 0;
    write_through(bytes_.data(), count);
    return error_;
}

void Output::write_through(const void* data, std::size_t count)
{
    // The first failure is kept: a later write that succeeds must not hide the lost block.
    if (count == 0 || error_ != 0)
        return;
    error_ = write_all(fd_, data, count);
    if (error_ != 0 && end_at_lost_write_ && !output_ending)
        exit_program(0);
}

void Output::put_slowly(const void* data, std::size_t count)
{
    if (count > SIZE - len_) {
        flush();
        if (count > SIZE) {
            write_through(data, count);
            return;
        }
    }
    std::memcpy(bytes_.data() + len_, data, count);
    len_ += count;
    if (line_mode_ && std::memchr(data, '\n', count) != nullptr)
        flush();
}

void Output::print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int result = std::vsnprintf(text_end(), room(), format, args);
    va_end(args);
    // vsnprintf needs room for its terminating zero too.
    if (result > 0 && static_cast<std::size_t>(result) >= room()) {
        const auto length = static_cast<std::size_t>(result);
        flush();
        if (length < SIZE) {
            std::vsnprintf(text_end(), room(), format, again);
        } else if (auto* text = static_cast<char*>(std::malloc(length + 1)); text != nullptr) {
            std::vsnprintf(text, length + 1, format, again);
            put(text, length);
            std::free(text);
            va_end(again);
            return;
        } else if (error_ == 0) {
            // Text longer than a block, and no memory to format it in: it is lost.
            error_ = ENOMEM;
        }
    }
    va_end(again);
    if (result <= 0 || static_cast<std::size_t>(result) >= room())
        return;
    const char* const start = text_end();
    commit(static_cast<std::size_t>(result));
    if (line_mode_ && std::memchr(start, '\n', static_cast<std::size_t>(result)) != nullptr)
        flush();
}

Output& file_output(int fd)
{
    file_block.set_descriptor(fd);
    file_block_used = true;
    return file_block;
}

void guard_standard_descriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Usually the lowest free descriptor is `fd` itself, since the ones below it are
        // open; but a runtime may have taken it first, so the result is moved into place.
        const int null_fd = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (null_fd < 0) {
            // Without /dev/null nothing sound is left; say so where standard error may be.
            constexpr std::string_view MESSAGE = "can't open /dev/null for a closed descriptor\n";
            [[maybe_unused]] const ssize_t written = write(2, MESSAGE.data(), MESSAGE.size());
            std::_Exit(1);
        }
        if (null_fd != fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
    standard_output.set_line_mode(isatty(STDOUT_FILENO) != 0);
}

void set_output_check_name(const char* name)
{
    output_check_name = name;
}

int end_output(int status)
{
    // Once only: a failed write met on the way ends here too.
    if (output_ending)
        return status;
    output_ending = true;
    // Each output that lost a write is named, the output file first.
    const int file_lost = file_block_used ? file_block.flush() : 0;
    int stdout_lost = standard_output.flush();
    const int close_lost = close_stdio_stdout();
    if (stdout_lost == 0)
        stdout_lost = close_lost;
    return report_write_error(stdout_lost, report_write_error(file_lost, status));
}

void exit_program(int status)
{
    std::exit(end_output(status));
}

int write_all(int fd, const void* bytes, std::size_t count)
{
    const auto* at = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        const ssize_t done = write(fd, at, count);
        if (done < 0 && errno == EINTR)
            continue;
        // A write that takes nothing without an error would loop for ever; no device
        // should do it, and the nearest cause is a full one.
        if (done <= 0)
            return done < 0 ? errno : ENOSPC;
        at += done;
        count -= static_cast<std::size_t>(done);
    }
    return 0;
}

std::size_t read_some(int fd, unsigned char* room, std::size_t size, int& error)
{
    for (;;) {
        const ssize_t got = read(fd, room, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR) {
            error = errno;
            return 0;
        }
    }
}
