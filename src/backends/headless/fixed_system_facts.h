// SPDX-License-Identifier: GPL-3.0-or-later
// System facts for tests: a seconds clock that advances by a set step per reading, a set
// processor name, and files held in memory.
#pragma once

#include <map>
#include <vector>

#include "platform/system_facts.h"

namespace tankrusch {

class FixedSystemFacts final : public SystemFacts {
  public:
    std::int64_t monotonicSeconds() override {
        ++readings;
        std::int64_t reading = seconds;
        // The step is in thousandths of a second per reading, so that many readings can
        // share one second as on a real machine.
        millis += stepMillis;
        seconds += millis / 1000;
        millis %= 1000;
        return reading;
    }
    std::string processorMachine() override { return machine; }
    std::string executablePath() override { return programPath; }
    bool readFile(const std::string& path,
                  const std::function<void(std::span<const std::uint8_t>)>& chunk) override {
        auto it = files.find(path);
        if (it == files.end()) return false;
        chunk(it->second);
        return true;
    }

    std::int64_t seconds = 1'000'000'000;
    std::int64_t millis = 0;
    std::int64_t stepMillis = 1;  // per reading
    long readings = 0;
    std::string machine = "x86_64";
    std::string programPath = "/opt/tankrusch/bin/tankrusch";
    std::map<std::string, std::vector<std::uint8_t>> files;
};

}  // namespace tankrusch
