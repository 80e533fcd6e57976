// The platform seam on DOS: INT 21h for the DOS services, INT 10h/11h/16h/17h for
// the BIOS, ports for the retrace and the speaker, and the video buffer and
// document image through GS and FS (see hot.h).
#include "platform/platform.h"

// In the start-up code's header, written by the EXE writer: the paragraphs
// of the program file from the image's first byte to the end.
extern "C" const uint16_t document_paragraphs;

extern "C" void critical_error_handler();  // start.S
extern "C" void break_handler();           // start.S
const uint8_t ERROR_VECTOR = 0x24;
const uint8_t BREAK_VECTOR = 0x23;

// A display whose status port does not answer (a monochrome adapter has no
// port 0x3DA) must not hang wait_retrace: each phase gives up after 40,000
// counts of timer channel 0, which runs at 1,193,182 Hz on every PC and
// counts down by 2 a tick in mode 3 (as the BIOS sets it) or by 1 in mode 2:
// 17 to 34 ms, at least one frame at 70 Hz whatever the processor's speed.
const uint16_t RETRACE_WAIT_COUNTS = 40000;
const uint16_t TIMER_0_PORT = 0x40;
const uint16_t STATUS_PORT = 0x3DA;
const uint8_t STATUS_RETRACE = 0x08;
const uint16_t SPEAKER_PORT = 0x61;
const uint8_t SPEAKER_ON = 0x03;           // timer 2 gate and speaker data
const uint16_t TIMER_CONTROL_PORT = 0x43;
const uint16_t TIMER_2_PORT = 0x42;
const uint8_t BEEP_FRAMES = 10;

// ---- Ports -------------------------------------------------------------------

static inline uint8_t inb(uint16_t port)
{
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

static inline void outb(uint16_t port, uint8_t value)
{
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

// ---- DOS services ------------------------------------------------------------

void console_write(const char* text)
{
    uint16_t ax = 0x0900;
    asm volatile("int $0x21" : "+a"(ax) : "d"(text) : "memory");
}

void console_char(uint8_t ch)
{
    uint16_t ax = 0x0200;
    asm volatile("int $0x21" : "+a"(ax) : "d"(ch));
}

void printer_char(uint8_t ch)
{
    uint16_t ax = 0x0500;
    asm volatile("int $0x21" : "+a"(ax) : "d"(ch) : "memory");
}

uint16_t memory_alloc(uint16_t paragraphs)
{
    uint16_t ax = 0x4800;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "+b"(paragraphs), "=@ccc"(failed) : : "memory");
    return failed ? 0 : ax;
}

void memory_free(uint16_t segment)
{
    uint16_t ax = 0x4900;
    asm volatile("pushw %%es; mov %%bx, %%es; int $0x21; popw %%es" : "+a"(ax) : "b"(segment) : "cc", "memory");
}

// Not inlined: the two vectors share one copy of each call.
__attribute__((noinline)) static FarPtr vector_read(uint8_t number)
{
    uint16_t ax = (uint16_t)(0x3500 | number);
    FarPtr vector;
    asm volatile("pushw %%es; int $0x21; mov %%es, %%dx; popw %%es"
                 : "+a"(ax), "=b"(vector.offset), "=d"(vector.segment));
    return vector;
}

__attribute__((noinline)) static void vector_set(uint8_t number, FarPtr handler)
{
    uint16_t ax = (uint16_t)(0x2500 | number);
    asm volatile("pushw %%ds; mov %%cx, %%ds; int $0x21; popw %%ds"
                 : "+a"(ax) : "c"(handler.segment), "d"(handler.offset) : "memory");
}

__attribute__((noinline)) static FarPtr code_address(void (*routine)())
{
    uint16_t cs;
    asm("mov %%cs, %0" : "=r"(cs));
    return FarPtr{(uint16_t)(uintptr_t)routine, cs};
}

FarPtr error_vector_read() { return vector_read(ERROR_VECTOR); }
void error_vector_set(FarPtr handler) { vector_set(ERROR_VECTOR, handler); }
FarPtr error_handler_address() { return code_address(critical_error_handler); }
FarPtr break_vector_read() { return vector_read(BREAK_VECTOR); }
void break_vector_set(FarPtr handler) { vector_set(BREAK_VECTOR, handler); }
FarPtr break_handler_address() { return code_address(break_handler); }

void break_check() { console_char(0x0D); }

void program_exit(uint8_t code)
{
    asm volatile("int $0x21" : : "a"((uint16_t)(0x4C00 | code)));
    __builtin_unreachable();
}

// ---- BIOS ----------------------------------------------------------------------

CursorState cursor_read()
{
    uint16_t ax = 0x0300;
    CursorState cursor;
    asm volatile("int $0x10" : "+a"(ax), "=c"(cursor.shape), "=d"(cursor.position) : "b"(0));
    return cursor;
}

void cursor_set_position(uint16_t position)
{
    uint16_t ax = 0x0200;
    asm volatile("int $0x10" : "+a"(ax) : "b"(0), "d"(position));
}

void cursor_set_shape(uint16_t shape)
{
    uint16_t ax = 0x0100;
    asm volatile("int $0x10" : "+a"(ax) : "c"(shape));
}

uint16_t equipment_read()
{
    uint16_t ax;
    asm volatile("int $0x11" : "=a"(ax));
    return ax;
}

KeyCode key_read()
{
    uint16_t ax = 0x0000;
    asm volatile("int $0x16" : "+a"(ax));
    return ax;
}

bool key_check()
{
    uint16_t ax = 0x0100;
    bool none;
    asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none));
    return !none;
}

ShiftState shift_state_read()
{
    uint16_t ax = 0x0200;
    asm volatile("int $0x16" : "+a"(ax));
    return (ShiftState)ax;
}

PrinterStatus printer_status()
{
    uint16_t ax = 0x0200;
    asm volatile("int $0x17" : "+a"(ax) : "d"(0));
    return (PrinterStatus)(ax >> 8);
}

// ---- Display and speaker ---------------------------------------------------------

// Timer channel 0's count, latched through port 0x43 with interrupts off,
// so that no handler latches it between the two byte reads.
static uint16_t timer_0_read()
{
    uint16_t count;
    asm volatile("pushfw; cli; movb $0, %%al; outb %%al, %1;"  // command 0: latch channel 0
                 "inb %2, %%al; movb %%al, %%ah; inb %2, %%al; xchgb %%al, %%ah; popfw"
                 : "=a"(count) : "N"(TIMER_CONTROL_PORT), "N"(TIMER_0_PORT) : "cc");
    return count;
}

// Waits while the retrace bit reads `in_retrace`, but no longer than
// RETRACE_WAIT_COUNTS; the counter counts down and wraps, so each step is
// the difference modulo 65536.
static void wait_retrace_phase(bool in_retrace)
{
    uint16_t last = timer_0_read(), left = RETRACE_WAIT_COUNTS;
    while (((inb(STATUS_PORT) & STATUS_RETRACE) != 0) == in_retrace) {
        uint16_t now = timer_0_read();
        uint16_t step = (uint16_t)(last - now);
        last = now;
        if (step >= left) return;
        left = (uint16_t)(left - step);
    }
}

void wait_retrace()
{
    wait_retrace_phase(true);
    wait_retrace_phase(false);
}

void beep()
{
    outb(SPEAKER_PORT, inb(SPEAKER_PORT) | SPEAKER_ON);
    outb(TIMER_CONTROL_PORT, 0xB6);  // channel 2, low then high byte, square wave
    outb(TIMER_2_PORT, 0x00);        // divisor 0x0400: about 1165 Hz
    outb(TIMER_2_PORT, 0x04);
    for (uint8_t frame = 0; frame < BEEP_FRAMES; ++frame) wait_retrace();
    outb(SPEAKER_PORT, inb(SPEAKER_PORT) & ~SPEAKER_ON);
}

void video_select(uint16_t segment)
{
    asm volatile("mov %0, %%gs" : : "r"(segment) : "memory");
}

// The 2000 cells, 4000 bytes, from one segment's offset 0 to another's.
static void copy_screen(uint16_t from, uint16_t to)
{
    asm volatile("pushw %%ds; pushw %%es; mov %%ax, %%ds; mov %%dx, %%es;"
                 "xor %%si, %%si; xor %%di, %%di; mov $2000, %%cx; rep movsw;"
                 "popw %%es; popw %%ds"
                 : "+a"(from), "+d"(to) : : "cx", "si", "di", "memory");
}

static uint16_t video_segment()
{
    uint16_t gs;
    asm volatile("mov %%gs, %0" : "=r"(gs));
    return gs;
}

void video_save(uint16_t block_segment) { copy_screen(video_segment(), block_segment); }

void video_restore(uint16_t block_segment) { copy_screen(block_segment, video_segment()); }

uint32_t document_length() { return (uint32_t)document_paragraphs * 16; }
