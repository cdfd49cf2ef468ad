/*
 * Both functions write printf-formatted text to standard error. print_fatal formats, and calls
 * va_end, inside the callback it hands exit_program, because nothing after that call runs.
 */
#include "message.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "io.h"

void print_message(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
}

void print_fatal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    exit_program(1, [&] {
        std::vfprintf(stderr, format, args);
        va_end(args);
    });
}
