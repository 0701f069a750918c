// SPDX-License-Identifier: GPL-3.0-or-later
// A tankrusch-sim script of any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script.h"

using namespace tankrusch;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sim::parseScript(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
