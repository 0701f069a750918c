// SPDX-License-Identifier: GPL-3.0-or-later
// The options' documentation: the text filling, and the manual page and settings file the
// package installs, made from the option table of `serve`.
#include "portal/cli/option_docs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "portal/cli/command.h"

namespace tankrusch::portal::cli {
namespace {

std::string slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<OptionDefinition> documented() {
    return serveOptions([](const char*) -> const char* { return nullptr; });
}

TEST(OptionDocs, TextIsFilledIntoLinesOfTheWidth) {
    struct Row {
        const char* name;
        const char* text;
        std::size_t start, indent, width;
        const char* filled;
    };
    const Row rows[] = {
        {"fits", "one two", 0, 0, 10, "one two"},
        {"breaks before the word that does not fit", "one two three", 0, 2, 10, "one two\n  three"},
        {"the first line continues at its column", "one two", 6, 6, 10, "one\n      two"},
        {"runs of blanks are one", "one   two", 0, 0, 10, "one two"},
        {"a word longer than a line stands alone", "a abcdefghijkl b", 0, 0, 5,
         "a\nabcdefghijkl\nb"},
        {"nothing", "", 4, 4, 10, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(wrappedText(row.text, row.start, row.indent, row.width), row.filled) << row.name;
}

TEST(OptionDocs, TheMarkerLineIsReplaced) {
    EXPECT_EQ(withMarkerReplaced("a\n@X@\nb\n", "@X@", "1\n2"), "a\n1\n2\nb\n");
    EXPECT_EQ(withMarkerReplaced("a @X@\n", "@X@", "1"), "a @X@\n") << "only a line of its own";
}

// Every option of serve has its paragraph in the installed manual page, which groff reads
// without a warning.
TEST(OptionDocs, TheManualDocumentsEveryOption) {
    const std::string manual = slurp(TANKRUSCH_PORTAL_MANUAL);
    ASSERT_FALSE(manual.empty()) << "no manual page at " TANKRUSCH_PORTAL_MANUAL;
    EXPECT_EQ(manual.find("@SERVE_OPTIONS@"), std::string::npos);
    for (const OptionDefinition& option : documented()) {
        std::string roffName = "\\-\\-";
        for (char c : option.name) roffName += c == '-' ? std::string("\\-") : std::string(1, c);
        const std::string tag = (option.valueName.empty() ? ".B " : ".BI ") + roffName;
        EXPECT_NE(manual.find("\n" + tag + (option.valueName.empty() ? "\n" : " ")),
                  std::string::npos)
            << option.name;
    }
    FILE* groff = popen("groff -ww -z -man " TANKRUSCH_PORTAL_MANUAL " 2>&1", "r");
    ASSERT_NE(groff, nullptr);
    std::string warnings;
    char chunk[512];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, groff)) > 0;)
        warnings.append(chunk, n);
    EXPECT_EQ(pclose(groff), 0);
    EXPECT_EQ(warnings, "");
}

// Every setting stands in the installed settings file exactly once, set or commented out, and
// nothing else does.
TEST(OptionDocs, TheSettingsFileNamesEverySettingOnce) {
    const std::string file = slurp(TANKRUSCH_PORTAL_SETTINGS);
    ASSERT_FALSE(file.empty()) << "no settings file at " TANKRUSCH_PORTAL_SETTINGS;
    std::multiset<std::string> named;
    std::istringstream lines(file);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        std::string entry = line.starts_with('#') ? line.substr(1) : line;
        std::size_t equals = entry.find('=');
        if (entry.starts_with("TANKRUSCH_PORTAL_") && equals != std::string::npos)
            named.insert(entry.substr(0, equals));
    }
    std::set<std::string> settings;
    for (const OptionDefinition& option : documented()) {
        if (!option.setting || option.valueName.empty()) continue;
        const std::string variable = environmentName(option.name);
        settings.insert(variable);
        EXPECT_EQ(named.count(variable), 1u) << variable;
    }
    for (const std::string& variable : named)
        EXPECT_TRUE(settings.contains(variable)) << variable << " is no setting of serve";
}

}  // namespace
}  // namespace tankrusch::portal::cli
