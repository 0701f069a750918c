// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/score_facts.h"

namespace tankrusch::portal {

// Copies a submitted form field by field into a ScoreFacts, checking nothing; only the address
// comes from the caller, taken by value so that it can be moved into the result.
ScoreFacts scoreFacts(const SubmissionForm& form, std::string address) {
    ScoreFacts facts;
    facts.score = form.score;
    facts.playTime = form.playTime;
    facts.speedCount = form.speedCount;
    facts.processor = form.processor;
    facts.programChecksum = form.programChecksum;
    facts.programSize = form.programSize;
    facts.consistencyFirst = form.consistencyFirst;
    facts.consistencySecond = form.consistencySecond;
    facts.consistent = form.consistent;
    facts.address = std::move(address);
    return facts;
}

}  // namespace tankrusch::portal
