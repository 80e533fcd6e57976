#include "viewer/viewer.h"

#include "document/document.h"
#include "screen/screen.h"
#include "search/search.h"
#include "document/viewer_state.h"

ViewerState viewer;
static FarPtr saved_error_vector;

// Rows are tried in order; the first match runs. "?" sits after the h row
// because the third help line tells the reader to press it.
const KeyBinding key_table[] = {
    {0x001B, quit_viewer},     // Esc
    {0x0051, quit_viewer},     // Q
    {0x0071, quit_viewer},     // q
    {0x4700, cmd_home},        // Home
    {0x4F00, cmd_end},         // End
    {0x4800, cmd_line_up},     // Up
    {0x5000, cmd_line_down},   // Down
    {0x4900, cmd_page_up},     // PgUp
    {0x5100, cmd_page_down},   // PgDn
    {0x0053, start_search},    // S
    {0x0073, start_search},    // s
    {0x0043, continue_search}, // C
    {0x0063, continue_search}, // c
    {0x0048, show_help},       // H
    {0x0068, show_help},       // h
    {0x003F, show_help},       // ?
    {0x0050, print_document},  // P
    {0x0070, print_document},  // p
    {0x0000, 0},
};

void dispatch_key(KeyCode key)
{
    for (const KeyBinding* row = key_table; row->key_code != 0; ++row) {
        uint8_t scan = (uint8_t)(row->key_code >> 8);
        if ((scan == 0 || scan == key >> 8) && (uint8_t)row->key_code == (uint8_t)key) {
            row->command();
            return;
        }
    }
}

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
    if (!alloc_save_buffer()) {
        console_write("Not enough memory\r\n$");
        shutdown(EXIT_NO_MEMORY);
    }
    save_screen();
    draw_title_bar();
    viewer.text_start = body_start();
    viewer.top_line = viewer.text_start;
    redraw_page();
    for (;;) dispatch_key(key_read());
}

void quit_viewer()
{
    restore_screen();
    shutdown(0);
}

void shutdown(uint8_t exit_status)
{
    if (save_buffer) free_save_buffer();
    restore_error_handler();
    program_exit(exit_status);
}

void install_error_handler()
{
    saved_error_vector = error_vector_read();
    error_vector_set(error_handler_address());
}

void restore_error_handler() { error_vector_set(saved_error_vector); }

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
