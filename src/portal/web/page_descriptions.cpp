// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/page_descriptions.h"

#include <array>
#include <utility>

namespace tankrusch::portal::web {

// Finds the Swedish sentence that PageWriter::write puts into the layout's DESCRIPTION value,
// keyed by the page's template file name. The rows are scanned from the top and compared exactly,
// so a renamed template whose row is not renamed too falls through to the general sentence without
// any error. Keys and texts are views of string literals, so the returned view stays valid for the
// whole run.
std::string_view pageDescription(std::string_view templateName) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> table{{
        {"index.tpl",
         "Topplistan i Telvo Tankrusch!: se vem som har flest poäng i tävlingen och vilka som "
         "vann."},
        {"rules.tpl",
         "Tävlingsreglerna för Telvo Tankrusch!: hur du är med, registrerar din "
         "high-score och vinner."},
        {"signup.tpl",
         "Anmäl dig till Brisko för att registrera din high-score i Telvo Tankrusch!."},
        {"unknown.tpl",
         "Portalen känner inte till användarnamnet: anmäl dig eller få bekräftelsemailet igen."},
        {"forgot.tpl", "Glömt lösenordet? Få ett mail med en länk där du väljer ett nytt."},
        {"confirm.tpl", "Bekräfta din e-mailadress så räknas dina poäng i tävlingen."},
        {"reset.tpl", "Välj ett nytt lösenord till ditt konto hos Brisko."},
        {"challenge.tpl", "Utmana dina vänner med din bästa poäng i Telvo Tankrusch!."},
        {"referrer.tpl",
         "Mitt konto: ange vännen som tipsade dig om spelet och se dina registrerade resultat."},
        {"version.tpl",
         "Det finns en ny version av Telvo Tankrusch!: ladda ner den för att "
         "registrera din high-score."},
        {"video.tpl",
         "Se ett spel i Telvo Tankrusch!, uppspelat av portalen från spelarens "
         "tangenttryckningar."},
    }};
    for (const auto& [name, description] : table)
        if (name == templateName) return description;
    // Reached by templates without a row, such as notice.tpl, spela.tpl and spela-spelet.tpl: they
    // share this sentence instead of getting an empty description.
    return "Telvo Tankrusch! är ett gratisspel från Brisko: spela, registrera din high-score "
           "och tävla om priser.";
}

}  // namespace tankrusch::portal::web
