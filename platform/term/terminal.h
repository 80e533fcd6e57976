// The viewer in a Linux terminal: the core with the curses platform.
#pragma once

#include <cstdint>
#include <vector>

// Exit statuses of the terminal programs, next to the core's own
// (0 after a quit, 1 "Not enough memory", 2 damaged document).
const int EXIT_NOT_A_TERMINAL = 3;      // stdin or stdout is no terminal, or TERM is unusable
const int EXIT_TERMINAL_TOO_SMALL = 4;  // fewer than 80 columns or MIN_TERMINAL_ROWS rows at start

// The window's bottom row is the status row and every row above it shows
// the page; the smallest window leaves a page of 4 lines.
const int MIN_TERMINAL_ROWS = 5;

// Shows the document image in this terminal until the reader quits, and
// ends the process with the viewer's exit status. The image is not checked
// here beyond the viewer's own checksum test.
[[noreturn]] void run_terminal_viewer(const std::vector<uint8_t>& image);
