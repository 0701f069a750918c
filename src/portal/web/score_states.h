// SPDX-License-Identifier: GPL-3.0-or-later
// Where a score stands, in the words its owner is shown on "Mitt konto": "Verifieras…"
// while its record waits for its replay, "Verifierad" once listed, otherwise why it is not
// listed, each reason as a short Swedish sentence.
#pragma once

#include <string>

#include "portal/service/scores.h"

namespace tankrusch::portal::web {

std::string scoreStateText(const ScoreEntry& entry);

}  // namespace tankrusch::portal::web
