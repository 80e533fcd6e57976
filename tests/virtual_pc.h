// The virtual PC (platform/vpc) as one of the machines the scenarios run on.
#pragma once

#include "tests/machine.h"

namespace machine {

Machine& virtual_pc();

}  // namespace machine
