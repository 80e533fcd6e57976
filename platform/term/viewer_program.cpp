// intro_viewer and notes_viewer for the terminal: the viewer with one
// document image built in (embedded_image.cpp, generated per program).
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/term/terminal.h"

extern "C" const uint8_t embedded_image[];
extern "C" const uint8_t embedded_image_end[];

int main(int argc, char** argv)
{
    // Any other argument is ignored, as the viewer takes none.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf(
                "Usage: %s\n"
                "Shows the %s in the terminal (at least 80x%d).\n"
                "Keys: Up/Down/PgUp/PgDn/Home/End scroll (Shift+Up/Down by a page),\n"
                "S search, C continue search, H help, P print (to lp), Esc or Q quit.\n",
                PROGRAM_NAME, DOCUMENT_DESCRIPTION, MIN_TERMINAL_ROWS);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", PROGRAM_NAME, PROGRAM_VERSION);
            return 0;
        }
    }
    run_terminal_viewer(std::vector<uint8_t>(embedded_image, embedded_image_end));
}
