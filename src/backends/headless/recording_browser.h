// SPDX-License-Identifier: GPL-3.0-or-later
// A browser for tests and tools: records the addresses it was asked to open.
#pragma once

#include <string>
#include <vector>

#include "platform/browser.h"

namespace tankrusch {

class RecordingBrowser final : public Browser {
  public:
    void open(const std::string& address) override { opened.push_back(address); }

    std::vector<std::string> opened;
};

}  // namespace tankrusch
