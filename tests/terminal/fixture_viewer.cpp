// Shows any image file in the terminal exactly as intro_viewer shows its
// built-in one, without the authoring tool's checks, so that the terminal
// tests can run small fixtures and damaged images.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/term/terminal.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: term_fixture_viewer IMAGE\n");
        return 64;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "term_fixture_viewer: cannot read %s\n", argv[1]);
        return 64;
    }
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    run_terminal_viewer(image);
}
