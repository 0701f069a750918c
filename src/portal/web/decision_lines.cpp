// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/decision_lines.h"

#include "portal/web/dates.h"

namespace tankrusch::portal::web {

// Appends one Swedish sentence for each score decision to the caller's lines, in the order given,
// and leaves what the lines already held.
void addDecisionLines(std::vector<std::string>& lines,
                      const std::vector<ScoreDecision>& decisions) {
    for (const ScoreDecision& decision : decisions) {
        std::string line = "Din poäng " + std::to_string(decision.score) + " från den " +
                           isoDate(decision.submittedAt) + " är " +
                           (decision.approved ? "godkänd" : "underkänd") + " av arrangören";
        // With the reason "för sent" the line ends in ": för sent"; without a reason it ends in a
        // full stop.
        line += decision.reason.empty() ? "." : ": " + decision.reason;
        lines.push_back(line);
    }
}

}  // namespace tankrusch::portal::web
