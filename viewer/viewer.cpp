#include "viewer/viewer.h"

#include "document/document.h"
#include "screen/screen.h"
#include "search/search.h"
#include "document/viewer_state.h"

ViewerState viewer;
static FarPtr saved_error_vector;
static FarPtr saved_break_vector;

// Rows are tried in order; the first match runs; a letter row serves both
// cases. "?" sits after the H row because the third help line tells the
// reader to press it.
constexpr KeyBinding key_table[] = {
    {CHAR_ESC, quit_viewer},
    {'Q', quit_viewer},
    {KEY_CODE_HOME, cmd_home},
    {KEY_CODE_END, cmd_end},
    {KEY_CODE_UP, cmd_line_up},
    {KEY_CODE_DOWN, cmd_line_down},
    {KEY_CODE_PAGE_UP, cmd_page_up},
    {KEY_CODE_PAGE_DOWN, cmd_page_down},
    {'S', start_search},
    {'C', continue_search},
    {'H', show_help},
    {'?', show_help},
    {'P', print_document},
    {0, 0},
};
static_assert(rows_hold_one_byte(key_table), "a key_table row with both a scan code and a character");
static_assert(rows_hold_no_small_letter(key_table), "a key_table row with a small letter");

void viewer_main()
{
    // The state a fresh program starts with; set here as well so that a
    // hosted test can run the viewer more than once in one process.
    viewer.drawn_top = 0;
    viewer.match_pos = 0;
    viewer.pattern_len = 0;
    search_field.text[0] = 0;
    save_buffer = 0;

    if (!verify_document()) {
        console_write("Document image damaged: checksum test failed\r\n$");
        program_exit(EXIT_DAMAGED_DOCUMENT);
    }
    detect_video();
    install_error_handler();
    install_break_handler();
    if (!alloc_save_buffer()) {
        console_write("Not enough memory\r\n$");
        shutdown(EXIT_NO_MEMORY);
    }
    save_screen();
    draw_title_bar();
    viewer.text_start = body_start();
    viewer.top_line = viewer.text_start;
    redraw_page();
    for (;;) dispatch_key(key_table, key_read());
}

// Keys typed ahead would reach the shell, a Ctrl+C among them as a break,
// and a break DOS holds would be acted on at the shell's first character
// call: "^C" at the prompt and the first character of the next batch line
// lost. Both are cleared while the viewer's own break handler is in place,
// and before the user's screen comes back, so that whatever DOS writes for a
// break lands on the page and the restore covers it.
void quit_viewer()
{
    discard_keys();
    break_check();
    restore_screen();
    shutdown(0);
}

void shutdown(uint8_t exit_status)
{
    if (save_buffer) free_save_buffer();
    restore_break_handler();
    restore_error_handler();
    program_exit(exit_status);
}

void discard_keys()
{
    while (key_check()) key_read();
}

void install_error_handler()
{
    saved_error_vector = error_vector_read();
    error_vector_set(error_handler_address());
}

void restore_error_handler() { error_vector_set(saved_error_vector); }

// DOS looks for Ctrl+C and Ctrl+Break in its character calls (the bell, the
// printer) and by default ends the program there, with its page on the
// screen and the cursor hidden; the viewer's handler lets the call go on.
void install_break_handler()
{
    saved_break_vector = break_vector_read();
    break_vector_set(break_handler_address());
}

void restore_break_handler() { break_vector_set(saved_break_vector); }

bool alloc_save_buffer()
{
    save_buffer = memory_alloc(SAVE_BUFFER_PARAGRAPHS);
    return save_buffer != 0;
}

void free_save_buffer()
{
    memory_free(save_buffer);
    save_buffer = 0;
}
