#include "output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Name that begins the write-error message; programs set it first thing in main.
const char* output_check_name = "quillset";

void report_write_error(int errnum)
{
    std::fprintf(stderr, "%s: write error: %s\n", output_check_name, std::strerror(errnum));
}

// Reports a lost write on `stream` and folds it into `status`.
int check_stream(FILE* stream, int status)
{
    errno = 0;
    const bool flush_failed = std::fflush(stream) != 0;
    const int saved = errno;
    if (!flush_failed && std::ferror(stream) == 0)
        return status;
    // An error met by an earlier automatic flush leaves no errno behind.
    report_write_error(flush_failed && saved != 0 ? saved : EIO);
    return status != 0 ? status : 1;
}

} // namespace

void set_output_check_name(const char* name)
{
    output_check_name = name;
}

int close_stdout(int status)
{
    return check_stream(stdout, status);
}

int flush_stream(FILE* stream, int status)
{
    return check_stream(stream, status);
}

void exit_write_error(int errnum)
{
    report_write_error(errnum);
    std::exit(1);
}

void exit_program(int status)
{
    std::exit(close_stdout(status));
}
