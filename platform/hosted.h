// The seam on the hosted platforms (the terminal and the virtual PC). On DOS
// the seam's routines are plain functions linked in directly; a host
// program may link both hosted platforms, so there each fills one table of
// these operations and whoever runs the viewer picks the table first. The
// hot accessors (hosted_hot.h) stay inline over the globals below, which
// are defined once, in hosted.cpp.
#pragma once

#include "platform/platform.h"

// Every seam routine the core calls outside the inline accessors, as in
// platform.h, plus the two that only a hosted platform has.
class Platform {
public:
    virtual void console_write(const char* text) = 0;
    virtual void console_char(uint8_t ch) = 0;
    virtual void printer_char(uint8_t ch) = 0;
    virtual uint16_t memory_alloc(uint16_t paragraphs) = 0;
    virtual void memory_free(uint16_t segment) = 0;
    virtual FarPtr error_vector_read() = 0;
    virtual void error_vector_set(FarPtr handler) = 0;
    virtual FarPtr error_handler_address() = 0;
    virtual FarPtr break_vector_read() = 0;
    virtual void break_vector_set(FarPtr handler) = 0;
    virtual FarPtr break_handler_address() = 0;
    virtual void break_check() = 0;
    virtual void program_exit(uint8_t code) = 0;  // never returns

    virtual CursorState cursor_read() = 0;
    virtual void cursor_set_position(uint16_t position) = 0;
    virtual void cursor_set_shape(uint16_t shape) = 0;
    virtual uint16_t equipment_read() = 0;
    virtual KeyCode key_read() = 0;
    virtual bool key_check() = 0;
    virtual void key_wait() = 0;
    virtual ShiftState shift_state_read() = 0;
    virtual PrinterStatus printer_status() = 0;
    virtual void wait_retrace() = 0;
    virtual void beep() = 0;

    virtual void video_select(uint16_t segment) = 0;
    virtual void video_save(uint16_t block_segment) = 0;
    virtual void video_restore(uint16_t block_segment) = 0;
    virtual uint32_t document_length() = 0;
    // A read outside the image: a fault of the core, never of the
    // document. Never returns.
    virtual void document_read_outside(uint32_t pos) = 0;

protected:
    ~Platform() = default;
};

// The platform the viewer runs on; set before viewer_main and before any
// core routine is called.
extern Platform* platform;
