// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/password_policy.h"

#include <zxcvbn.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "portal/service/swedish_words.h"
#include "portal/service/text.h"

namespace tankrusch::portal {

namespace {

// Words shorter than this are no password on their own, only the start of one.
constexpr std::size_t shortestWord = 4;

// "aaaaaaaa", "12121212", "abcabcab": a piece of up to four characters said at least twice
// (the last time perhaps cut short). A long passphrase said twice is left to the other rules.
bool repeated(const std::string& text) {
    for (std::size_t piece = 1; piece <= 4 && 2 * piece <= text.size(); ++piece) {
        bool same = true;
        for (std::size_t i = piece; i < text.size() && same; ++i) same = text[i] == text[i - piece];
        if (same) return true;
    }
    return false;
}

// "p@ssw0rd" is "password" to anyone guessing: the usual digits and signs for letters.
std::string plainLetters(std::string text) {
    for (char& c : text) {
        switch (c) {
            case '0':
                c = 'o';
                break;
            case '1':
                c = 'i';
                break;
            case '3':
                c = 'e';
                break;
            case '4':
            case '@':
                c = 'a';
                break;
            case '5':
            case '$':
                c = 's';
                break;
            case '7':
                c = 't';
                break;
            default:
                break;
        }
    }
    return text;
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

// The estimator knows no å, ä or ö: "kärlek" is "karlek" to it, as to a guesser who tries
// both.
std::string withoutSwedishLetters(std::string_view text) {
    static const std::pair<std::string_view, char> letters[] = {
        {"å", 'a'}, {"ä", 'a'}, {"ö", 'o'}, {"Å", 'A'}, {"Ä", 'A'},
        {"Ö", 'O'}, {"é", 'e'}, {"É", 'E'}, {"ü", 'u'}, {"Ü", 'U'},
    };
    std::string plain;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [letter, ascii] : letters) {
            if (text.substr(i, letter.size()) == letter) {
                plain += ascii;
                i += letter.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) plain += text[i++];
    }
    return plain;
}

}  // namespace

PasswordPolicy::PasswordPolicy() : dictionary(swedishWords()) {}

PasswordPolicy::PasswordPolicy(const std::string& listFile) : PasswordPolicy() {
    std::ifstream file(listFile);
    if (!file) throw std::runtime_error("cannot read the list of common passwords " + listFile);
    std::string line;
    while (std::getline(file, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.size() < shortestWord) continue;
        std::string word = foldCase(line);
        if (common.insert(word).second) dictionary.push_back(word);
    }
}

double PasswordPolicy::guessBits(std::string_view password, std::string_view email) const {
    std::string address = foldCase(email);
    std::string local = address.substr(0, address.find('@'));
    std::vector<const char*> words;
    words.reserve(dictionary.size() + 3);
    // The account's own address first: the likeliest guess of whoever knows it.
    words.push_back(address.c_str());
    words.push_back(local.c_str());
    for (const std::string& word : dictionary) words.push_back(word.c_str());
    words.push_back(nullptr);
    std::string plain = withoutSwedishLetters(password);
    return ZxcvbnMatch(plain.c_str(), words.data(), nullptr);
}

bool PasswordPolicy::listedWord(const std::string& word) const {
    if (common.count(word) != 0) return true;
    std::string plain = plainLetters(word);
    if (common.count(plain) != 0) return true;
    // A 1 stands for an l as often as for an i.
    std::string ells = word;
    std::replace(ells.begin(), ells.end(), '1', 'l');
    return common.count(plainLetters(ells)) != 0;
}

bool PasswordPolicy::tooEasy(std::string_view password, std::string_view email) const {
    if (guessBits(password, email) < fewestGuessBits) return true;
    std::string folded = foldCase(password);
    if (folded.empty() || repeated(folded) || run(folded)) return true;
    std::string address = foldCase(email);
    if (folded == address || folded == address.substr(0, address.find('@'))) return true;
    if (listedWord(folded)) return true;
    // A word with digits or signs after it.
    std::size_t end = folded.size();
    while (end > 0 && !std::isalpha(static_cast<unsigned char>(folded[end - 1])) &&
           static_cast<unsigned char>(folded[end - 1]) < 0x80) {
        --end;
    }
    if (end == 0) return false;
    std::string stem = folded.substr(0, end);
    return end < folded.size() && stem.size() >= shortestWord &&
           (listedWord(stem) || repeated(stem) || run(stem));
}

}  // namespace tankrusch::portal
