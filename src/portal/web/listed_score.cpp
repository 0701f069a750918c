// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/listed_score.h"

#include <charconv>
#include <string>

namespace tankrusch::portal::web {

// Finds the score a request names in two steps: the parameter is read as an id, and the store is
// asked only when that succeeds.
std::optional<long long> namedScore(const HttpRequest& request) {
    const std::string text = request.param("score");
    long long id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // "42" gives 42; an empty text, "42x", "0", "-5" and a number too large for long long give
    // nothing.
    if (error != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
    return id;
}

std::optional<ScoreEntry> listedScore(ScoreService& scores, const HttpRequest& request) {
    std::optional<long long> id = namedScore(request);
    if (!id) return std::nullopt;
    std::optional<ScoreEntry> entry = scores.find(*id);
    // An unknown id and an unlisted score look the same to the caller.
    if (!entry || entry->state != ScoreState::listed) return std::nullopt;
    return entry;
}

}  // namespace tankrusch::portal::web
