#include "io.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

// Name that begins the write-error message; programs set it first thing in main.
const char* output_check_name = "quillset";

// Set once standard output is closed; nothing may use it after that.
bool stdout_closed = false;

void write_error_message(int errnum)
{
    std::fprintf(stderr, "%s: write error: %s\n", output_check_name, std::strerror(errnum));
}

// Reports a lost write on `stream` (and a failed close when `close` is set) and folds it
// into `status`.
int check_stream(FILE* stream, int status, bool close)
{
    int error = 0;
    errno = 0;
    // A flush retries what an earlier automatic flush failed to write, so its errno names
    // the cause; an error flag without one falls back to EIO.
    if (std::fflush(stream) != 0)
        error = errno != 0 ? errno : EIO;
    else if (std::ferror(stream) != 0)
        error = EIO;
    errno = 0;
    // The close reports what a flush can't see, such as a file system that fails the data
    // only when the file is closed.
    if (close && std::fclose(stream) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    return report_write_error(error, status);
}

} // namespace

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
}

void set_output_check_name(const char* name)
{
    output_check_name = name;
}

int close_stdout(int status)
{
    if (stdout_closed)
        return status;
    stdout_closed = true;
    return check_stream(stdout, status, true);
}

int flush_stream(FILE* stream, int status)
{
    return check_stream(stream, status, false);
}

void exit_write_error(int errnum)
{
    write_error_message(errnum);
    std::exit(1);
}

int report_write_error(int errnum, int status)
{
    if (errnum == 0)
        return status;
    write_error_message(errnum);
    return status != 0 ? status : 1;
}

int end_output_for_fatal(int status, int lost_write)
{
    assert(status != 0);
    return close_stdout(report_write_error(lost_write, status));
}

void exit_program(int status)
{
    std::exit(close_stdout(status));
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
