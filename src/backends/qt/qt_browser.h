// SPDX-License-Identifier: GPL-3.0-or-later
// QtBrowser: opens web pages in the user's browser through the desktop's URL handler.
#pragma once

#include "platform/browser.h"

namespace tankrusch {

class QtBrowser final : public Browser {
  public:
    void open(const std::string& address) override;
};

}  // namespace tankrusch
