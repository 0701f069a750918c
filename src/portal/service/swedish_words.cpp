// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/swedish_words.h"

#include <sstream>

namespace tankrusch::portal {

namespace {

// One text, words apart by blanks, in the order an online guesser would try them.
constexpr char wordText[] = R"(
tankrusch telvo brisko briskosajten telvotankrusch tankrush mjolkbil tankbil mjolk
mjolkpaket mjolkkartong tanken tank boll bollen spel spelet highscore rekord poang
losenord losen hemligt hemlig hemlis kodord koden kod nyckel ingen inget
sommar vinter varen hosten host sol solen regn sno midsommar jul julafton
nyar pask paskafton fredag lordag sondag mandag tisdag onsdag torsdag helg ledig
januari februari mars april maj juni juli augusti september oktober november december
hej hejsan hejhej tjena tjenare halla hallo tack varsagod valkommen godmorgon godnatt
karlek alskling alskar alskadig puss kram hjarta hjartat sotnos gubben gumman
mamma pappa mormor farmor morfar farfar syster bror broder dotter son barn familj
sverige svensk svenska svenne stockholm goteborg malmo uppsala vasteras orebro
linkoping helsingborg jonkoping norrkoping lund umea gavle boras sundsvall eskilstuna
karlstad vaxjo halmstad trollhattan ostersund kalmar kiruna visby gotland oland
skane norrland lappland dalarna smaland varmland halland blekinge
fotboll hockey ishockey bandy innebandy handboll golf tennis ridning skidor slalom
aik djurgarden hammarby ifkgoteborg malmoff frolunda farjestad brynas lulea modo
volvo saab scania ikea ericsson abba roxette
kalle anka kalleanka pelle olle nisse lasse janne bosse kjelle sven erik lars karl
johan anders per nils jan hans peter mikael stefan fredrik daniel andreas magnus
jonas mattias thomas martin patrik marcus niklas oskar viktor emil axel gustav lucas
liam elias hugo alexander william adam noah ludvig filip isak anton olof arvid
anna maria karin kristina lena sara emma elin ida julia linnea hanna ebba alice
maja elsa wilma astrid saga freja klara ella vera agnes selma stina malin sofia
lisa eva ingrid birgitta margareta ulla gunilla annika camilla jenny johanna
katt katten kattis hund hunden hast hasten vovve jycke kisse misse mus ko kon gris
fagel kanin hamster fisk bjorn varg alg rav lo orm haj
blomma blommor ros tulpan skog skogen sjo sjon hav havet berg fjall strand stranden
himmel stjarna stjarnan mane manen moln vind eld vatten jord sten trad gran tall
bil bilen bat baten hus huset stuga stugan hem hemma skola skolan jobb jobbet
arbete dator datorn internet mobil telefon musik gitarr piano dans dansa sjunga
glass godis choklad kaka kakor bulle bullar kanelbulle fika kaffe ost smor brod
korv kottbullar pizza pasta potatis sill lax kraftor jordgubbe jordgubbar blabar
lingon hallon apple aplen banan citron
rod rott bla blatt gul gult gron gront svart vit vitt rosa lila orange gra
ett tva tre fyra fem sex sju atta nio tio elva tolv hundra tusen
stor liten lilla glad ledsen arg snall dum fin vacker stark snabb kul roligt
bast basta vinnare vinna vinst vinsten kung kungen drottning prins prinsessa
drake draken riddare trollkarl troll tomte tomten angel djavul gud jesus
frihet lycka lyckan hopp tro mitt min mina ditt din dina jag du vi ni
)";

}  // namespace

// Splits the word text once, on the first call, and hands every caller the same vector. The
// reference stays valid while the program runs, so a caller can keep it without copying the list.
const std::vector<std::string>& swedishWords() {
    // A local static is initialised once even when several threads make the first call together;
    // the others wait until the list is complete. Filling it inside a lambda lets the vector
    // itself be const.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> all;
        // Reading with >> skips blanks and line breaks alike, so the line break that opens the raw
        // string and the ends of its lines give no empty words. A word must therefore not hold a
        // blank itself: it would become two entries.
        std::istringstream text(wordText);
        std::string word;
        while (text >> word) all.push_back(word);
        // The order of the text is kept, so a word's index is its rank: "tankrusch" is at 0,
        // "telvo" at 1 and "brisko" at 2. A word added to the text moves all later ones down by
        // one. Nothing is sorted or checked for duplicates here, so a word written twice would
        // appear at both ranks.
        return all;
    }();
    return words;
}

}  // namespace tankrusch::portal
