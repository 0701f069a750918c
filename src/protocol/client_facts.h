// SPDX-License-Identifier: GPL-3.0-or-later
// ClientFacts: what a submission tells the portal about the machine and the program: a
// speed count, a processor text and two facts about the program's own executable file.
//
// Called by the submission while it builds the form, in the order speed, processor,
// program file; nothing is kept between submissions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/crc32.h"
#include "platform/system_facts.h"

namespace tankrusch {

// The integrity facts of the program file, both 0 when it cannot be opened.
struct ProgramFileFacts {
    std::uint32_t checksum = 0;  // CRC-32 of the whole file
    std::uint32_t size = 0;      // its length in bytes, modulo 2^32
};

// The processor type number the portal knows (386, 486, 586, 4000, 21064), 0 for others.
std::int32_t processorTypeNumber(std::string_view machine);
// "CPU INTEL 386", ..., "CPU UNKNOWN" for a type number.
std::string processorText(std::int32_t typeNumber);

class ClientFacts {
  public:
    explicit ClientFacts(SystemFacts& system) : system(system) {}

    // Busy-counts the clock readings of about two whole seconds, after waiting for a fresh
    // second; three to four seconds on the real clock.
    std::int32_t measureSpeed();
    std::string describeProcessor();
    // One pass over the running program's file.
    ProgramFileFacts programFileFacts();

  private:
    SystemFacts& system;
};

}  // namespace tankrusch
