// SPDX-License-Identifier: GPL-3.0-or-later
// Words a Swedish player builds a password from, most guessed first: the game's and the
// portal's own names, then common Swedish words, names, places and password stems, written
// without å, ä and ö (the estimator reads those as a, a and o).
#pragma once

#include <string>
#include <vector>

namespace tankrusch::portal {

const std::vector<std::string>& swedishWords();

}  // namespace tankrusch::portal
