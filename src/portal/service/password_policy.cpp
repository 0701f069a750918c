// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/password_policy.h"

#include <fstream>
#include <stdexcept>

#include "portal/service/text.h"

namespace tankrusch::portal {

namespace {

// Words shorter than this are no password on their own, only the start of one.
constexpr std::size_t shortestWord = 4;

bool oneCharacter(const std::string& text) {
    return text.find_first_not_of(text.front()) == std::string::npos;
}

// "12345678", "87654321", "abcdefgh": each character one after or one before the last.
bool run(const std::string& text) {
    bool up = true;
    bool down = true;
    for (std::size_t i = 1; i < text.size(); ++i) {
        up = up && text[i] == text[i - 1] + 1;
        down = down && text[i] == text[i - 1] - 1;
    }
    return up || down;
}

}  // namespace

PasswordPolicy::PasswordPolicy(const std::string& listFile) {
    std::ifstream file(listFile);
    if (!file) throw std::runtime_error("cannot read the list of common passwords " + listFile);
    std::string line;
    while (std::getline(file, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.size() >= shortestWord) common.insert(foldCase(line));
    }
}

bool PasswordPolicy::tooEasy(std::string_view password, std::string_view email) const {
    std::string folded = foldCase(password);
    if (folded.empty() || oneCharacter(folded) || run(folded)) return true;
    std::string address = foldCase(email);
    if (folded == address || folded == address.substr(0, address.find('@'))) return true;
    if (common.count(folded) != 0) return true;
    // A word with digits or signs after it.
    std::size_t end = folded.size();
    while (end > 0 && !std::isalpha(static_cast<unsigned char>(folded[end - 1])) &&
           static_cast<unsigned char>(folded[end - 1]) < 0x80) {
        --end;
    }
    if (end == 0) return false;
    std::string stem = folded.substr(0, end);
    return end < folded.size() && stem.size() >= shortestWord &&
           (common.count(stem) != 0 || oneCharacter(stem) || run(stem));
}

}  // namespace tankrusch::portal
