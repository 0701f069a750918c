// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_browser.h"

#include <emscripten.h>

namespace tankrusch {

namespace {

// clang-format off
EM_JS(void, openAddress, (const char* address),
      { window.open(UTF8ToString(address), "_blank", "noopener"); });
// clang-format on

}  // namespace

void WebBrowser::open(const std::string& address) {
    openAddress(address.c_str());
}

}  // namespace tankrusch
