// SPDX-License-Identifier: GPL-3.0-or-later
// The options' documentation in each form it takes, written from the one table a command
// parses its options with: `--help`, the manual page's options and the commented variables
// of the service's settings file. A new option is documented everywhere by being added.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "portal/cli/options.h"

namespace tankrusch::portal::cli {

// The columns every generated text keeps within.
inline constexpr std::size_t textWidth = 80;

// `text` filled into lines of at most `width` columns: the first line continues a line at
// column `start`, the others begin with `indent` blanks. A word longer than a line stands
// alone on its own.
std::string wrappedText(std::string_view text, std::size_t start, std::size_t indent,
                        std::size_t width = textWidth);

// The options as the tagged paragraphs of a manual page (roff), one per option, in order.
std::string manPageOptions(const std::vector<OptionDefinition>& definitions);

// The settings as commented lines of an environment file: per setting its help, its default
// and `#VARIABLE=example`. Variables `existing` already assigns are left out.
std::string settingsFileEntries(const std::vector<OptionDefinition>& definitions,
                                std::string_view existing);

// `templateText` with the line that holds only `marker` replaced by `replacement`; the
// template unchanged when no line does.
std::string withMarkerReplaced(std::string_view templateText, std::string_view marker,
                               std::string_view replacement);

}  // namespace tankrusch::portal::cli
