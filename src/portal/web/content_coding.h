// SPDX-License-Identifier: GPL-3.0-or-later
// Compressed answers: gzip, which every browser takes, made once for an answer that is kept
// and served to each client that says it accepts it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "portal/http/http_request.h"

namespace tankrusch::portal::web {

// The bytes in gzip's format; nothing when compressing failed.
std::optional<std::string> gzipped(std::string_view bytes);

// Whether the request's Accept-Encoding takes gzip (by name or "*", with a weight above 0).
bool acceptsGzip(const HttpRequest& request);

}  // namespace tankrusch::portal::web
