#include "document/document.h"
#include "screen/screen.h"
#include "viewer/viewer.h"
#include "document/viewer_state.h"

// The body goes out without its code pairs, each LF followed by CR. A
// printer fault is answered by the critical-error handler, so a byte that
// fails is lost and printing goes on.
void print_document()
{
    TextPos p = viewer.text_start;
    for (;;) {
        uint8_t b = doc_byte(p);
        if (b == 0x00) break;
        if (b == CODE_ATTR || b == CODE_COLOR) {
            p = (TextPos)(p + 2);
            continue;
        }
        printer_char(b);
        if (b == 0x0A) printer_char(0x0D);
        ++p;
    }
    draw_title_bar();
    while (key_check()) key_read();  // keys typed while printing run nothing
}
