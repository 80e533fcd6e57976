// Inline cell and image access on DOS.
//
// FS holds the document image's segment from start-up on, so a TextPos is the
// offset within it; GS holds the video buffer's segment once video_select has
// run. The compiler never uses FS or GS itself, so each access is one
// instruction with a segment override.
#pragma once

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

// The image never changes while the program runs, so the read need not be
// volatile.
inline uint8_t doc_byte(TextPos pos)
{
    uint8_t value;
    asm("movb %%fs:(%1), %0" : "=q"(value) : "bSD"(pos));
    return value;
}

// Two image bytes as a little-endian word; pos is even, so the word never
// straddles the segment's end.
inline uint16_t doc_word(TextPos pos)
{
    uint16_t value;
    asm("movw %%fs:(%1), %0" : "=r"(value) : "bSD"(pos));
    return value;
}

// The BIOS has no call that waits without taking the key, so this polls.
inline void key_wait()
{
    while (!key_check()) {
    }
}
