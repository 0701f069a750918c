// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/menu.h"

namespace tankrusch {

namespace {

// Latin-1 bytes: \xe4 is a-diaeresis.
constexpr MenuItem gameItems[] = {
    {command::newGame, "Starta nytt spel (F1)"},
    {command::gameRules, "Spelregler"},
    {command::quit, "Avsluta (Alt-F4)"},
};

// Both entries lead to the information dialog; they differ only in the text index that menuCommand
// stores before requesting it.
constexpr MenuItem competitionItems[] = {
    {command::competitionRules, "T\xe4vlingsregler"},
    {command::aboutPortal, "Om Brisko"},
};

// Only the first entry needs a controller; the other three open web pages and work without a game.
constexpr MenuItem onlineItems[] = {
    {command::registerScore, "Registrera high-score"},
    {command::challengeFriends, "Utmana dina v\xe4nner"},
    {command::sponsorHome, "Bes\xf6k Telvos hemsida"},
    {command::portalHome, "Surfa till Briskosajten"},
};

constexpr MenuPopup popups[] = {
    {"Spel", gameItems},
    {"T\xe4vling", competitionItems},
    {"Koppla upp", onlineItems},
};

}  // namespace

std::span<const MenuPopup> mainMenu() {
    // The span views a static array, so it stays valid for the whole run.
    return popups;
}

}  // namespace tankrusch
