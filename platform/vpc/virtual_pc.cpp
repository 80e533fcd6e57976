// Implements the platform seam over plain memory: the cells of each video
// segment, cursor, scripted keys, printer log, sound counters, an allocation
// that can fail, and the critical-error and Ctrl+Break vectors. The viewer
// never returns, so the end of the script and the program exit unwind back
// to run() as exceptions. The segments hold the cells as the core lays them
// out (hosted_screen.h); the Outcome shows them as the PC's screen, the
// status row below the page, and the cursor likewise.
#include "platform/vpc/virtual_pc.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <deque>
#include <stdexcept>

#include "platform/hosted.h"
#include "viewer/viewer.h"

namespace {

constexpr uint16_t SAVE_SEGMENT = 0x3000;
constexpr FarPtr HANDLER_ADDRESS = {0x0042, 0x1000};
constexpr FarPtr BREAK_HANDLER_ADDRESS = {0x0044, 0x1000};

using Video = std::array<uint8_t, VIDEO_BYTES>;

struct ScriptEnded {};
struct ProgramExited {
    int status;
};

struct VirtualPc final : Platform {
    vpc::Outcome out;
    vpc::RunOptions options;
    std::vector<uint8_t> image;
    std::deque<vpc::Key> keys;
    uint8_t shift = 0;
    uint16_t block = 0;          // the allocated block's segment, 0: none
    Video colour{}, mono{};      // the cells at 0xB800 and 0xB000
    Video block_bytes{};
    FarPtr vector{vpc::USER_VECTOR_OFFSET, vpc::USER_VECTOR_SEGMENT};
    FarPtr break_vector{vpc::USER_BREAK_VECTOR_OFFSET, vpc::USER_BREAK_VECTOR_SEGMENT};

    void console_write(const char* text) override;
    void console_char(uint8_t ch) override;
    void printer_char(uint8_t ch) override;
    uint16_t memory_alloc(uint16_t paragraphs) override;
    void memory_free(uint16_t segment) override;
    FarPtr error_vector_read() override { return vector; }
    void error_vector_set(FarPtr handler) override { vector = handler; }
    FarPtr error_handler_address() override { return HANDLER_ADDRESS; }
    FarPtr break_vector_read() override { return break_vector; }
    void break_vector_set(FarPtr handler) override { break_vector = handler; }
    FarPtr break_handler_address() override { return BREAK_HANDLER_ADDRESS; }
    void break_check() override {}  // no break is ever pressed here
    void program_exit(uint8_t code) override { throw ProgramExited{code}; }

    CursorState cursor_read() override;
    void cursor_set_position(uint16_t position) override;
    void cursor_set_shape(uint16_t shape) override;
    uint16_t equipment_read() override { return options.display; }
    KeyCode key_read() override;
    bool key_check() override { return !keys.empty(); }
    void key_wait() override;
    ShiftState shift_state_read() override { return shift; }
    PrinterStatus printer_status() override;
    void wait_retrace() override { ++out.retraces; }
    void beep() override;

    void video_select(uint16_t segment) override;
    void video_save(uint16_t block_segment) override;
    void video_restore(uint16_t block_segment) override;
    uint32_t document_length() override { return static_cast<uint32_t>(image.size()); }
    void document_read_outside(uint32_t pos) override;
} pc;

uint8_t* segment_cells(uint16_t segment)
{
    if (segment == 0xB800) return pc.colour.data();
    if (segment == 0xB000) return pc.mono.data();
    throw std::logic_error("video segment is neither 0xB800 nor 0xB000");
}

constexpr size_t ROW_BYTES = 2 * SCREEN_COLS;

// The PC's screen of page_rows() + 1 rows from the cells, and back.
void show(const Video& video, vpc::Cells& screen)
{
    screen.fill(0);
    for (uint8_t r = 0; r <= page_rows(); ++r)
        std::memcpy(&screen[r * ROW_BYTES], &video[video_row(r) * ROW_BYTES], ROW_BYTES);
}

void load_screen(const vpc::Cells& screen, Video& video)
{
    for (uint8_t r = 0; r <= page_rows(); ++r)
        std::memcpy(&video[video_row(r) * ROW_BYTES], &screen[r * ROW_BYTES], ROW_BYTES);
}

void show_screens()
{
    show(pc.colour, pc.out.colour);
    show(pc.mono, pc.out.mono);
}

// A cursor position (row << 8 | column) on the PC's screen as the core
// sees it, and back.
uint16_t video_position(uint16_t position)
{
    return static_cast<uint16_t>(video_row(static_cast<uint8_t>(position >> 8)) << 8 | (position & 0xFF));
}

uint16_t screen_position(uint16_t position)
{
    return static_cast<uint16_t>(screen_row(static_cast<uint8_t>(position >> 8)) << 8 | (position & 0xFF));
}

uint8_t* block_cells(uint16_t segment)
{
    if (segment == 0 || segment != pc.block) throw std::logic_error("video copy to a block not held");
    return pc.block_bytes.data();
}

}  // namespace

namespace vpc {

Cells user_screen()
{
    Cells cells{};
    for (int i = 0; i < 2000; ++i) {
        cells[2 * i] = static_cast<uint8_t>('!' + i % 90);
        cells[2 * i + 1] = static_cast<uint8_t>(0x07 + (i / 80) % 8 * 0x10);
    }
    return cells;
}

std::string Outcome::row_text(int row) const
{
    std::string text;
    for (int col = 0; col < 80; ++col) text += static_cast<char>(ch(row, col));
    return text;
}

Outcome run(const std::vector<uint8_t>& image, const std::vector<Key>& keys, const RunOptions& options)
{
    if (options.page_rows < 1 || options.page_rows > PAGE_ROWS)
        throw std::logic_error("the virtual PC's page has 1 to 24 rows");
    pc = VirtualPc{};
    pc.options = options;
    pc.image = image;
    pc.keys.assign(keys.begin(), keys.end());
    pc.shift = options.initial_shift;
    pc.out.monochrome = options.monochrome();
    page_row_count = options.page_rows;
    load_screen(user_screen(), options.monochrome() ? pc.mono : pc.colour);
    pc.out.cursor_position = USER_CURSOR_POSITION;
    pc.out.cursor_shape = USER_CURSOR_SHAPE;
    platform = &pc;
    document_bytes = pc.image.data();
    document_size = static_cast<uint32_t>(pc.image.size());
    video_cells = nullptr;  // nothing may draw before the video is chosen
    std::fill(std::begin(video_cell_writes), std::end(video_cell_writes), 0);
    try {
        viewer_main();
    } catch (const ScriptEnded&) {
    } catch (const ProgramExited& e) {
        pc.out.exit_status = e.status;
    }
    show_screens();
    pc.out.vector_offset = pc.vector.offset;
    pc.out.vector_segment = pc.vector.segment;
    pc.out.break_vector_offset = pc.break_vector.offset;
    pc.out.break_vector_segment = pc.break_vector.segment;
    // video_write writes a cell's two bytes together; the writes are shown
    // where the cells are (show_screens).
    for (size_t i = 0; i < pc.out.video_writes.size(); ++i) {
        size_t cell = i / 2, row = cell / SCREEN_COLS;
        pc.out.video_writes[i] = static_cast<int>(
            video_cell_writes[video_row(static_cast<uint8_t>(row)) * SCREEN_COLS + cell % SCREEN_COLS]);
    }
    return pc.out;
}

void load(const std::vector<uint8_t>& image)
{
    pc = VirtualPc{};
    pc.image = image;
    page_row_count = PAGE_ROWS;
    platform = &pc;
    document_bytes = pc.image.data();
    document_size = static_cast<uint32_t>(pc.image.size());
}

}  // namespace vpc

// ---- the platform seam ------------------------------------------------------

namespace {

void VirtualPc::console_write(const char* text)
{
    const char* end = std::strchr(text, '$');
    if (!end) throw std::logic_error("console text without '$'");
    out.console.append(text, end);
}

void VirtualPc::console_char(uint8_t ch)
{
    if (ch == CHAR_BELL) ++out.bells;
    else out.console += static_cast<char>(ch);
}

void VirtualPc::printer_char(uint8_t ch) { out.printer += static_cast<char>(ch); }

PrinterStatus VirtualPc::printer_status()
{
    ++out.printer_status_reads;
    return options.printer_status;
}

uint16_t VirtualPc::memory_alloc(uint16_t paragraphs)
{
    out.alloc_requests.push_back(paragraphs);
    if (options.alloc_fails || paragraphs * 16 < 4000 || block) return 0;
    if (options.free_paragraphs && paragraphs > *options.free_paragraphs) return 0;
    block = SAVE_SEGMENT;
    return block;
}

void VirtualPc::memory_free(uint16_t segment)
{
    if (segment != block) throw std::logic_error("released a block not held");
    block = 0;
}

CursorState VirtualPc::cursor_read() { return {video_position(out.cursor_position), out.cursor_shape}; }

void VirtualPc::cursor_set_position(uint16_t position) { out.cursor_position = screen_position(position); }

void VirtualPc::cursor_set_shape(uint16_t shape)
{
    out.cursor_shape = shape;
    ++out.cursor_shape_sets;
}

KeyCode VirtualPc::key_read()
{
    if (keys.empty()) throw ScriptEnded{};
    if (options.on_key_read) {
        show_screens();
        options.on_key_read(out.screen());
    }
    vpc::Key key = keys.front();
    keys.pop_front();
    ++out.keys_read;
    std::fill(std::begin(video_cell_writes), std::end(video_cell_writes), 0);
    shift = key.shift;
    return key.code;
}

// With the script used up the wait would never end.
void VirtualPc::key_wait()
{
    if (keys.empty()) throw ScriptEnded{};
}

void VirtualPc::beep()
{
    ++out.beeps;
    out.retraces += 10;  // the tone lasts ten frames
}

void VirtualPc::video_select(uint16_t segment) { video_cells = segment_cells(segment); }

void VirtualPc::video_save(uint16_t block_segment) { std::memcpy(block_cells(block_segment), video_cells, VIDEO_BYTES); }

void VirtualPc::video_restore(uint16_t block_segment)
{
    std::memcpy(video_cells, block_cells(block_segment), VIDEO_BYTES);
    for (uint32_t& writes : video_cell_writes) ++writes;
}

void VirtualPc::document_read_outside(uint32_t pos)
{
    throw std::logic_error("the core read the document at " + std::to_string(pos) + ", outside its " +
                           std::to_string(image.size()) + " bytes");
}

}  // namespace
