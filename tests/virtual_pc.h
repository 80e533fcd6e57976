// The in-process virtual PC: the hosted platform the core runs on in tests.
#pragma once

#include "tests/machine.h"

namespace machine {

Machine& virtual_pc();

}  // namespace machine
