// Sizes of the DOS program and the instructions it executes on the PC
// simulator: start-up to the first page, one page redraw, and the search's
// cost per body byte.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/grouped.h"
#include "platform/dos/viewer_binary.h"
#include "platform/key_codes.h"
#include "tests/simulator.h"
#include "tests/selfdoc_cli.h"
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

// The figures the program is held to; each is printed beside its value, and
// the bench fails when one is over. The size is the viewer's own when it was
// set (see docs/figures.md): lower it when the viewer shrinks.
const double VIEWER_BYTES_TARGET = 3720;
const double FIRST_PAGE_TARGET = 21300;
const double PAGE_DOWN_TARGET = 16500;
const double SEARCH_PER_BYTE_TARGET = 9.7;

// The figures table, printed as the markdown that README.md holds between
// its figure markers (a test compares the two): each figure beside the limit
// it is held to, if any, marked when not met.
struct Table {
    std::vector<std::array<std::string, 3>> rows;
    std::vector<std::string> over;  // the measures over their limits
    void add(const std::string& measure, const std::string& value, const std::string& limit = "")
    {
        rows.push_back({measure, value, limit});
    }
    // A row held to `target`, shown as `limit`.
    void add(const std::string& measure, const std::string& value, const std::string& limit, double figure,
             double target)
    {
        if (figure > target) over.push_back(measure);
        add(measure, value, limit + (figure > target ? " (not met)" : ""));
    }
    void print() const
    {
        std::printf("| Measure | Value | Limit |\n|---|---|---|\n");
        for (const auto& row : rows) {
            std::printf("| %s | %s |", row[0].c_str(), row[1].c_str());
            std::printf(row[2].empty() ? " |\n" : " %s |\n", row[2].c_str());
        }
    }
};

std::string fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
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

    // The largest body that is a whole number of 4 KiB and fits the image's
    // own 64 KiB segment beside the header and the title.
    size_t room = selfdoc::EXE_SEGMENT_BYTES - 12;
    size_t large = room / 4096 * 4096, small = 4096;
    std::vector<uint8_t> viewer_bin = selfdoc::dos_viewer_binary();
    auto program = [&](size_t body) {
        return program_for(viewer_bin, selfdoc::build_image(0x1F, 0x70, 0x70, "Benchmark", text_body(body)));
    };
    uint64_t search_large = search_instructions(program(large));
    uint64_t search_small = search_instructions(program(small));
    uint64_t intro_first = instructions(intro, {});
    uint64_t notes_first = instructions(notes, {});
    uint64_t page_down = instructions(intro, {PAGE_DOWN}) - intro_first;
    double search_per_byte = double(search_large) / double(large);
    double search_marginal = double(search_large - search_small) / double(large - small);

    machine::Simulator pc;
    std::vector<Key> failed_search = {SEARCH};
    failed_search.insert(failed_search.end(), TYPE_PATTERN.begin(), TYPE_PATTERN.end());
    failed_search.push_back(ENTER);
    pc.run_exe(intro, failed_search);

    Table table;
    table.add("viewer without its image (code, constants, variables)", grouped(viewer.size()) + " bytes",
              grouped(uint64_t(VIEWER_BYTES_TARGET)) + " bytes", double(viewer.size()), VIEWER_BYTES_TARGET);
    table.add("`INTRO.EXE` / `NOTES.EXE`", grouped(intro.size()) + " / " + grouped(notes.size()) + " bytes");
    table.add("instructions from start to the first page, `INTRO.EXE` / `NOTES.EXE`",
              grouped(intro_first) + " / " + grouped(notes_first),
              grouped(uint64_t(FIRST_PAGE_TARGET)) + " (`INTRO.EXE`)", double(intro_first), FIRST_PAGE_TARGET);
    table.add("instructions of one PgDn with its full page redraw, `INTRO.EXE`", grouped(page_down),
              grouped(uint64_t(PAGE_DOWN_TARGET)), double(page_down), PAGE_DOWN_TARGET);
    const std::string body = std::to_string(large / 1024) + " KiB body";
    table.add("instructions per body byte of a search that finds nothing (" + body + ")", fixed(search_per_byte, 2),
              fixed(SEARCH_PER_BYTE_TARGET, 1), search_per_byte, SEARCH_PER_BYTE_TARGET);
    table.add("the same, marginal (" + body + " over " + std::to_string(small / 1024) + " KiB)",
              fixed(search_marginal, 2));
    table.add("stack used by the deepest command measured (a failed search)",
              std::to_string(pc.report().stack_bytes_used) + " of " + std::to_string(selfdoc::EXE_STACK_BYTES) +
                  " bytes");
    table.print();
    for (const std::string& measure : table.over) std::fprintf(stderr, "dos_bench: over its limit: %s\n", measure.c_str());
    return table.over.empty() ? 0 : 1;
}
