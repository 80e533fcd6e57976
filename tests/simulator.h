// The PC simulator: runs the real DOS program, as selfdoc writes it, on the
// Unicorn engine in real mode, with our own model of the DOS and BIOS
// services and the ports that the viewer uses. Any interrupt, service or port
// outside that model, or a write outside the program's memory, is a test
// failure that stops the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/machine.h"

namespace machine {

enum class Cpu { i386, i286, i8086 };

// A real-mode address as an interrupt vector holds it.
struct Vector {
    uint16_t segment = 0;
    uint16_t offset = 0;
    bool operator==(const Vector& other) const { return segment == other.segment && offset == other.offset; }
};

// One INT 21h/25h call: the vector and the address it was given.
struct VectorSet {
    uint8_t number = 0;
    Vector vector;
    bool operator==(const VectorSet& other) const { return number == other.number && vector == other.vector; }
};

// Run details that only the real program has.
struct SimulatorReport {
    uint16_t psp_segment = 0;
    uint16_t load_segment = 0;
    std::vector<VectorSet> vector_sets;     // every INT 21h/25h, in order
    std::vector<std::string> errors;        // model violations, also reported as test failures
    bool wrote_video = false;               // any write into either video buffer
    int allocations = 0;                    // INT 21h/48h calls
    int stack_bytes_used = 0;               // deepest use of the program's own stack
    // At the exit (INT 21h/4Ch): scripted keys still in the keyboard buffer,
    // and a Ctrl+Break that DOS noted and has not yet acted on; either would
    // reach the shell.
    size_t keys_left = 0;
    bool break_left_pending = false;
};

class Simulator : public Machine {
public:
    const char* name() const override { return "pc_simulator"; }
    // The real program's page is the PC's; another height fails the run.
    bool takes_page_rows() const override { return false; }
    Outcome run(const std::vector<uint8_t>& image, const std::vector<Key>& keys,
                const RunOptions& options = {}) override;
    // Runs a program file as DOS would load it.
    Outcome run_exe(const std::vector<uint8_t>& exe, const std::vector<Key>& keys, const RunOptions& options = {});

    // The processor whose FLAGS behaviour PUSHF shows (the start-up CPU check).
    Cpu cpu = Cpu::i386;
    // Port 0x3DA reads 0xFF, as on a monochrome adapter that has no such port.
    bool status_port_floats = false;
    const SimulatorReport& report() const { return report_; }

private:
    SimulatorReport report_;
};

// The simulator the scenario tables run on.
Simulator& pc_simulator();

}  // namespace machine
