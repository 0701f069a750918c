// SPDX-License-Identifier: GPL-3.0-or-later
#include <fstream>

#include "portal/cli/command.h"

namespace tankrusch::portal::cli {

namespace {

// Declares the mail options of the portal and turns their parsed values into the settings for an
// SMTP relay. smtpSettings reads its values by the option names mailOptions defines, so the two
// must change together. The relay's password comes from the first line of a file, with a trailing
// carriage return cut off. Bad option values end in UsageError, an unreadable password file in
// RunError.
std::string readSecret(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw RunError("cannot read the password file " + path);
    std::string secret;
    std::getline(file, secret);
    while (!secret.empty() && (secret.back() == '\r' || secret.back() == '\n')) secret.pop_back();
    return secret;
}

}  // namespace

std::vector<OptionDefinition> mailOptions() {
    return {
        {"smtp-url", "URL",
         "SMTP relay smtp://HOST:PORT or smtps://HOST:PORT; without one every mail goes to the "
         "outbox (tankrusch-portal outbox list)",
         "none", true, "smtps://mail.example:465"},
        {"smtp-user", "NAME", "user name at the relay", "", true, "portal"},
        {"smtp-password-file", "FILE",
         "file holding the relay's password, readable by the service's user only, so that the "
         "password is neither on a command line nor in the settings",
         "", true, "/etc/tankrusch-portal/smtp-password"},
        {"smtp-tls", "MODE",
         "starttls, or none for a plain relay on the same machine or network, for smtp:// URLs",
         "starttls", true, "starttls"},
        {"mail-from", "ADDRESS", "the sender of the portal's mails", "tankrusch-portal@localhost",
         true, "tankrusch-portal@brisko.example"},
    };
}

std::optional<SmtpSettings> smtpSettings(const Options& options) {
    std::optional<std::string> url = options.value("smtp-url");
    // Without a URL the function ends here, so the other mail options are neither checked nor
    // read, the password file included.
    if (!url) return std::nullopt;
    SmtpSettings smtp;
    smtp.url = *url;
    if (url->rfind("smtp://", 0) != 0 && url->rfind("smtps://", 0) != 0) {
        throw UsageError("--smtp-url must begin with smtp:// or smtps://");
    }
    smtp.user = options.value("smtp-user", "");
    if (std::optional<std::string> file = options.value("smtp-password-file")) {
        smtp.password = readSecret(*file);
    }
    smtp.tls = options.value("smtp-tls", "starttls");
    if (smtp.tls != "starttls" && smtp.tls != "none") {
        throw UsageError("--smtp-tls must be starttls or none");
    }
    smtp.from = options.value("mail-from", "tankrusch-portal@localhost");
    return smtp;
}

}  // namespace tankrusch::portal::cli
