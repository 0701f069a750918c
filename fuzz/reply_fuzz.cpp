// SPDX-License-Identifier: GPL-3.0-or-later
// A portal reply of any bytes, parsed into the record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocol/submission.h"

using namespace tankrusch;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HighScoreRecord record;
    parseReply(std::string_view(reinterpret_cast<const char*>(data), size), record);
    return 0;
}
