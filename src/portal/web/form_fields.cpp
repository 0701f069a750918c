// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/form_fields.h"

#include "portal/service/text.h"

namespace tankrusch::portal::web {

// Reads posted fields and prepares text for the answering page. field() builds on rawField(), so a
// missing parameter is an empty string in both, while echo() and gameText() differ in what they do
// with bytes that are not UTF-8.
std::string rawField(const HttpRequest& request, const char* name) {
    return request.hasParam(name) ? request.param(name) : std::string();
}

std::string field(const HttpRequest& request, const char* name) {
    std::string value = rawField(request, name);
    const char* blanks = " \t\r\n";
    std::size_t first = value.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    // For "  a b " first is 2 and the last non-blank is 4, so 3 characters are kept, the inner
    // blank among them.
    return value.substr(first, value.find_last_not_of(blanks) - first + 1);
}

std::string echo(std::string_view text) {
    return utf8Length(text) ? std::string(text) : std::string();
}

// A lone byte E5 is not valid UTF-8, so it is read as Latin-1 "å" and becomes the two bytes C3 A5.
std::string gameText(std::string_view bytes) {
    return utf8Length(bytes) ? std::string(bytes) : latin1ToUtf8(bytes);
}

std::string problemText(AccountProblem problem) {
    // There is no default label, so compilers that check enum switches can point out a new problem
    // left without a text.
    switch (problem) {
        case AccountProblem::none:
        case AccountProblem::emailTaken:  // never told: the forms answer alike
            return {};
        case AccountProblem::badEmail:
            return "Skriv en riktig e-mailadress, till exempel namn@exempel.se (högst 64 "
                   "tecken).";
        case AccountProblem::badPassword:
            return "Lösenordet ska ha 8 till 16 tecken: bokstäver, siffror och andra tecken "
                   "som går att skriva i spelet.";
        case AccountProblem::weakPassword:
            return "Lösenordet är för lätt att gissa (ett vanligt ord eller lösenord, eller din "
                   "e-mailadress). Välj ett annat.";
        case AccountProblem::badDisplayName:
            return "Skriv ett namn på 1 till 40 tecken.";
        case AccountProblem::badReferrer:
            return "Skriv din väns e-mailadress, inte din egen, eller lämna fältet tomt.";
    }
    return {};
}

}  // namespace tankrusch::portal::web
