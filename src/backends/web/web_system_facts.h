// SPDX-License-Identifier: GPL-3.0-or-later
// The client facts' machine as a page sees it. What a browser cannot know has fixed values:
// the processor is "wasm32", and the program's file is the game's .wasm, fetched again from
// the portal, so that its facts are those the portal registered for its web build.
#pragma once

#include "platform/system_facts.h"

namespace tankrusch {

class WebSystemFacts final : public SystemFacts {
  public:
    std::int64_t monotonicSeconds() override;
    std::string processorMachine() override { return "wasm32"; }
    std::string executablePath() override;
    bool readFile(const std::string& path,
                  const std::function<void(std::span<const std::uint8_t>)>& chunk) override;
};

}  // namespace tankrusch
