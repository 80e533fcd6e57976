// Inline cell and image access on DOS.
//
// FS holds the document image's segment from start-up on, so a TextPos is the
// offset within it; GS holds the video buffer's segment once video_select has
// run. The compiler never uses FS or GS itself, so each access is one
// instruction with a segment override, and each scan or fill one string
// instruction loop. ES stays what the compiled code expects: the routines
// that store through STOS borrow it for the video buffer and put it back.
#pragma once

#include "document/image_format.h"

// The PC's screen: the page fills the rows above the status row. The height
// is constexpr so that the compiler folds it as early as a constant: an
// inline function folded later gives cmd_page_down other code.
const uint8_t MAX_PAGE_ROWS = PAGE_ROWS;
const uint8_t VIDEO_STATUS_ROW = STATUS_ROW;
constexpr uint8_t page_rows() { return PAGE_ROWS; }

inline void video_write(uint16_t cell, uint8_t ch, Attribute attr)
{
    uint16_t value = (uint16_t)(ch | attr << 8);
    asm volatile("movw %0, %%gs:(%1)" : : "r"(value), "bSD"((uint16_t)(cell * 2)) : "memory");
}

inline uint16_t video_read(uint16_t cell)
{
    uint16_t value;
    asm volatile("movw %%gs:(%1), %0" : "=r"(value) : "bSD"((uint16_t)(cell * 2)) : "memory");
    return value;
}

inline void video_fill(uint16_t cell, uint16_t count, uint8_t ch, Attribute attr)
{
    uint16_t offset = (uint16_t)(cell * 2);
    asm volatile("pushw %%es; pushw %%gs; popw %%es; rep stosw; popw %%es"
                 : "+D"(offset), "+c"(count)
                 : "a"((uint16_t)(ch | attr << 8))
                 : "memory");
}

inline uint16_t video_copy_text(uint16_t cell, TextPos pos, uint16_t count, Attribute attr, uint8_t last_stop)
{
    uint16_t left = count;
    uint16_t offset = (uint16_t)(cell * 2);
    uint16_t value = (uint16_t)(attr << 8);
    asm volatile("jcxz 3f; pushw %%es; pushw %%gs; popw %%es\n"
                 "1: lodsb %%fs:(%%si), %%al; cmpb %b[stop], %%al; jbe 2f; stosw; loop 1b\n"
                 "2: popw %%es\n"
                 "3:"
                 : "+c"(left), "+S"(pos), "+D"(offset), "+a"(value)
                 : [stop] "qi"(last_stop)
                 : "memory");
    return (uint16_t)(count - left);
}

inline uint16_t video_write_string(uint16_t cell, const uint8_t* s, Attribute attr)
{
    const uint8_t* from = s;
    uint16_t offset = (uint16_t)(cell * 2);
    uint16_t value = (uint16_t)(attr << 8);
    asm volatile("pushw %%es; pushw %%gs; popw %%es\n"
                 "1: lodsb; testb %%al, %%al; jz 2f; stosw; jmp 1b\n"
                 "2: popw %%es"
                 : "+S"(from), "+D"(offset), "+a"(value)
                 :
                 : "memory");
    return (uint16_t)(from - s - 1);
}

// The image never changes while the program runs, so the read need not be
// volatile. A fixed place (a header field) is read by its address, without
// a register to hold it.
__attribute__((always_inline)) inline uint8_t doc_byte(TextPos pos)
{
    uint8_t value;
    if (__builtin_constant_p(pos)) asm("movb %%fs:%c1, %0" : "=q"(value) : "i"(pos));
    else asm("movb %%fs:(%1), %0" : "=q"(value) : "bSD"(pos));
    return value;
}

// Two image bytes as a little-endian word; pos is even, so the word never
// straddles the segment's end.
__attribute__((always_inline)) inline uint16_t doc_word(TextPos pos)
{
    uint16_t value;
    if (__builtin_constant_p(pos)) asm("movw %%fs:%c1, %0" : "=r"(value) : "i"(pos));
    else asm("movw %%fs:(%1), %0" : "=r"(value) : "bSD"(pos));
    return value;
}

inline uint16_t doc_sum_words(TextPos pos, uint16_t words)
{
    uint16_t sum = 0, word;
    asm("1: lodsw %%fs:(%%si), %%ax; addw %%ax, %[sum]; loop 1b"
        : [sum] "+d"(sum), "+S"(pos), "+c"(words), "=&a"(word));
    return sum;
}

inline TextPos doc_skip_above(TextPos pos, uint8_t last_stop)
{
    uint8_t b;
    asm("1: lodsb %%fs:(%%si), %%al; cmpb %b[stop], %%al; ja 1b" : "+S"(pos), "=&a"(b) : [stop] "qi"(last_stop));
    return (TextPos)(pos - 1);
}

inline TextPos doc_find(TextPos pos, uint8_t a, uint8_t b, uint8_t last_stop)
{
    uint8_t c;
    asm("1: lodsb %%fs:(%%si), %%al; cmpb %b[a], %%al; je 2f; cmpb %b[b], %%al; je 2f;"
        " cmpb %b[stop], %%al; ja 1b\n"
        "2:"
        : "+S"(pos), "=&a"(c)
        : [a] "q"(a), [b] "q"(b), [stop] "qi"(last_stop));
    return (TextPos)(pos - 1);
}

// The BIOS has no call that waits without taking the key, so this polls.
inline void key_wait()
{
    while (!key_check()) {
    }
}
