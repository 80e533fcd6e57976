/*
 * Hands out the virtual PC, then the PC simulator, as test machines.
 */
#include "tests/machines.h"

#include "tests/simulator.h"
#include "tests/virtual_pc.h"

namespace machine {

std::vector<Machine*> all_machines()
{
    return {
        &virtual_pc(),
        &pc_simulator(),
    };
}

}  // namespace machine
