// The machines every scenario table runs on.
#pragma once

#include <vector>

#include "tests/machine.h"

namespace machine {

std::vector<Machine*> all_machines();

}  // namespace machine
