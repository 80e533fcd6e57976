// Start-up, the key loop and its commands, and shutdown.
#pragma once

#include "platform/platform.h"
#include "viewer/key_dispatch.h"

// Exit status of the two start-up failures; a quit ends with 0.
const uint8_t EXIT_NO_MEMORY = 1;
const uint8_t EXIT_DAMAGED_DOCUMENT = 2;

const uint16_t SAVE_BUFFER_PARAGRAPHS = 251;  // 4000 bytes of cells, rounded up

extern const KeyBinding key_table[];

[[noreturn]] void viewer_main();

[[noreturn]] void quit_viewer();
[[noreturn]] void shutdown(uint8_t exit_status);
void discard_keys();
void install_error_handler();
void restore_error_handler();
void install_break_handler();
void restore_break_handler();
bool alloc_save_buffer();
void free_save_buffer();

void cmd_line_up();
void cmd_line_down();
void cmd_page_up();
void cmd_page_down();
void cmd_home();
void cmd_end();
// After the page's height has changed (hosted platforms only): the same top
// line where the page below it is still full, else the last page; the page
// drawn again.
void fit_page_to_height();

void show_help();
void print_document();
