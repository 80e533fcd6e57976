// Implements the platform seam over plain memory: 2000 cells per video
// segment, cursor, scripted keys, printer log, sound counters, an allocation
// that can fail, and the critical-error and Ctrl+Break vectors. The viewer
// never returns, so the end of the script and the program exit unwind back
// to run() as exceptions.
#include "platform/vpc/virtual_pc.h"

#include <cstring>
#include <deque>
#include <stdexcept>

#include "platform/platform.h"

uint8_t* video_cells;
const uint8_t* document_bytes;
uint32_t document_size;
void viewer_main();

namespace {

constexpr uint16_t SAVE_SEGMENT = 0x3000;
constexpr FarPtr HANDLER_ADDRESS = {0x0042, 0x1000};
constexpr FarPtr BREAK_HANDLER_ADDRESS = {0x0044, 0x1000};

struct ScriptEnded {};
struct ProgramExited {
    int status;
};

struct VirtualPc {
    vpc::Outcome out;
    vpc::RunOptions options;
    std::vector<uint8_t> image;
    std::deque<vpc::Key> keys;
    uint8_t shift = 0;
    uint16_t block = 0;          // the allocated block's segment, 0: none
    vpc::Cells block_bytes{};
    FarPtr vector{vpc::USER_VECTOR_OFFSET, vpc::USER_VECTOR_SEGMENT};
    FarPtr break_vector{vpc::USER_BREAK_VECTOR_OFFSET, vpc::USER_BREAK_VECTOR_SEGMENT};
} pc;

uint8_t* segment_cells(uint16_t segment)
{
    if (segment == 0xB800) return pc.out.colour.data();
    if (segment == 0xB000) return pc.out.mono.data();
    throw std::logic_error("video segment is neither 0xB800 nor 0xB000");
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
    pc = VirtualPc{};
    pc.options = options;
    pc.image = image;
    pc.keys.assign(keys.begin(), keys.end());
    pc.shift = options.initial_shift;
    pc.out.monochrome = options.monochrome();
    (options.monochrome() ? pc.out.mono : pc.out.colour) = user_screen();
    pc.out.cursor_position = USER_CURSOR_POSITION;
    pc.out.cursor_shape = USER_CURSOR_SHAPE;
    document_bytes = pc.image.data();
    document_size = static_cast<uint32_t>(pc.image.size());
    video_cells = nullptr;  // nothing may draw before the video is chosen
    try {
        viewer_main();
    } catch (const ScriptEnded&) {
    } catch (const ProgramExited& e) {
        pc.out.exit_status = e.status;
    }
    pc.out.vector_offset = pc.vector.offset;
    pc.out.vector_segment = pc.vector.segment;
    pc.out.break_vector_offset = pc.break_vector.offset;
    pc.out.break_vector_segment = pc.break_vector.segment;
    return pc.out;
}

void load(const std::vector<uint8_t>& image)
{
    pc = VirtualPc{};
    pc.image = image;
    document_bytes = pc.image.data();
    document_size = static_cast<uint32_t>(pc.image.size());
}

}  // namespace vpc

// ---- the platform seam ------------------------------------------------------

void console_write(const char* text)
{
    const char* end = std::strchr(text, '$');
    if (!end) throw std::logic_error("console text without '$'");
    pc.out.console.append(text, end);
}

void console_char(uint8_t ch)
{
    if (ch == CHAR_BELL) ++pc.out.bells;
    else pc.out.console += static_cast<char>(ch);
}

void printer_char(uint8_t ch) { pc.out.printer += static_cast<char>(ch); }

PrinterStatus printer_status()
{
    ++pc.out.printer_status_reads;
    return pc.options.printer_status;
}

uint16_t memory_alloc(uint16_t paragraphs)
{
    pc.out.alloc_requests.push_back(paragraphs);
    if (pc.options.alloc_fails || paragraphs * 16 < 4000 || pc.block) return 0;
    if (pc.options.free_paragraphs && paragraphs > *pc.options.free_paragraphs) return 0;
    pc.block = SAVE_SEGMENT;
    return pc.block;
}

void memory_free(uint16_t segment)
{
    if (segment != pc.block) throw std::logic_error("released a block not held");
    pc.block = 0;
}

FarPtr error_vector_read() { return pc.vector; }
void error_vector_set(FarPtr handler) { pc.vector = handler; }
FarPtr error_handler_address() { return HANDLER_ADDRESS; }
FarPtr break_vector_read() { return pc.break_vector; }
void break_vector_set(FarPtr handler) { pc.break_vector = handler; }
FarPtr break_handler_address() { return BREAK_HANDLER_ADDRESS; }

void program_exit(uint8_t code) { throw ProgramExited{code}; }

CursorState cursor_read() { return {pc.out.cursor_position, pc.out.cursor_shape}; }
void cursor_set_position(uint16_t position) { pc.out.cursor_position = position; }
void cursor_set_shape(uint16_t shape)
{
    pc.out.cursor_shape = shape;
    ++pc.out.cursor_shape_sets;
}

uint16_t equipment_read() { return pc.options.display; }

KeyCode key_read()
{
    if (pc.keys.empty()) throw ScriptEnded{};
    if (pc.options.on_key_read) pc.options.on_key_read(pc.out.screen());
    vpc::Key key = pc.keys.front();
    pc.keys.pop_front();
    ++pc.out.keys_read;
    pc.shift = key.shift;
    return key.code;
}

bool key_check() { return !pc.keys.empty(); }

// With the script used up the wait would never end.
void key_wait()
{
    if (pc.keys.empty()) throw ScriptEnded{};
}

ShiftState shift_state_read() { return pc.shift; }

void wait_retrace() { ++pc.out.retraces; }

void beep()
{
    ++pc.out.beeps;
    pc.out.retraces += 10;  // the tone lasts ten frames
}

void video_select(uint16_t segment) { video_cells = segment_cells(segment); }

void video_save(uint16_t block_segment) { std::memcpy(block_cells(block_segment), video_cells, 4000); }

void video_restore(uint16_t block_segment) { std::memcpy(video_cells, block_cells(block_segment), 4000); }

uint32_t document_length() { return static_cast<uint32_t>(pc.image.size()); }

void document_read_outside(uint32_t pos)
{
    throw std::logic_error("the core read the document at " + std::to_string(pos) + ", outside its " +
                           std::to_string(pc.image.size()) + " bytes");
}
