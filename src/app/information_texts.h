// SPDX-License-Identifier: GPL-3.0-or-later
// The three texts of the information dialog, as the program holds them: Latin-1 bytes, every
// line (the last one too) ending in CR LF, an empty line being a CR LF alone.
#pragma once

#include <cstdint>
#include <string_view>

namespace tankrusch {

inline constexpr std::int32_t gameRulesText = 0;
inline constexpr std::int32_t competitionRulesText = 1;
inline constexpr std::int32_t portalText = 2;
inline constexpr std::int32_t informationTextCount = 3;

// The text for index 0 to 2; an empty view for any other index.
std::string_view informationText(std::int32_t index);

}  // namespace tankrusch
