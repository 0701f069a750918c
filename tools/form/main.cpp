// SPDX-License-Identifier: GPL-3.0-or-later
// tankrusch-form: writes submission bodies with the game's own encoder, so that scripts
// that post scores without playing send exactly what the game sends.
//
//   tankrusch-form --key 16HEX  < values
//
// Each line of standard input holds the nine plain values f1 to f9 (user name, game number,
// password, score, play time, speed count, processor text, program checksum, program size)
// separated by tabs, as bytes (Latin-1 for the texts); each line of output is the body for
// one input line. Exits 0, or 2 for a wrong command line or an input line without exactly
// nine values (naming its number).
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "protocol/scramble.h"
#include "protocol/submission_form.h"

using namespace tankrusch;

namespace {

constexpr int usageError = 2;

int usage(const std::string& problem) {
    std::fprintf(stderr, "tankrusch-form: %s\nusage: tankrusch-form --key 16HEX < values\n",
                 problem.c_str());
    return usageError;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string_view(argv[1]) != "--key") {
        return usage("--key and the field key are required");
    }
    std::optional<FieldKey> key = fieldKeyFromHex(argv[2]);
    if (!key) return usage("the field key must be 16 hex digits");
    std::string line;
    for (int number = 1; std::getline(std::cin, line); ++number) {
        FormValues values;
        std::size_t field = 0;
        std::size_t at = 0;
        for (; field < values.size(); ++field) {
            std::size_t tab = line.find('\t', at);
            values[field] = line.substr(at, tab == std::string::npos ? tab : tab - at);
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        if (field != values.size() - 1) {
            return usage("line " + std::to_string(number) + " does not hold nine values");
        }
        std::cout << encodeSubmissionForm(values, *key) << '\n';
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
