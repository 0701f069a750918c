// SPDX-License-Identifier: GPL-3.0-or-later
// What the client facts of a submission read from the machine: a monotonic clock in whole
// seconds, the processor, and the bytes of the program's own executable file.
//
// Called by the client facts during a submission, on the thread that runs the submission.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace tankrusch {

class SystemFacts {
  public:
    virtual ~SystemFacts() = default;

    // Whole seconds of a monotonic clock (a step of the calendar changes nothing); each call
    // is a fresh reading, rising by one at every second boundary.
    virtual std::int64_t monotonicSeconds() = 0;

    // The machine's processor architecture as the kernel names it ("i686", "x86_64", ...).
    virtual std::string processorMachine() = 0;

    // The full path of the running program's executable file.
    virtual std::string executablePath() = 0;

    // Reads the file from start to end, handing its bytes to `chunk` piece by piece. False
    // when the file cannot be opened (nothing is handed over then).
    virtual bool readFile(const std::string& path,
                          const std::function<void(std::span<const std::uint8_t>)>& chunk) = 0;
};

// The running machine's facts: CLOCK_MONOTONIC, uname(), /proc/self/exe.
class HostSystemFacts final : public SystemFacts {
  public:
    std::int64_t monotonicSeconds() override;
    std::string processorMachine() override;
    std::string executablePath() override;
    bool readFile(const std::string& path,
                  const std::function<void(std::span<const std::uint8_t>)>& chunk) override;
};

}  // namespace tankrusch
