/*
 * Builds the version text from a banner such as "This is NAME, Version N": the name is the word
 * before the first comma, and the version is the text after the last blank. All of it goes through
 * standard_output, and exit_program(0) then ends the program.
 */
#include "printversion.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io.h"
#include "licence.h"
#include "trovel.h"

void printversionandexit(
    const char* banner, const char* holder, const char* author, const char* extra)
{
    // For "This is tool, Version 3" the comma follows "tool" and the last blank comes just before
    // "3".
    const char* prog_name_end = std::strchr(banner, ',');
    const char* prog_version = std::strrchr(banner, ' ');
    assert(prog_name_end && prog_version);

    const auto name_length = static_cast<std::size_t>(prog_name_end - banner);
    auto* prog_name = static_cast<char*>(xmalloc(name_length + 1));
    std::memcpy(prog_name, banner, name_length);
    prog_name[name_length] = '\0';

    // The copy ends at the comma, so its last blank sits just before the name.
    const char* prog_name_start = std::strrchr(prog_name, ' ');
    assert(prog_name_start);
    ++prog_name_start;

    standard_output.print("%s %s%s\n", prog_name_start, prog_version + 1, version_suffix);
    standard_output.print("%s\n", trovel_version_string);
    if (holder != nullptr) {
        standard_output.print("Copyright 2021 %s.\n", holder);
        if (author == nullptr)
            author = holder;
    }
    standard_output.print(LICENCE_NOTICE, prog_name_start, prog_name_start);
    standard_output.print("Primary author of %s: %s.\n", prog_name_start, author);
    if (extra != nullptr)
        standard_output.put(extra, std::strlen(extra));

    std::free(prog_name);
    exit_program(0);
}
