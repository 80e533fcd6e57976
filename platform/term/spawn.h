// Starting the system programs the terminal port relies on (lp, tic).
#pragma once

#include <sys/types.h>

// Starts `program` (looked up on PATH) with `argv`; its standard input is
// `input` (or /dev/null when input is -1), its standard output and error
// go to /dev/null so it cannot write over the viewer's screen, and it gets
// the default SIGPIPE action the viewer itself ignores. Returns its pid, or
// -1 when it could not be started.
pid_t spawn_quietly(const char* program, char* const argv[], int input);
