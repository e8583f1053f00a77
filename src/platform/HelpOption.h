#pragma once

// The one option every program of the project answers on its own: "--help" (or "-h") prints how the
// program is started and ends it with status 0. Header only, for the build's own tools too.

#include <cstdio>
#include <cstring>

// True when the arguments are only a request for help; the usage has then been written to standard
// output.
inline bool AnswerHelp(int argc, char** argv, const char* usage) {
    if (argc != 2 || (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0))
        return false;
    std::fputs(usage, stdout);
    std::fflush(stdout);
    return true;
}
