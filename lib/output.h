// The write-error check that every program makes before it exits: a full disk or a
// closed pipe must not pass as success.
#pragma once

#include <cstdio>

// Records the name used in the write-error message ("<name>: write error: <text>").
void set_output_check_name(const char* name);

// Flushes standard output; when anything written to it was lost, writes the message to
// standard error and returns 1 unless `status` is already non-zero. Otherwise returns
// `status`.
int close_stdout(int status);

// Flushes and checks another output stream (fonthex's output file) the same way; returns
// the status as close_stdout does. The stream stays open for its owner to close.
int flush_stream(FILE* stream, int status);

// For a program that writes in blocks and sees its write fail: writes the write-error
// message with `errnum`'s text (the stream itself keeps no errno) and exits with status 1.
[[noreturn]] void exit_write_error(int errnum);

// close_stdout, then exit with the resulting status.
[[noreturn]] void exit_program(int status);
