// The curses side of the terminal platform. It is kept apart from the
// platform seam, whose beep() would clash with the one curses declares.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/hosted_screen.h"
#include "platform/term/keys.h"

// What the core sees as its screen: the cells (character, attribute) and
// the cursor, in the BIOS's terms. Owned by the seam.
struct PcScreen {
    uint8_t cells[VIDEO_BYTES];
    uint16_t cursor_position;  // row << 8 | column
    uint16_t cursor_shape;     // start line << 8 | end line
};
extern PcScreen pc_screen;

// Catches SIGINT, SIGTERM, SIGHUP (restore the terminal, then end as the
// signal says), SIGTSTP (restore it while stopped), SIGWINCH and SIGCHLD;
// ignores SIGPIPE.
void terminal_catch_signals();

// The PC attribute most of the screen will be in (the document's text
// attribute); call before terminal_start. Where the terminal erases in the
// current background colour, curses erases in its colours.
void terminal_set_page_attribute(uint8_t attribute);

// Starts curses on the alternate screen, once, and sets the page's height
// from the window's. Before that it checks that stdin and stdout are a
// terminal of at least SCREEN_COLS x MIN_TERMINAL_ROWS whose type is known;
// otherwise one line goes to stderr and the process ends.
void terminal_start();

// Called when a resized window has changed the page's height, before the
// screen is drawn again: the page is fitted to it. The seam's side
// (services.cpp) defines it.
void page_height_changed();

// Draws pc_screen; ncurses sends only the cells that changed.
void terminal_present();

void terminal_bell();

// Blocks, without using the CPU, until the keyboard has input or a child
// process has ended. Resizes are handled meanwhile, and a quit signal ends
// the program here.
void terminal_wait_for_input();

// Appends every key that is waiting, without blocking. Returns false when
// no input at all could be read.
bool terminal_take_keys(std::deque<PcKey>& keys);

// Leaves curses: the user's screen and cursor come back.
void terminal_end();
