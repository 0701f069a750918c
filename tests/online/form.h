// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a submitted form back in tests: its fields in order, and the scrambled values
// reversed with the key (independently of the code under test).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/scramble.h"

namespace tankrusch::testing {

inline std::vector<std::pair<std::string, std::string>> formFields(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string field = body.substr(start, end - start);
        std::size_t equals = field.find('=');
        fields.emplace_back(field.substr(0, equals),
                            equals == std::string::npos ? "" : field.substr(equals + 1));
        start = end + 1;
    }
    return fields;
}

// Nothing when the text is not pairs of the digits 0-9 and A-F.
inline std::optional<std::string> unscramble(const std::string& hex, const FieldKey& key) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string plain;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int byte = 0;
        for (char c : hex.substr(i, 2)) {
            if (c >= '0' && c <= '9')
                byte = byte * 16 + (c - '0');
            else if (c >= 'A' && c <= 'F')
                byte = byte * 16 + (c - 'A' + 10);
            else
                return std::nullopt;
        }
        plain += static_cast<char>(byte ^ key[(i / 2) % 8]);
    }
    return plain;
}

}  // namespace tankrusch::testing
