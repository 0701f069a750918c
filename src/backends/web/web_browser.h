// SPDX-License-Identifier: GPL-3.0-or-later
// Opens an address in a new tab of the browser the game runs in.
#pragma once

#include "platform/browser.h"

namespace tankrusch {

class WebBrowser final : public Browser {
  public:
    void open(const std::string& address) override;
};

}  // namespace tankrusch
