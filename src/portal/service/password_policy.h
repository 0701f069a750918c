// SPDX-License-Identifier: GPL-3.0-or-later
// Which passwords are too easy to guess: the words of a list of common passwords and
// dictionary words (Debian's cracklib dictionary, /usr/share/dict/cracklib-small, by
// default), also spelt with digits or signs for letters ("p@ssw0rd") or with digits or signs
// after them ("sommar2027!"), a short piece said again and again ("12121212", "abcabcab"),
// a run of the keyboard's digits or the alphabet, and the account's own address or the
// part before its @. Compared without regard to case.
//
// Beyond these rules, a password-strength estimator guesses as an attacker would, from its
// own lists of passwords, names and English words, keyboard patterns, dates and repeats, and
// from a dictionary of ours: the account's address, the game's and portal's names, common
// Swedish words and the list above. What it expects to find within a million guesses (what
// an online guesser gets through, however slowly) is refused.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tankrusch::portal {

inline constexpr char defaultCommonPasswords[] = "/usr/share/dict/cracklib-small";

// The guesses below which a password is refused, as a power of two: a million.
inline constexpr double fewestGuessBits = 19.94;

class PasswordPolicy {
  public:
    // No list: the rules and the estimator with its own lists and the Swedish words.
    PasswordPolicy();
    // One word a line; throws std::runtime_error when the file cannot be read.
    explicit PasswordPolicy(const std::string& listFile);

    bool tooEasy(std::string_view password, std::string_view email) const;
    // The estimator's guesses for the password (UTF-8), as a power of two.
    double guessBits(std::string_view password, std::string_view email) const;
    std::size_t listed() const { return common.size(); }

  private:
    bool listedWord(const std::string& word) const;  // also with its digits read as letters

    std::unordered_set<std::string> common;
    // The estimator's dictionary of ours, most likely first.
    std::vector<std::string> dictionary;
};

}  // namespace tankrusch::portal
