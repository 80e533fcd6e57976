// Sizes of the DOS program and the instructions it executes on the PC
// simulator: start-up to the first page, one page redraw, and the search's
// cost per body byte.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/key_codes.h"
#include "tests/simulator.h"
#include "tools/exe.h"
#include "tools/image.h"

namespace {

using machine::Key;

const Key PAGE_DOWN{KEY_CODE_PAGE_DOWN};
const Key SEARCH{0x1F73};  // s with its scan code
const Key ENTER{KEY_CODE_ENTER};
const Key ESC{KEY_CODE_ESC};
const std::vector<Key> TYPE_PATTERN = {Key{0x1071}, Key{0x2C7A}, Key{0x2D78}};  // "qzx", found nowhere

std::vector<uint8_t> read_bytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "dos_bench: cannot open %s\n", path);
        std::exit(1);
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint64_t instructions(const std::vector<uint8_t>& exe, const std::vector<Key>& keys)
{
    machine::Simulator pc;
    return pc.run_exe(exe, keys).instructions;
}

// A body of `bytes` bytes of ordinary text lines, 79 characters and an LF.
std::string text_body(size_t bytes)
{
    const std::string words = "The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs. ";
    std::string body;
    while (body.size() < bytes) body += body.size() % 80 == 79 ? '\n' : words[body.size() % 80 % words.size()];
    return body;
}

// Instructions of a search over the whole body that finds nothing, beyond
// the same keys closed with Esc instead of Enter.
uint64_t search_instructions(const std::vector<uint8_t>& exe)
{
    std::vector<Key> keys = {SEARCH};
    keys.insert(keys.end(), TYPE_PATTERN.begin(), TYPE_PATTERN.end());
    std::vector<Key> cancelled = keys;
    keys.push_back(ENTER);
    cancelled.push_back(ESC);
    return instructions(exe, keys) - instructions(exe, cancelled);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: dos_bench VIEWER.BIN INTRO.EXE NOTES.EXE\n");
        return 2;
    }
    std::vector<uint8_t> viewer = read_bytes(argv[1]);
    std::vector<uint8_t> intro = read_bytes(argv[2]);
    std::vector<uint8_t> notes = read_bytes(argv[3]);

    // The largest body that is a whole number of 4 KiB and fits the one
    // 64 KiB segment with the viewer and the stack.
    size_t room = selfdoc::EXE_SEGMENT_BYTES - selfdoc::EXE_STACK_BYTES - (viewer.size() + 15) / 16 * 16 - 12;
    size_t large = room / 4096 * 4096, small = 4096;
    std::vector<uint8_t> viewer_bin = selfdoc::dos_viewer_binary();
    auto program = [&](size_t body) {
        return selfdoc::build_exe(viewer_bin, selfdoc::build_image(0x1F, 0x70, 0x70, "Benchmark", text_body(body)));
    };
    uint64_t search_large = search_instructions(program(large));
    uint64_t search_small = search_instructions(program(small));

    uint64_t intro_first = instructions(intro, {});
    std::printf("%-58s %12s\n", "DOS program", "value");
    std::printf("%-58s %12zu\n", "viewer.bin bytes (code, constants, variables)", viewer.size());
    std::printf("%-58s %12zu\n", "INTRO.EXE bytes", intro.size());
    std::printf("%-58s %12zu\n", "NOTES.EXE bytes", notes.size());
    std::printf("%-58s %12llu\n", "instructions to the first page, INTRO.EXE", (unsigned long long)intro_first);
    std::printf("%-58s %12llu\n", "instructions to the first page, NOTES.EXE",
                (unsigned long long)instructions(notes, {}));
    std::printf("%-58s %12llu\n", "instructions of one PgDn with its page redraw, INTRO.EXE",
                (unsigned long long)(instructions(intro, {PAGE_DOWN}) - intro_first));
    char label[96];
    std::snprintf(label, sizeof label, "instructions of a failed search, %zu-byte body", large);
    std::printf("%-58s %12llu\n", label, (unsigned long long)search_large);
    std::snprintf(label, sizeof label, "  per body byte (%zu KiB body%s)", large / 1024,
                  large < 60 * 1024 ? "; 60 KiB does not fit" : "");
    std::printf("%-58s %12.2f\n", label, double(search_large) / double(large));
    std::snprintf(label, sizeof label, "  per body byte, marginal (%zu KiB body over %zu KiB)", large / 1024,
                  small / 1024);
    std::printf("%-58s %12.2f\n", label, double(search_large - search_small) / double(large - small));
    machine::Simulator pc;
    std::vector<Key> failed_search = {SEARCH};
    failed_search.insert(failed_search.end(), TYPE_PATTERN.begin(), TYPE_PATTERN.end());
    failed_search.push_back(ENTER);
    pc.run_exe(intro, failed_search);
    std::printf("%-58s %12d\n", "stack bytes used by a failed search (of 256), INTRO.EXE", pc.report().stack_bytes_used);
    return 0;
}
