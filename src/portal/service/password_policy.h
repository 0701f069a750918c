// SPDX-License-Identifier: GPL-3.0-or-later
// Which passwords are too easy to guess: the words of a list of common passwords and
// dictionary words (Debian's cracklib dictionary, /usr/share/dict/cracklib-small, by
// default), also spelt with digits or signs for letters ("p@ssw0rd") or with digits or signs
// after them ("sommar2027!"), a short piece said again and again ("12121212", "abcabcab"),
// a run of the keyboard's digits or the alphabet, and the account's own address or the
// part before its @. Compared without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace tankrusch::portal {

inline constexpr char defaultCommonPasswords[] = "/usr/share/dict/cracklib-small";

class PasswordPolicy {
  public:
    // No list: only the rules.
    PasswordPolicy() = default;
    // One word a line; throws std::runtime_error when the file cannot be read.
    explicit PasswordPolicy(const std::string& listFile);

    bool tooEasy(std::string_view password, std::string_view email) const;
    std::size_t listed() const { return common.size(); }

  private:
    bool listedWord(const std::string& word) const;  // also with its digits read as letters

    std::unordered_set<std::string> common;
};

}  // namespace tankrusch::portal
