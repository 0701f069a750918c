// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/information_texts.h"

#include <cstddef>

namespace tankrusch {
namespace {

// The texts are written below in UTF-8 for the reader and held by the program as Latin-1;
// the conversion runs at compile time and fails the build on a character outside Latin-1.
template <std::size_t N>
struct Latin1Text {
    // N is the length of the UTF-8 literal with its terminating zero. Each character takes one
    // byte here and one or two there, so the converted text always fits.
    char bytes[N] = {};
    // Bytes written so far, which may end up below N - 1: u8"på" has N = 4 but a size of 2.
    std::size_t size = 0;
    // Points into this object, so the view is valid only as long as the object is.
    constexpr std::string_view view() const { return {bytes, size}; }
};

// Being consteval, it never runs in the program: a throw that is reached is a compile error, not
// an exception.
template <std::size_t N>
consteval Latin1Text<N> latin1(const char8_t (&utf8)[N]) {
    Latin1Text<N> text;
    // The bound leaves out the terminating zero, which is not part of the text.
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const unsigned lead = utf8[i];
        if (lead < 0x80) {
            // ASCII has the same codes in Latin-1.
            text.bytes[text.size++] = static_cast<char>(lead);
        } else if ((lead == 0xC2 || lead == 0xC3) && i + 2 < N) {
            // Takes the second byte of the pair and moves i past it. Lead bytes 0xC2 and 0xC3
            // cover exactly U+0080 to U+00FF, the upper half of Latin-1.
            const unsigned next = utf8[++i];
            if ((next & 0xC0) != 0x80) throw "broken UTF-8";
            // Joins the low two bits of the lead with the low six of the next byte: å is C3 A5,
            // giving 0xC0 | 0x25 = 0xE5.
            text.bytes[text.size++] = static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
        } else {
            // A typographic quote or a long dash, with lead byte 0xE2, ends up here, so the texts
            // must use plain quotes and hyphens.
            throw "character outside Latin-1";
        }
    }
    return text;
}

// The scores named here are only words: no constant of the game feeds them, so a change to the
// scoring needs a change here too.
constexpr auto gameRules = latin1(
    u8"Telvo Tankrusch!\r\n"
    u8"\r\n"
    u8"Spelet går ut på att tanka tankbilen full med mjölk genom att passa den röda "
    u8"tank-bollen och träffa mjölkpaketen. Ibland läcker mjölkpaketen och då gäller det att "
    u8"fånga droppen som faller ned mot marken.\r\n"
    u8"\r\n"
    u8"Vit droppe ger mjölk i kannan till höger.\r\n"
    u8"Röd droppe ger 111 poäng.\r\n"
    u8"Blå droppe ger klister på tankbilen.\r\n"
    u8"Gul droppe ger en tank-boll till på spelplanen.\r\n"
    u8"Grön droppe ger marken studsförmåga en gång.\r\n"
    u8"\r\n"
    u8"Om du lyckas fylla hela kannan med vita droppar får du en extra tank-boll, så det "
    u8"gäller att ingen mjölk går till spillo! Du får 10 poäng för varje mjölkpaket du "
    u8"träffat och standardmjölken (den röda förpackningen) måste träffas två gånger. Grå "
    u8"brickor går inte att mjölka och ger inga poäng.\r\n"
    u8"\r\n"
    u8"Du styr tankbilen med piltangenterna och lossar tank-bollen med mellanslag.\r\n"
    u8"\r\n"
    u8"Lycka till!\r\n");

// The pieces join into one literal before conversion, so a paragraph is one long line up to its
// \r\n. The space at the end of a piece keeps two words apart.
constexpr auto competitionRules = latin1(
    u8"Tävlingsregler\r\n"
    u8"\r\n"
    u8"Reglerna är väldigt enkla. Du spelar spelet på din dator och när du känner dig redo kan "
    u8"du skicka din high-score genom att använda dig av \"Registrera high-score\" under menyn "
    u8"\"Koppla upp\". Du fyller i ditt användarnamn (ditt e-mail) och ditt lösenord (som du "
    u8"fick när du anmälde dig till Brisko). Ett program läser sedan automatiskt av din "
    u8"high-score. För att kunna registrera ett high-score måste du alltså först vara anmäld "
    u8"till Brisko och ha ett lösenord.\r\n"
    u8"\r\n"
    u8"På Briskos webbplats, som du når via menyn \"Koppla upp\", kan du jämföra dina "
    u8"resultat med dina vänners, beställa fler spel och utmana dina kompisar. Du får "
    u8"uppdatera ditt resultat så ofta du vill. Varje spel har tio vinnare, och priserna "
    u8"skiljer sig från spel till spel. Mer information om priserna hittar du på "
    u8"webbplatsen.\r\n"
    u8"\r\n"
    u8"Dessutom finns det bonuspriser för dina vänners bedrifter. Varje vinnare på "
    u8"high-score-listan uppger vem som skickade spelet till honom eller henne (eller tipsade "
    u8"om Brisko), och den personen vinner också ett pris. Under \"Koppla upp\" finns en "
    u8"funktion där du kan skicka spelet vidare till dina vänner och utmana dem.\r\n"
    u8"\r\n"
    u8"Vinnarna utses när tävlingsperioden är slut. För att delta i tävlingen måste du vara "
    u8"bosatt i Sverige och lämna korrekta uppgifter när du registrerar din high-score. "
    u8"Eventuell skatt på vinsten betalas av vinnaren.\r\n");

constexpr auto aboutPortal = latin1(
    u8"Om Brisko\r\n"
    u8"\r\n"
    u8"Brisko är ett sätt att kombinera nytta med nöje. Genom att använda sig av företagens "
    u8"vilja att marknadsföra sig, har vi genomfört detta projekt på ett sätt som gynnar "
    u8"konsumenten. I stället för vanlig reklam ger vi konsumenten ett roligt gratisspel.\r\n"
    u8"\r\n"
    u8"Brisko är en levande kanal där nya spel kommer ut det ena efter det andra. Du kan "
    u8"prenumerera på kommande spel genom att anmäla dig på Briskos webbplats. Det kostar "
    u8"ingenting, och du kan när som helst säga upp din prenumeration.\r\n"
    u8"\r\n"
    u8"Varje spel är en egen tävling där de som registrerar högst poäng vinner, och de som "
    u8"skickade spelet till vinnarna vinner bonuspriser. Dessutom finns en sammanlagd "
    u8"tävling, \"All Star\", där alla som har spelat samtliga aktuella Brisko-spel rankas "
    u8"efter sina sammanlagda resultat.\r\n"
    u8"\r\n"
    u8"Konceptet Brisko är framtaget av Brisko Interaktiv AB, och spelen är formgivna och "
    u8"utvecklade av Lyktan Spelstudio AB.\r\n"
    u8"\r\n"
    u8"Lycka till med spelandet!\r\n");

}  // namespace

// The view points into constants that last as long as the program, so it can be kept without
// copying. Its bytes are Latin-1, not UTF-8, and must not be passed on as UTF-8.
std::string_view informationText(std::int32_t index) {
    switch (index) {
        case gameRulesText:
            return gameRules.view();
        case competitionRulesText:
            return competitionRules.view();
        case portalText:
            return aboutPortal.view();
        // Any other index, negative ones included, gives an empty view rather than an error.
        default:
            return {};
    }
}

}  // namespace tankrusch
