// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/score_states.h"

#include <string_view>

#include "portal/service/game_replay.h"

namespace tankrusch::portal::web {

namespace {

constexpr char verifying[] = "Verifieras…";

// The sentence of one reason; some reasons end in details (what the replay reached, which
// score was copied) that the owner is not shown.
std::string sentenceOf(std::string_view reason) {
    struct Known {
        const char* reason;
        const char* sentence;
    };
    static const Known known[] = {
        {reasonInconsistent, "Resultatet ändrades på vägen från spelet."},
        {reasonTampered, "Spelet märkte att dess räknare hade ändrats."},
        {reasonUnknownBuild, "Resultatet kom från en version av spelet som vi inte känner."},
        {reasonImplausible, "Poängen är högre än speltiden räcker till."},
        {reasonUnconfirmed, "Din e-mailadress är inte bekräftad än."},
        {reasonNoRecord, "Spelet skickade ingen inspelning av omgången."},
        {reasonReplayPending, verifying},
        {reasonRecordMalformed, "Inspelningen av omgången gick inte att läsa."},
        {reasonRecordTooLarge, "Inspelningen av omgången var för stor."},
        {reasonRecordTooLong, "Inspelningen är längre än speltiden."},
        {reasonReplayTooLong, "Omgången är längre än vi spelar upp."},
        {reasonRecordTampered, "Spelet märkte att dess räknare hade ändrats."},
        {reasonNotReproduced, "När vi spelar upp omgången når den inte poängen."},
        {reasonSameGame, "Omgången är densamma som ett annat kontos."},
        {reasonTooManyTicks, "Inspelningen har fler bildrutor än speltiden rymmer."},
        {reasonPlayTimeTooLong, "Speltiden är längre än inspelningen."},
    };
    for (const Known& k : known) {
        if (reason.starts_with(k.reason)) return k.sentence;
    }
    return "Tävlingsledningen granskar resultatet.";
}

}  // namespace

std::string scoreStateText(const ScoreEntry& entry) {
    if (entry.state == ScoreState::rejected) return "Underkänt av tävlingsledningen.";
    if (entry.state == ScoreState::listed) {
        if (entry.replay.state == ReplayState::verified) return "Verifierad";
        // Listed without a record, where none is required: as the list marks it.
        return entry.flagReasons.empty() ? "Ej uppspelad" : "Godkänt av tävlingsledningen.";
    }
    std::string text;
    std::string_view reasons = entry.flagReasons;
    while (!reasons.empty()) {
        std::size_t end = reasons.find("; ");
        std::string sentence = sentenceOf(reasons.substr(0, end));
        reasons = end == std::string_view::npos ? std::string_view() : reasons.substr(end + 2);
        // Waiting for its replay says nothing while another reason keeps it off the list.
        if (sentence == verifying || text.find(sentence) != std::string::npos) continue;
        text += (text.empty() ? "" : " ") + sentence;
    }
    return text.empty() ? verifying : text;
}

}  // namespace tankrusch::portal::web
