// SPDX-License-Identifier: GPL-3.0-or-later
// What the player's account page says of the operators' decisions on the player's scores:
// one line each, with the reason the operator gave.
#pragma once

#include <string>
#include <vector>

#include "portal/service/score_review.h"

namespace tankrusch::portal::web {

void addDecisionLines(std::vector<std::string>& lines, const std::vector<ScoreDecision>& decisions);

}  // namespace tankrusch::portal::web
