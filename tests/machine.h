// A PC that a scenario runs on: the in-process virtual PC, or the PC
// simulator that runs the real DOS program. One scenario table runs on both.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vpc/virtual_pc.h"

namespace machine {

// The record of a run and its options are the virtual PC's; the PC
// simulator fills the same record.
using vpc::Cells;
using vpc::Key;
using vpc::Outcome;
using vpc::RunOptions;
using vpc::USER_CURSOR_POSITION;
using vpc::USER_CURSOR_SHAPE;
using vpc::USER_VECTOR_OFFSET;
using vpc::USER_VECTOR_SEGMENT;
using vpc::USER_BREAK_VECTOR_OFFSET;
using vpc::USER_BREAK_VECTOR_SEGMENT;
using vpc::user_screen;
using vpc::DISPLAY_EGA;
using vpc::DISPLAY_40X25_COLOUR;
using vpc::DISPLAY_80X25_COLOUR;
using vpc::DISPLAY_80X25_MONO;

class Machine {
public:
    virtual ~Machine() = default;
    virtual const char* name() const = 0;
    // Runs the viewer with `image` as its document until it exits or waits
    // for a key with none left in the script.
    virtual Outcome run(const std::vector<uint8_t>& image, const std::vector<Key>& keys,
                        const RunOptions& options = {}) = 0;
    // True when a run takes RunOptions::page_rows; otherwise the page has
    // the PC's 24 rows.
    virtual bool takes_page_rows() const = 0;
};

// Points the virtual PC's document memory at `image` without running the
// viewer, for tests of single core routines.
inline void virtual_pc_load(const std::vector<uint8_t>& image) { vpc::load(image); }

}  // namespace machine
