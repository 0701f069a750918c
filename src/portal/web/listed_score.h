// SPDX-License-Identifier: GPL-3.0-or-later
// The listed score a page's ?score=ID names: only a listed score's game (its video, its
// record) is public.
#pragma once

#include <optional>

#include "portal/http/http_request.h"
#include "portal/service/scores.h"

namespace tankrusch::portal::web {

// The id the parameter names; nothing when it is no positive decimal number.
std::optional<long long> namedScore(const HttpRequest& request);
// Nothing when the parameter is no positive decimal id or its score is not listed.
std::optional<ScoreEntry> listedScore(ScoreService& scores, const HttpRequest& request);

}  // namespace tankrusch::portal::web
