// SPDX-License-Identifier: GPL-3.0-or-later
// tankrusch-portal-docs: writes the portal's manual page and its service's settings file from
// their templates, with the options of `serve` filled in from the table the portal parses
// them with. Run by the build; not installed.
//
//   tankrusch-portal-docs man|settings TEMPLATE OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "portal/cli/command.h"
#include "portal/cli/option_docs.h"

namespace {

using namespace tankrusch::portal::cli;

// The package runs the portal as a service with its state directory here; the manual and the
// settings describe that service.
const char* serviceEnvironment(const char* name) {
    return std::string_view(name) == "STATE_DIRECTORY" ? "/var/lib/tankrusch-portal" : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "man" && std::string(argv[1]) != "settings")) {
        std::cerr << "usage: tankrusch-portal-docs man|settings TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        std::cerr << "tankrusch-portal-docs: cannot read " << argv[2] << "\n";
        return 1;
    }
    const std::vector<OptionDefinition> options = serveOptions(serviceEnvironment);
    const std::string written =
        std::string(argv[1]) == "man"
            ? withMarkerReplaced(text.str(), "@SERVE_OPTIONS@", manPageOptions(options))
            : withMarkerReplaced(text.str(), "@SERVE_SETTINGS@",
                                 settingsFileEntries(options, text.str()));
    std::ofstream out(argv[3], std::ios::binary);
    out << written;
    out.close();
    if (!out) {
        std::cerr << "tankrusch-portal-docs: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
