// SPDX-License-Identifier: GPL-3.0-or-later
// Requests whose length or target two servers could read two ways: a proxy in front and the
// portal must never disagree on where one request ends and the next begins, so such a
// request is refused and its connection closed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tankrusch::portal {

// What makes the request's framing ambiguous; empty when nothing does. `http11`: the request
// line said HTTP/1.1, which requires exactly one Host field.
std::string framingProblem(const std::vector<std::pair<std::string, std::string>>& headers,
                           bool http11);

}  // namespace tankrusch::portal
