// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/client_facts.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tankrusch {

std::int32_t processorTypeNumber(std::string_view machine) {
    // 32-bit x86 is told by its class; Pentium and every later 32-bit x86 report 586.
    if (machine == "i386") return 386;
    if (machine == "i486") return 486;
    if (machine == "i586" || machine == "i686") return 586;
    if (machine == "mips" || machine == "mipsel") return 4000;
    if (machine == "alpha") return 21064;
    return 0;
}

std::string processorText(std::int32_t typeNumber) {
    switch (typeNumber) {
        case 386:
            return "CPU INTEL 386";
        case 486:
            return "CPU INTEL 486";
        case 586:
            return "CPU INTEL PENTIUM";
        case 4000:
            return "CPU MIPS R4000";
        case 21064:
            return "CPU ALPHA 21064";
        default:
            return "CPU UNKNOWN";
    }
}

std::int32_t ClientFacts::measureSpeed() {
    std::int64_t t = system.monotonicSeconds();
    while (system.monotonicSeconds() <= t + 1) {
    }
    std::int64_t t0 = system.monotonicSeconds();
    // A fast machine can read a cheap clock more than 2^31 times in two seconds: counted
    // wide and capped, so the count never wraps to a negative number.
    std::int64_t count = 0;
    std::int64_t r = system.monotonicSeconds();
    while (r <= t0 + 1) {
        ++count;
        r = system.monotonicSeconds();
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX));
}

std::string ClientFacts::describeProcessor() {
    return processorText(processorTypeNumber(system.processorMachine()));
}

ProgramFileFacts ClientFacts::programFileFacts() {
    Crc32 crc;
    std::uint64_t size = 0;
    bool opened =
        system.readFile(system.executablePath(), [&](std::span<const std::uint8_t> bytes) {
            crc.add(bytes);
            size += bytes.size();
        });
    if (!opened) return {};
    return {crc.value(), static_cast<std::uint32_t>(size)};
}

}  // namespace tankrusch
