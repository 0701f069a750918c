// SPDX-License-Identifier: GPL-3.0-or-later
#include <ostream>

#include "portal/cli/command.h"
#include "portal/replay/game_video.h"
#include "portal/service/score_review.h"

namespace tankrusch::portal::cli {

namespace {

// Lets the operator list scores, approve or reject one, and get a score's input record as raw
// bytes or as a video. A table of subcommands is parsed first, then a session is opened that all
// of them share. The list returns early; the others work on the score whose ID is the first
// positional argument. A missing score or record ends in RunError.
const char* replayText(ReplayState state) {
    switch (state) {
        case ReplayState::none:
            return "not replayed";
        case ReplayState::pending:
        case ReplayState::running:
            return "replay pending";
        case ReplayState::verified:
            return "verified by replay";
        case ReplayState::failed:
            return "replay failed";
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, so a
    // compiler can warn when a new state is not handled.
    return "not replayed";
}

}  // namespace

int runScores(CommandContext& context) {
    std::optional<ParsedSubCommand> command = parseSubCommand(
        context, "scores",
        {{"list",
          "",
          "Lists the stored scores, newest first, with their state and the reasons a flagged "
          "one is not listed.",
          0,
          {{"flagged", "", "only the flagged scores, for review", "", false}}},
         {"approve",
          "ID",
          "Lists a flagged (or rejected) score.",
          1,
          {{"reason", "TEXT", "why, shown to the player on Mitt konto", "", false}}},
         {"reject",
          "ID",
          "Takes a score off the list for good.",
          1,
          {{"reason", "TEXT", "why, shown to the player on Mitt konto", "", false}}},
         {"record",
          "ID",
          "Writes the score's input record, as the game sent it, to standard output "
          "(tankrusch-sim --record FILE plays it).",
          1,
          {}},
         {"video",
          "ID FILE",
          "Renders the score's game from its input record to FILE, a WebM video at 25 frames "
          "per second.",
          2,
          {}}});
    if (!command) return 0;
    const Options& options = command->options;
    OperatorSession session = openOperatorSession(options, context);
    ScoreService& scores = session.services->scores;
    if (command->word == "list") {
        context.out
            << "ID\tSTATE\tSCORE\tPLAY TIME\tE-MAIL\tNAME\tSUBMITTED\tADDRESS\tREASONS\tREPLAY\n";
        // Each row's fields must stay in the order of the header above. They are split by tabs, so
        // an empty reasons field still keeps the replay state in its column.
        for (const ScoreEntry& entry : scores.list(options.flag("flagged"))) {
            context.out << entry.id << "\t" << scoreStateName(entry.state) << "\t"
                        << entry.facts.score << "\t" << entry.facts.playTime << " ms\t"
                        << entry.email << "\t" << entry.displayName << "\t"
                        << formatTime(entry.submittedAt) << "\t" << entry.facts.address << "\t"
                        << entry.flagReasons << "\t" << replayText(entry.replay.state) << "\n";
        }
        return 0;
    }
    // The list, the one subcommand without positional arguments, has returned by now, so index 0
    // exists.
    long long id = idArgument(options.positional()[0]);
    if (command->word == "record" || command->word == "video") {
        // Both record and video start from the stored bytes, so one lookup and one error serve
        // them.
        std::optional<std::string> record = session.services->records.find(id);
        if (!record) throw RunError("score " + std::to_string(id) + " has no input record kept");
        if (command->word == "record") {
            // Written by size and with nothing added, because the output is the record itself:
            // zero bytes in it are kept and no line break follows.
            context.out.write(record->data(), static_cast<std::streamsize>(record->size()));
            // Flushed before the check, since a full disk may show only when the buffer is
            // written. Otherwise a cut-off record could end with exit code 0.
            context.out.flush();
            if (!context.out) throw RunError("cannot write the record");
            return 0;
        }
        // The table asks for two positional arguments with video, so index 1 is there.
        const std::string& path = options.positional()[1];
        try {
            VideoFacts video = renderGameVideo(*record, path);
            context.out << "score " << id << ": " << video.frames << " frames (" << video.codec
                        << ") in " << path << "\n";
        } catch (const std::runtime_error& e) {
            throw RunError(e.what());
        }
        return 0;
    }
    bool approve = command->word == "approve";
    // False means that no such score exists. The throw comes before keepDecision, so no decision
    // is recorded for an unknown ID.
    if (!(approve ? scores.approve(id) : scores.reject(id))) {
        throw RunError("there is no score " + std::to_string(id));
    }
    // The player's account page tells of the last decision, whoever took it.
    keepDecision(session.services->database, id, approve, options.value("reason", ""),
                 "tankrusch-portal scores", session.services->clock.now());
    // Printed last, after both the score's state and the decision are stored.
    context.out << "score " << id << (approve ? " listed" : " rejected") << "\n";
    return 0;
}

}  // namespace tankrusch::portal::cli
