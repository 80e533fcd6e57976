#include "document/document.h"
#include "screen/screen.h"
#include "viewer/viewer.h"
#include "document/viewer_state.h"

// A printer that takes bytes now. Anything else would have DOS wait out a
// time-out for every byte, or find no printer port at all (some emulators
// end the whole session then), so nothing is sent.
static bool printer_ready()
{
    const PrinterStatus faults = PRINTER_TIME_OUT | PRINTER_IO_ERROR | PRINTER_OUT_OF_PAPER;
    return (printer_status() & (faults | PRINTER_SELECTED)) == PRINTER_SELECTED;
}

// The body goes out without its code pairs, each LF followed by CR. A
// printer fault is answered by the critical-error handler, so a byte that
// fails is lost and printing goes on.
static void send_body()
{
    TextPos p = viewer.text_start;
    for (;;) {
        uint8_t b = doc_byte(p);
        if (b == 0x00) break;
        ++p;
        if (b <= CODE_COLOR) {  // a code: its parameter is skipped too
            ++p;
            continue;
        }
        printer_char(b);
        if (b == 0x0A) printer_char(0x0D);
    }
}

// With no printer ready the speaker sounds once, as for a failed search.
void print_document()
{
    if (printer_ready()) send_body();
    else beep();
    draw_title_bar();
    discard_keys();  // keys typed while printing run nothing
}
