/*
 * Adapts the virtual PC to the Machine interface: each run goes straight to vpc::run, and
 * virtual_pc returns one shared instance built on its first call.
 */
#include "tests/virtual_pc.h"

#include "platform/vpc/virtual_pc.h"

namespace machine {

namespace {

class VirtualPcMachine : public Machine {
public:
    const char* name() const override { return "VirtualPc"; }
    bool takes_page_rows() const override { return true; }
    Outcome run(const std::vector<uint8_t>& image, const std::vector<Key>& keys,
                const RunOptions& options) override
    {
        return vpc::run(image, keys, options);
    }
};

}  // namespace

Machine& virtual_pc()
{
    static VirtualPcMachine instance;
    return instance;
}

}  // namespace machine
