#include "tests/simulator.h"

#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>

#include "document/image_format.h"
#include "platform/dos/viewer_binary.h"
#include "platform/key_codes.h"
#include "tests/selfdoc_cli.h"

namespace machine {

namespace {

// ---- The machine's memory ------------------------------------------------------

constexpr uint32_t MEMORY_BYTES = 0x110000;  // 1 MiB and the area above it
constexpr uint16_t DOS_SEGMENT = 0x0070;     // our DOS: the trap and its stack
constexpr uint16_t TRAP_OFFSET = 0x0000;     // INT E0h: a critical-error handler returned
constexpr uint16_t BREAK_TRAP_OFFSET = 0x0002;  // INT E0h: a Ctrl+Break handler returned
constexpr uint8_t TRAP_INT = 0xE0;
constexpr uint16_t DEVICE_HEADER_OFFSET = 0x0010;  // "PRN" for the handler's BP:SI
constexpr uint16_t DOS_STACK_TOP = 0x0400;
constexpr uint16_t PSP_SEGMENT = 0x0100;
constexpr uint16_t MEMORY_END_SEGMENT = 0xA000;  // conventional memory ends here
constexpr uint16_t COLOUR_SEGMENT = 0xB800;
constexpr uint16_t MONO_SEGMENT = 0xB000;
constexpr uint32_t SCREEN_BYTES = 4000;
// Segment registers DOS leaves undefined start here, away from all memory
// the program may use, so a missing set-up shows.
constexpr uint16_t UNSET_SEGMENT = 0xE000;
// Bits 4-5 give the display; the others (printer, serial port, coprocessor,
// floppy) are there so that a test of the wrong bits shows.
constexpr uint16_t EQUIPMENT_OTHER_BITS = 0x4203;
constexpr uint8_t PORT_61_OTHER_BITS = 0x30;
// Timer channel 0 as the BIOS leaves it: mode 3 with the full count, so it
// counts down by 2 a tick and wraps every 32,768 ticks. A tick comes every 8
// instructions, a processor of about 10 million instructions a second, fast
// enough that counting port reads is no measure of time.
constexpr uint64_t INSTRUCTIONS_PER_TICK = 8;
constexpr uint64_t TICKS_PER_FRAME = 1193182 / 70;  // one frame at 70 Hz
// Port 0x3DA as the beam sweeps a frame of its own, shortened to four scan
// lines so that a wait costs the bench few instructions (and ends long
// before the timer's frame). Time moves on by one step at each read of the
// port; a scan line lasts two steps, bit 0 (display disabled) set in the
// second, the horizontal retrace. The last line of the frame is the vertical
// retrace: bit 3 set, and bit 0 throughout. A wait that watched bit 0 would
// end within a line, before any vertical retrace.
constexpr uint32_t STEPS_PER_LINE = 2;
constexpr uint32_t FRAME_LINES = 4;
constexpr uint32_t RETRACE_LINES = 1;
constexpr uint8_t STATUS_DISPLAY_DISABLED = 0x01;
constexpr uint8_t STATUS_VERTICAL_RETRACE = 0x08;
constexpr uint64_t INSTRUCTION_LIMIT = 400'000'000;

uint32_t linear(uint16_t segment, uint16_t offset) { return uint32_t{segment} * 16 + offset; }

struct Block {
    uint16_t segment;
    uint16_t paragraphs;
};

// The state of one run; the hooks reach it through their user pointer.
struct Run {
    uc_engine* uc = nullptr;
    const std::vector<Key>* keys = nullptr;
    RunOptions options;
    Cpu cpu = Cpu::i386;
    bool status_port_floats = false;
    Outcome outcome;
    SimulatorReport report;

    size_t next_key = 0;
    uint8_t shift = 0;
    std::vector<Block> blocks;  // the program's block first, then its allocations
    uint16_t memory_end = MEMORY_END_SEGMENT;  // allocations end below this segment
    size_t printer_calls = 0;
    bool break_pending = false;  // Ctrl+Break pressed; DOS's next character call sees it
    bool peeked_none = false;    // the last interrupt found no key waiting (INT 16h/01h)

    uint32_t status_reads = 0;  // the beam's time: reads of port 0x3DA so far
    uint8_t port_61 = PORT_61_OTHER_BITS;
    uint8_t timer_control = 0;
    int timer_bytes = 0;
    uint16_t timer_divisor = 0;
    long retraces_at_tone_start = 0;
    uint64_t ticks_at_tone_start = 0;
    uint16_t timer_0_latch = 0;
    int timer_0_latched_bytes = 0;  // bytes of the latched count still to read

    bool fix_pushf = false;  // the instruction before was PUSHF
    // The document image and its fill, which nothing writes, and the top of
    // the 256-byte stack below it.
    uint32_t image_start = 0;
    uint32_t image_end = 0;
    uint32_t stack_top = 0;

    // A critical-error handler running: the program's registers at its
    // INT 21h, and the registers the handler received.
    bool in_handler = false;
    std::map<int, uint32_t> caller_registers;
    std::map<int, uint32_t> handler_registers;
    // A Ctrl+Break handler running, called with the program's registers at
    // its INT 21h.
    bool in_break_handler = false;
    std::map<int, uint32_t> break_caller_registers;

    // ---- Registers and memory ----

    uint32_t reg(int id)
    {
        uint32_t value = 0;
        uc_reg_read(uc, id, &value);
        return value;
    }
    void set_reg(int id, uint32_t value) { uc_reg_write(uc, id, &value); }
    uint8_t ah() { return static_cast<uint8_t>(reg(UC_X86_REG_AX) >> 8); }
    uint8_t al() { return static_cast<uint8_t>(reg(UC_X86_REG_AX)); }
    void set_al(uint8_t value) { set_reg(UC_X86_REG_AX, (reg(UC_X86_REG_AX) & 0xFF00) | value); }
    void set_flag(uint32_t bit, bool on)
    {
        uint32_t flags = reg(UC_X86_REG_EFLAGS);
        set_reg(UC_X86_REG_EFLAGS, on ? flags | bit : flags & ~bit);
    }
    uint8_t byte_at(uint32_t address)
    {
        uint8_t value = 0;
        uc_mem_read(uc, address, &value, 1);
        return value;
    }
    uint16_t word_at(uint32_t address) { return static_cast<uint16_t>(byte_at(address) | byte_at(address + 1) << 8); }
    void put_word(uint32_t address, uint16_t value)
    {
        uint8_t bytes[2];
        write_le16(bytes, value);
        uc_mem_write(uc, address, bytes, 2);
    }
    Vector vector_at(uint8_t number) { return Vector{word_at(number * 4u + 2), word_at(number * 4u)}; }
    Vector vector_24() { return vector_at(0x24); }

    std::string where()
    {
        std::ostringstream text;
        text << std::hex << " at " << reg(UC_X86_REG_CS) << ":" << reg(UC_X86_REG_IP);
        return text.str();
    }

    // A model violation: reported, and the run stops.
    void fail(const std::string& what)
    {
        report.errors.push_back(what + where());
        uc_emu_stop(uc);
    }

    // ---- Memory blocks ----

    uint16_t block_end(const Block& block) { return static_cast<uint16_t>(block.segment + block.paragraphs); }

    void allocate(uint16_t paragraphs)
    {
        ++report.allocations;
        outcome.alloc_requests.push_back(paragraphs);
        set_flag(1, true);  // carry: failure unless a block is found
        if (options.alloc_fails) {
            set_reg(UC_X86_REG_AX, 8);
            set_reg(UC_X86_REG_BX, 0);
            return;
        }
        std::vector<Block> sorted = blocks;
        std::sort(sorted.begin(), sorted.end(), [](const Block& a, const Block& b) { return a.segment < b.segment; });
        uint32_t candidate = block_end(sorted.front());
        uint32_t largest = 0;
        for (size_t i = 1; i <= sorted.size(); ++i) {
            uint32_t next = i < sorted.size() ? sorted[i].segment : memory_end;
            uint32_t gap = next - candidate;
            if (gap >= paragraphs) {
                blocks.push_back(Block{static_cast<uint16_t>(candidate), paragraphs});
                set_reg(UC_X86_REG_AX, candidate);
                set_flag(1, false);
                return;
            }
            largest = std::max(largest, gap);
            if (i < sorted.size()) candidate = block_end(sorted[i]);
        }
        set_reg(UC_X86_REG_AX, 8);
        set_reg(UC_X86_REG_BX, largest);
    }

    void release(uint16_t segment)
    {
        for (size_t i = 1; i < blocks.size(); ++i) {
            if (blocks[i].segment == segment) {
                blocks.erase(blocks.begin() + static_cast<long>(i));
                set_flag(1, false);
                return;
            }
        }
        fail("INT 21h/49h releases segment " + std::to_string(segment) + ", which no allocation returned");
    }

    uint32_t stack_pointer()
    {
        return linear(static_cast<uint16_t>(reg(UC_X86_REG_SS)), static_cast<uint16_t>(reg(UC_X86_REG_SP)));
    }

    // A push that passes the stack's bottom writes just below the stack
    // pointer (the store comes before SP moves); the variables lie there.
    bool overflows_stack(uint64_t address)
    {
        uint32_t bottom = stack_top - 256, sp = stack_pointer();
        return address < bottom && address + 32 >= sp && sp <= bottom + 32;
    }

    uint16_t screen_segment() { return options.monochrome() ? MONO_SEGMENT : COLOUR_SEGMENT; }

    // Why a write of the program's is refused; nullptr when it may write.
    const char* write_refusal(uint64_t address, int size)
    {
        uint64_t end = address + static_cast<uint64_t>(size);
        if (address < image_end && end > image_start) return "into the document image";
        if (overflows_stack(address)) return "below the stack's bottom (a stack overflow)";
        if (address >= stack_top - 256 && end <= stack_top)
            report.stack_bytes_used = std::max(report.stack_bytes_used, static_cast<int>(stack_top - address));
        for (const Block& block : blocks)
            if (address >= linear(block.segment, 0) && end <= linear(block_end(block), 0)) return nullptr;
        for (uint16_t segment : {COLOUR_SEGMENT, MONO_SEGMENT}) {
            if (address >= linear(segment, 0) && end <= linear(segment, 0) + SCREEN_BYTES) {
                report.wrote_video = true;
                if (segment == screen_segment())
                    for (uint64_t at = address; at < end; ++at) ++outcome.video_writes[at - linear(segment, 0)];
                return nullptr;
            }
        }
        return "outside the program's variables, stack, memory blocks and video buffers";
    }

    // ---- The critical-error call ----

    static constexpr int SAVED[] = {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX,
                                    UC_X86_REG_ESI, UC_X86_REG_EDI, UC_X86_REG_EBP, UC_X86_REG_ESP,
                                    UC_X86_REG_CS,  UC_X86_REG_EIP, UC_X86_REG_DS,  UC_X86_REG_ES,
                                    UC_X86_REG_SS,  UC_X86_REG_FS,  UC_X86_REG_GS,  UC_X86_REG_EFLAGS};

    std::map<int, uint32_t> registers()
    {
        std::map<int, uint32_t> values;
        for (int id : SAVED) values[id] = reg(id);
        return values;
    }

    void load_registers(const std::map<int, uint32_t>& values)
    {
        // CS before EIP: in real mode writing CS also sets its base.
        for (int id : SAVED)
            if (id != UC_X86_REG_EIP) set_reg(id, values.at(id));
        set_reg(UC_X86_REG_EIP, values.at(UC_X86_REG_EIP));
    }

    // DOS meets a failing printer: it calls the handler at vector 24h from
    // its own stack, as for a character device (AH bit 7 set, BP:SI the
    // device header, DI the error code "printer out of paper"), and the
    // handler's IRET comes back to our trap.
    void call_error_handler()
    {
        Vector handler = vector_24();
        if (handler == Vector{USER_VECTOR_SEGMENT, USER_VECTOR_OFFSET}) {
            fail("a printer fault while the user's critical-error handler is still installed");
            return;
        }
        caller_registers = registers();
        uint16_t sp = DOS_STACK_TOP - 6;
        put_word(linear(DOS_SEGMENT, sp + 4), static_cast<uint16_t>(reg(UC_X86_REG_EFLAGS)));
        put_word(linear(DOS_SEGMENT, sp + 2), DOS_SEGMENT);
        put_word(linear(DOS_SEGMENT, sp), TRAP_OFFSET);
        set_reg(UC_X86_REG_SS, DOS_SEGMENT);
        set_reg(UC_X86_REG_ESP, sp);
        set_reg(UC_X86_REG_DS, DOS_SEGMENT);
        set_reg(UC_X86_REG_ES, DOS_SEGMENT);
        set_reg(UC_X86_REG_EAX, 0xB800);  // character device; fail, retry and ignore allowed; AL unused
        set_reg(UC_X86_REG_EDI, 0x0009);
        set_reg(UC_X86_REG_EBP, DOS_SEGMENT);
        set_reg(UC_X86_REG_ESI, DEVICE_HEADER_OFFSET);
        set_reg(UC_X86_REG_EFLAGS, 0x0002);
        set_reg(UC_X86_REG_CS, handler.segment);
        set_reg(UC_X86_REG_EIP, handler.offset);
        handler_registers = registers();
        in_handler = true;
        ++outcome.handler_calls;
    }

    void error_handler_returned()
    {
        in_handler = false;
        std::map<int, uint32_t> now = registers();
        now[UC_X86_REG_EIP] -= 2;  // the trap's INT instruction
        for (int id : SAVED) {
            uint32_t before = handler_registers[id], after = now[id];
            if (id == UC_X86_REG_EAX) before &= 0xFFFF0000, after &= 0xFFFF0000;
            if (id == UC_X86_REG_ESP) before += 6;  // IRET took flags, CS and IP
            if (id == UC_X86_REG_CS) before = DOS_SEGMENT;
            if (id == UC_X86_REG_EIP) before = TRAP_OFFSET;
            if (id == UC_X86_REG_EFLAGS) continue;  // IRET brought DOS's flags back
            if ((before & 0xFFFF) != (after & 0xFFFF) || before >> 16 != after >> 16) {
                std::ostringstream text;
                text << std::hex << "the critical-error handler changed register " << std::dec << id << std::hex
                     << " from " << before << " to " << after;
                fail(text.str());
                return;
            }
        }
        uint8_t answer = al();
        if (answer == 0) ++outcome.handler_answers_ignore;
        else fail("the critical-error handler answered " + std::to_string(answer) + ", not 0 (ignore)");
        // The printer call completes as if it had succeeded; the byte is lost.
        load_registers(caller_registers);
    }

    // ---- Ctrl+Break ----

    // DOS meets a break in a character call: with its own handler still at
    // vector 23h the program ends there; otherwise the program's handler is
    // called on the program's stack, with the program's registers, and its
    // IRET comes back to our trap, after which DOS starts the call again.
    void call_break_handler()
    {
        Vector handler = vector_at(0x23);
        if (handler == Vector{USER_BREAK_VECTOR_SEGMENT, USER_BREAK_VECTOR_OFFSET}) {
            outcome.ended_by_break = true;
            uc_emu_stop(uc);
            return;
        }
        break_caller_registers = registers();
        uint16_t sp = static_cast<uint16_t>(reg(UC_X86_REG_SP) - 6);
        uint16_t ss = static_cast<uint16_t>(reg(UC_X86_REG_SS));
        put_word(linear(ss, sp + 4), static_cast<uint16_t>(reg(UC_X86_REG_EFLAGS)));
        put_word(linear(ss, sp + 2), DOS_SEGMENT);
        put_word(linear(ss, sp), BREAK_TRAP_OFFSET);
        if (linear(ss, sp) >= stack_top - 256 && linear(ss, sp) < stack_top)
            report.stack_bytes_used = std::max(report.stack_bytes_used, static_cast<int>(stack_top - linear(ss, sp)));
        set_reg(UC_X86_REG_ESP, sp);
        set_reg(UC_X86_REG_CS, handler.segment);
        set_reg(UC_X86_REG_EIP, handler.offset);
        in_break_handler = true;
        ++outcome.break_handler_calls;
    }

    void break_handler_returned()
    {
        in_break_handler = false;
        std::map<int, uint32_t> now = registers();
        for (int id : SAVED) {
            if (id == UC_X86_REG_CS || id == UC_X86_REG_EIP || id == UC_X86_REG_EFLAGS) continue;
            if (now[id] != break_caller_registers[id]) {
                std::ostringstream text;
                text << std::hex << "the Ctrl+Break handler changed register " << std::dec << id << std::hex
                     << " from " << break_caller_registers[id] << " to " << now[id];
                return fail(text.str());
            }
        }
        // Back to the INT 21h instruction: DOS runs the call again.
        break_caller_registers[UC_X86_REG_EIP] -= 2;
        load_registers(break_caller_registers);
    }

    // ---- Services ----

    bool ctrl_c_waiting() { return next_key < keys->size() && key_char((*keys)[next_key].code) == 0x03; }

    // In a character call DOS first acts on a noted Ctrl+Break, or on a
    // Ctrl+C that comes first in the keyboard buffer, which it takes.
    void dos_service()
    {
        uint8_t function = ah();
        uint16_t dx = static_cast<uint16_t>(reg(UC_X86_REG_DX));
        bool character_call = function == 0x02 || function == 0x05 || function == 0x09;
        if (character_call && (break_pending || ctrl_c_waiting())) {
            if (!break_pending) ++next_key;
            break_pending = false;
            return call_break_handler();
        }
        switch (function) {
        case 0x09: {
            uint32_t address = linear(static_cast<uint16_t>(reg(UC_X86_REG_DS)), dx);
            for (int n = 0;; ++n, ++address) {
                if (n == 4000) return fail("INT 21h/09h text has no '$' in 4000 bytes");
                char ch = static_cast<char>(byte_at(address));
                if (ch == '$') break;
                outcome.console += ch;
            }
            set_al('$');
            return;
        }
        case 0x02:
            if ((dx & 0xFF) == 0x07) ++outcome.bells;
            else outcome.console += static_cast<char>(dx);
            set_al(static_cast<uint8_t>(dx));
            return;
        case 0x05: {
            if (outcome.printer_status_reads == 0) return fail("a byte for the printer before its status was asked");
            size_t call = printer_calls++;
            const std::vector<size_t>& faults = options.printer_faults;
            if (std::find(faults.begin(), faults.end(), call) != faults.end()) return call_error_handler();
            outcome.printer += static_cast<char>(dx);
            return;
        }
        case 0x48:
            return allocate(static_cast<uint16_t>(reg(UC_X86_REG_BX)));
        case 0x49:
            return release(static_cast<uint16_t>(reg(UC_X86_REG_ES)));
        case 0x35: {
            if (al() != 0x23 && al() != 0x24) return fail("INT 21h/35h for vector " + std::to_string(al()));
            Vector vector = vector_at(al());
            set_reg(UC_X86_REG_ES, vector.segment);
            set_reg(UC_X86_REG_BX, vector.offset);
            return;
        }
        case 0x25: {
            if (al() != 0x23 && al() != 0x24) return fail("INT 21h/25h for vector " + std::to_string(al()));
            Vector vector{static_cast<uint16_t>(reg(UC_X86_REG_DS)), dx};
            put_word(al() * 4u, vector.offset);
            put_word(al() * 4u + 2, vector.segment);
            report.vector_sets.push_back(VectorSet{al(), vector});
            return;
        }
        case 0x4C:
            for (size_t i = 1; i < blocks.size(); ++i)
                report.errors.push_back("memory block at segment " + std::to_string(blocks[i].segment) +
                                        " still held at exit");
            outcome.exit_status = al();
            report.keys_left = keys->size() - next_key;
            report.break_left_pending = break_pending;
            uc_emu_stop(uc);
            return;
        default:
            return fail("unknown DOS service INT 21h/" + std::to_string(function) + "h");
        }
    }

    void video_service()
    {
        uint8_t page = static_cast<uint8_t>(reg(UC_X86_REG_BX) >> 8);
        switch (ah()) {
        case 0x01:
            outcome.cursor_shape = static_cast<uint16_t>(reg(UC_X86_REG_CX));
            ++outcome.cursor_shape_sets;
            return;
        case 0x02:
            if (page != 0) return fail("INT 10h/02h for display page " + std::to_string(page));
            outcome.cursor_position = static_cast<uint16_t>(reg(UC_X86_REG_DX));
            return;
        case 0x03:
            if (page != 0) return fail("INT 10h/03h for display page " + std::to_string(page));
            set_reg(UC_X86_REG_CX, outcome.cursor_shape);
            set_reg(UC_X86_REG_DX, outcome.cursor_position);
            set_reg(UC_X86_REG_AX, 0);  // some BIOSes clear AX
            return;
        default:
            return fail("unknown video service INT 10h/" + std::to_string(ah()) + "h");
        }
    }

    // The program waits for a key the script does not have: the run ends
    // here, still waiting. A program polls with INT 16h/01h while it waits,
    // so one check that finds no key is answered, and a second in a row is
    // a wait.
    void script_over() { uc_emu_stop(uc); }

    void keyboard_service()
    {
        bool waiting = next_key < keys->size();
        switch (ah()) {
        case 0x00:
            if (!waiting) return script_over();
            if ((*keys)[next_key].code == KEY_CODE_CTRL_BREAK) break_pending = true;
            set_reg(UC_X86_REG_AX, (*keys)[next_key].code);
            shift = (*keys)[next_key].shift;
            ++next_key;
            outcome.video_writes.fill(0);
            return;
        case 0x01:
            if (!waiting && peeked_none) return script_over();
            peeked_none = !waiting;
            if (!waiting) return set_flag(0x40, true);  // ZF set: no key
            if ((*keys)[next_key].code == KEY_CODE_CTRL_BREAK) break_pending = true;
            set_reg(UC_X86_REG_AX, (*keys)[next_key].code);
            set_flag(0x40, false);  // ZF clear: a key waits
            return;
        case 0x02:
            set_al(shift);
            return;
        default:
            return fail("unknown keyboard service INT 16h/" + std::to_string(ah()) + "h");
        }
    }

    // LPT1 only, and only its status.
    void printer_service()
    {
        if (ah() != 0x02) return fail("unknown printer service INT 17h/" + std::to_string(ah()) + "h");
        if (reg(UC_X86_REG_DX) & 0xFFFF) return fail("INT 17h/02h for a printer other than LPT1");
        ++outcome.printer_status_reads;
        set_reg(UC_X86_REG_AX, (reg(UC_X86_REG_AX) & 0xFF) | uint32_t{options.printer_status} << 8);
    }

    void interrupt(uint32_t number)
    {
        if (!(number == 0x16 && ah() == 0x01)) peeked_none = false;
        switch (number) {
        case 0x21: return dos_service();
        case 0x10: return video_service();
        case 0x11: return set_reg(UC_X86_REG_AX, EQUIPMENT_OTHER_BITS | options.display);
        case 0x16: return keyboard_service();
        case 0x17: return printer_service();
        case TRAP_INT:
            if (in_handler && reg(UC_X86_REG_CS) == DOS_SEGMENT && reg(UC_X86_REG_IP) == TRAP_OFFSET + 2)
                return error_handler_returned();
            if (in_break_handler && reg(UC_X86_REG_CS) == DOS_SEGMENT && reg(UC_X86_REG_IP) == BREAK_TRAP_OFFSET + 2)
                return break_handler_returned();
            return fail("INT E0h outside the critical-error trap");
        default:
            return fail("unknown interrupt " + std::to_string(number));
        }
    }

    // ---- Ports ----

    uint64_t ticks() { return outcome.instructions / INSTRUCTIONS_PER_TICK; }

    uint8_t timer_0_in()
    {
        if (timer_0_latched_bytes == 0) {
            fail("timer channel 0 read without a latch command");
            return 0xFF;
        }
        int byte = 2 - timer_0_latched_bytes--;
        return static_cast<uint8_t>(timer_0_latch >> (8 * byte));
    }

    uint32_t port_in(uint32_t port)
    {
        if (port == 0x3DA) {
            if (status_port_floats && options.monochrome()) return 0xFF;
            uint32_t step = status_reads++ % (FRAME_LINES * STEPS_PER_LINE);
            uint32_t retrace_start = (FRAME_LINES - RETRACE_LINES) * STEPS_PER_LINE;
            if (step == retrace_start) ++outcome.retraces;
            if (step >= retrace_start) return STATUS_VERTICAL_RETRACE | STATUS_DISPLAY_DISABLED;
            return step % STEPS_PER_LINE == 1 ? STATUS_DISPLAY_DISABLED : 0;
        }
        if (port == 0x61) return port_61;
        if (port == 0x40) return timer_0_in();
        fail("IN from unknown port " + std::to_string(port));
        return 0xFF;
    }

    void port_out(uint32_t port, uint8_t value)
    {
        if (port == 0x61) {
            if ((value & 0xFC) != (port_61 & 0xFC)) return fail("port 0x61 write changes bits 2-7");
            bool was_on = (port_61 & 3) == 3, on = (value & 3) == 3;
            if (on && !was_on) {
                retraces_at_tone_start = outcome.retraces;
                ticks_at_tone_start = ticks();
            }
            if (was_on && (value & 3) == 0) {
                if (timer_control != 0xB6 || timer_bytes != 2 || timer_divisor != 0x0400)
                    return fail("speaker switched off without the 0xB6/0x0400 tone programmed");
                bool status_answers = !(status_port_floats && options.monochrome());
                if (status_answers && outcome.retraces - retraces_at_tone_start != 10)
                    return fail("the tone lasted " + std::to_string(outcome.retraces - retraces_at_tone_start) +
                                " retraces, not 10");
                if (!status_answers && ticks() - ticks_at_tone_start < 10 * TICKS_PER_FRAME)
                    return fail("the tone lasted " + std::to_string(ticks() - ticks_at_tone_start) +
                                " timer ticks, less than 10 frames with no retrace to count");
                ++outcome.beeps;
                timer_bytes = 0;
            }
            port_61 = value;
            return;
        }
        if (port == 0x43 && value == 0x00) {
            timer_0_latch = static_cast<uint16_t>(0x10000 - (2 * ticks()) % 0x10000);
            timer_0_latched_bytes = 2;
            return;
        }
        if (port == 0x43) {
            if ((value & 0xC0) != 0x80) return fail("timer command " + std::to_string(value) + " is not for channel 2");
            timer_control = value;
            timer_bytes = 0;
            timer_divisor = 0;
            return;
        }
        if (port == 0x42) {
            if (timer_bytes == 2) return fail("a third byte to timer channel 2");
            timer_divisor = static_cast<uint16_t>(timer_divisor | value << (8 * timer_bytes++));
            return;
        }
        fail("OUT to unknown port " + std::to_string(port));
    }

    // ---- Every instruction ----

    void instruction(uint64_t address)
    {
        if (++outcome.instructions > INSTRUCTION_LIMIT) return fail("instruction limit reached");
        // An older processor's FLAGS as PUSHF stores them: the 8086 always
        // sets bits 12-15; the 286 in real mode always clears them.
        if (fix_pushf) {
            fix_pushf = false;
            uint32_t top = linear(static_cast<uint16_t>(reg(UC_X86_REG_SS)), static_cast<uint16_t>(reg(UC_X86_REG_SP)));
            uint16_t flags = word_at(top);
            put_word(top, cpu == Cpu::i8086 ? flags | 0xF000 : flags & 0x0FFF);
        }
        if (cpu != Cpu::i386 && byte_at(static_cast<uint32_t>(address)) == 0x9C) fix_pushf = true;
    }
};

constexpr int Run::SAVED[];

void on_interrupt(uc_engine*, uint32_t number, void* run) { static_cast<Run*>(run)->interrupt(number); }

uint32_t on_in(uc_engine*, uint32_t port, int, void* run) { return static_cast<Run*>(run)->port_in(port); }

void on_out(uc_engine*, uint32_t port, int, uint32_t value, void* run)
{
    static_cast<Run*>(run)->port_out(port, static_cast<uint8_t>(value));
}

void on_code(uc_engine*, uint64_t address, uint32_t, void* run) { static_cast<Run*>(run)->instruction(address); }

bool on_write(uc_engine*, uc_mem_type, uint64_t address, int size, int64_t, void* data)
{
    Run& run = *static_cast<Run*>(data);
    if (const char* refusal = run.write_refusal(address, size)) {
        std::ostringstream text;
        text << std::hex << "write of " << size << " bytes at linear " << address << ", " << refusal;
        run.fail(text.str());
    }
    return true;
}

void check(uc_err err, const char* what)
{
    if (err != UC_ERR_OK) throw std::runtime_error(std::string("unicorn: ") + what + ": " + uc_strerror(err));
}

uint16_t header_word(const std::vector<uint8_t>& exe, size_t offset)
{
    return read_le16(&exe.at(offset + 1) - 1);
}

// A program file as DOS reads its MZ header.
struct ProgramFile {
    std::vector<uint8_t> module;  // the load module, relocations not yet applied
    uint32_t memory_paragraphs;   // PSP, module and the header's extra memory
};

ProgramFile read_program_file(const std::vector<uint8_t>& exe)
{
    if (exe.size() < 28 || exe[0] != 'M' || exe[1] != 'Z') throw std::runtime_error("not an MZ program file");
    size_t pages = header_word(exe, 4), last = header_word(exe, 2);
    size_t file_bytes = (pages - 1) * 512 + (last ? last : 512);
    size_t module_start = 16 * size_t{header_word(exe, 8)};
    if (pages == 0 || file_bytes > exe.size() || module_start > file_bytes)
        throw std::runtime_error("MZ header sizes do not match the file");
    ProgramFile file;
    file.module.assign(exe.begin() + static_cast<long>(module_start), exe.begin() + static_cast<long>(file_bytes));
    uint32_t needed = static_cast<uint32_t>(0x10 + (file.module.size() + 15) / 16);
    uint32_t available = MEMORY_END_SEGMENT - PSP_SEGMENT;
    uint32_t min_alloc = header_word(exe, 10), max_alloc = header_word(exe, 12);
    if (needed + min_alloc > available) throw std::runtime_error("program too large for conventional memory");
    file.memory_paragraphs = needed + std::min(max_alloc, available - needed);
    return file;
}

// Adds the load segment to every word the relocation table names.
void relocate(const std::vector<uint8_t>& exe, std::vector<uint8_t>& module, uint16_t load)
{
    size_t relocations = header_word(exe, 6), table = header_word(exe, 24);
    for (size_t i = 0; i < relocations; ++i) {
        size_t at = 16 * size_t{header_word(exe, table + 4 * i + 2)} + header_word(exe, table + 4 * i);
        write_le16(&module.at(at + 1) - 1, static_cast<uint16_t>(header_word(module, at) + load));
    }
}

// The PSP with its INT 20h and the segment past the program's block, and
// the load module right behind it.
void load_program(Run& run, const std::vector<uint8_t>& exe)
{
    ProgramFile file = read_program_file(exe);
    uint16_t load = PSP_SEGMENT + 0x10;
    run.blocks.push_back(Block{PSP_SEGMENT, static_cast<uint16_t>(file.memory_paragraphs)});
    if (run.options.free_paragraphs)
        run.memory_end = static_cast<uint16_t>(PSP_SEGMENT + file.memory_paragraphs + *run.options.free_paragraphs);
    run.report.psp_segment = PSP_SEGMENT;
    run.report.load_segment = load;
    relocate(exe, file.module, load);
    uc_mem_write(run.uc, linear(load, 0), file.module.data(), file.module.size());
    uint16_t top = static_cast<uint16_t>(PSP_SEGMENT + file.memory_paragraphs);
    uint8_t psp[4] = {0xCD, 0x20};
    write_le16(&psp[2], top);
    uc_mem_write(run.uc, linear(PSP_SEGMENT, 0), psp, sizeof psp);

    // Our viewer binary gives the image's paragraph and its size in
    // paragraphs in words 2 and 4 of the module.
    run.image_start = linear(load, 0) + 16 * uint32_t{header_word(file.module, 2)};
    run.image_end = run.image_start + 16 * uint32_t{header_word(file.module, 4)};
    run.stack_top = linear(static_cast<uint16_t>(load + header_word(exe, 14)), header_word(exe, 16));
}

// What DOS and the user leave in memory: the critical-error trap and the
// printer's device header, the user's vector and the user's screen.
void set_up_dos(Run& run)
{
    uint8_t trap[2] = {0xCD, TRAP_INT};
    uc_mem_write(run.uc, linear(DOS_SEGMENT, TRAP_OFFSET), trap, sizeof trap);
    uc_mem_write(run.uc, linear(DOS_SEGMENT, BREAK_TRAP_OFFSET), trap, sizeof trap);
    const uint8_t device[18] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0, 0, 0, 0, 'P', 'R', 'N', ' ', ' ', ' ', ' ', ' '};
    uc_mem_write(run.uc, linear(DOS_SEGMENT, DEVICE_HEADER_OFFSET), device, sizeof device);
    run.put_word(0x24 * 4, USER_VECTOR_OFFSET);
    run.put_word(0x24 * 4 + 2, USER_VECTOR_SEGMENT);
    run.put_word(0x23 * 4, USER_BREAK_VECTOR_OFFSET);
    run.put_word(0x23 * 4 + 2, USER_BREAK_VECTOR_SEGMENT);
    std::array<uint8_t, 4000> screen = user_screen();
    uc_mem_write(run.uc, linear(run.screen_segment(), 0), screen.data(),
                 screen.size());
}

// The registers as DOS hands over; returns the linear start address.
uint32_t start_registers(Run& run, const std::vector<uint8_t>& exe)
{
    uint16_t load = run.report.load_segment;
    run.set_reg(UC_X86_REG_SS, load + header_word(exe, 14));
    run.set_reg(UC_X86_REG_ESP, header_word(exe, 16));
    run.set_reg(UC_X86_REG_DS, PSP_SEGMENT);
    run.set_reg(UC_X86_REG_ES, PSP_SEGMENT);
    run.set_reg(UC_X86_REG_FS, UNSET_SEGMENT);
    run.set_reg(UC_X86_REG_GS, UNSET_SEGMENT);
    run.set_reg(UC_X86_REG_EFLAGS, 0x0202);
    uint16_t cs = static_cast<uint16_t>(load + header_word(exe, 22)), ip = header_word(exe, 20);
    run.set_reg(UC_X86_REG_CS, cs);
    run.set_reg(UC_X86_REG_EIP, ip);
    return linear(cs, ip);
}

void add_hooks(Run& run)
{
    uc_hook hook;
    uc_engine* uc = run.uc;
    check(uc_hook_add(uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(on_interrupt), &run, 1, 0), "interrupt hook");
    check(uc_hook_add(uc, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(on_in), &run, 1, 0, UC_X86_INS_IN), "in hook");
    check(uc_hook_add(uc, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(on_out), &run, 1, 0, UC_X86_INS_OUT),
          "out hook");
    check(uc_hook_add(uc, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(on_code), &run, 1, 0), "code hook");
    check(uc_hook_add(uc, &hook, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(on_write), &run, 1, 0), "write hook");
}

// Runs until the program exits or waits for a key the script lacks. In
// 16-bit mode the start is given as a linear address; the end address is one
// no program reaches.
void execute(Run& run, uint32_t start)
{
    uc_err err = uc_emu_start(run.uc, start, MEMORY_BYTES - 1, 0, 0);
    if (err != UC_ERR_OK) {
        std::ostringstream text;
        text << "the program stopped the processor: " << uc_strerror(err);
        run.report.errors.push_back(text.str() + run.where());
    }
    if (run.in_handler) run.report.errors.push_back("the critical-error handler never returned");
    if (run.in_break_handler) run.report.errors.push_back("the Ctrl+Break handler never returned");
}

// Both video buffers and the vector as the run left them.
void collect(Run& run)
{
    uc_mem_read(run.uc, linear(COLOUR_SEGMENT, 0), run.outcome.colour.data(), SCREEN_BYTES);
    uc_mem_read(run.uc, linear(MONO_SEGMENT, 0), run.outcome.mono.data(), SCREEN_BYTES);
    Vector vector = run.vector_24();
    run.outcome.vector_offset = vector.offset;
    run.outcome.vector_segment = vector.segment;
    Vector break_vector = run.vector_at(0x23);
    run.outcome.break_vector_offset = break_vector.offset;
    run.outcome.break_vector_segment = break_vector.segment;
}

}  // namespace

Outcome Simulator::run(const std::vector<uint8_t>& image, const std::vector<Key>& keys, const RunOptions& options)
{
    return run_exe(program_for(selfdoc::dos_viewer_binary(), image), keys, options);
}

// Loads the program as DOS does: PSP, load module right behind it,
// relocations, a block sized by the header's minimum and maximum, the rest of
// conventional memory free; then runs it until it exits or waits for a key
// that the script no longer has.
Outcome Simulator::run_exe(const std::vector<uint8_t>& exe, const std::vector<Key>& keys, const RunOptions& options)
{
    if (options.page_rows != PAGE_ROWS) throw std::invalid_argument("the DOS program's page has 24 rows");
    Run run;
    run.keys = &keys;
    run.options = options;
    run.cpu = cpu;
    run.status_port_floats = status_port_floats;
    run.outcome.monochrome = options.monochrome();
    run.outcome.cursor_position = USER_CURSOR_POSITION;
    run.outcome.cursor_shape = USER_CURSOR_SHAPE;
    run.shift = options.initial_shift;

    check(uc_open(UC_ARCH_X86, UC_MODE_16, &run.uc), "open");
    try {
        check(uc_mem_map(run.uc, 0, MEMORY_BYTES, UC_PROT_ALL), "map");
        load_program(run, exe);
        set_up_dos(run);
        uint32_t start = start_registers(run, exe);
        add_hooks(run);
        execute(run, start);
        collect(run);
    } catch (...) {
        uc_close(run.uc);
        throw;
    }
    uc_close(run.uc);

    for (const std::string& error : run.report.errors) ADD_FAILURE() << "PC simulator: " << error;
    report_ = run.report;
    return run.outcome;
}

Simulator& pc_simulator()
{
    static Simulator simulator;
    return simulator;
}

}  // namespace machine
