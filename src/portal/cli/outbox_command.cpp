// SPDX-License-Identifier: GPL-3.0-or-later
#include <ostream>

#include "portal/cli/command.h"
#include "portal/service/text.h"

namespace tankrusch::portal::cli {

// Prints the mails kept in the outbox for the operator. The subcommand is parsed first, then a
// session is opened and its services give a warning about capped mails and the list of entries.
// The warning comes before the list and is left out when there is none. The command only reads the
// entries and returns 0; failures leave it as exceptions.
int runOutbox(CommandContext& context) {
    std::optional<ParsedSubCommand> command = parseSubCommand(
        context, "outbox",
        {{"list",
          "",
          "Shows the mails that were not sent: all of them when no SMTP relay is set, else "
          "the ones the relay refused, with the reason.",
          0,
          {}}});
    // No parsed command means there is nothing left to do here, so the database is not opened.
    if (!command) return 0;
    OperatorSession session = openOperatorSession(command->options, context);
    std::string capped = cappedMailsWarning(session.services->mailLimits.capped());
    if (!capped.empty()) context.out << capped << "\n\n";
    std::vector<OutboxEntry> entries = session.services->outbox.list();
    // Silence would leave the operator guessing whether the command worked.
    if (entries.empty()) context.out << "The outbox is empty: no mail waits to be sent.\n";
    for (const OutboxEntry& entry : entries) {
        // What a visitor typed reaches the terminal only as printable text.
        context.out << "Mail " << entry.id << ", " << formatTime(entry.createdAt) << "\n"
                    << "To: " << printableText(entry.mail.recipient) << "\n"
                    << "Subject: " << printableText(entry.mail.subject) << "\n";
        // An entry without a failure text gets no reason line.
        if (!entry.failure.empty())
            context.out << "Not sent: " << printableText(entry.failure) << "\n";
        context.out << "\n" << printableText(entry.mail.body, true) << "\n";
    }
    return 0;
}

}  // namespace tankrusch::portal::cli
