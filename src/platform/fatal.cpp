// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace tankrusch {

namespace {

void reportToStderr(const std::string& text, const std::string& title) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

FatalReporter currentReporter = reportToStderr;

}  // namespace

void setFatalReporter(FatalReporter reporter) {
    currentReporter = reporter ? reporter : reportToStderr;
}

void fatalError(const std::string& text, const std::string& title) {
    currentReporter(text, title);
    // A programming error must not look like success to whoever started us.
    std::exit(1);
}

}  // namespace tankrusch
