// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a web page in the user's browser.
//
// Called by the menu commands and the registration dialog with a complete address
// ("http://host/path"). Promised: returns at once; whether a page could be shown is not
// reported. The address is handed to the desktop's URL handler, never to a shell.
#pragma once

#include <string>

namespace tankrusch {

class Browser {
  public:
    virtual ~Browser() = default;
    virtual void open(const std::string& address) = 0;
};

}  // namespace tankrusch
