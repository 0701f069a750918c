// SPDX-License-Identifier: GPL-3.0-or-later
// The texts a club makes its own, kept in the database and set on the operators' pages: the
// site's name, the footer, the "Vill du vara med?" text of the front page, the competition
// rules, the prize mails' signature and the name the mails come from. A text never set is the
// built-in one, so an untouched portal reads as it always did. The texts are plain text (the pages
// show them through web/marked_text, which escapes everything).
//
// Read from memory, and again whenever the database's list version moved (a trigger moves it
// with every change of a text, from any process), so the cached pages change with them.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "portal/service/list_changes.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

enum class SiteText { siteName, footer, joinText, rules, mailSignature, senderName };

struct SiteTextInfo {
    SiteText text;
    const char* key;    // the row's name in the database and the form's field
    const char* label;  // what the settings page calls it
    const char* builtIn;
    bool multiline;
};

const std::vector<SiteTextInfo>& siteTextInfos();
const SiteTextInfo& siteTextInfo(SiteText text);

// The club's text or the built-in one, read from the database now (for work done now and
// then, such as the prize mails).
std::string readSiteText(Database& database, SiteText text);

inline constexpr std::size_t siteTextLongest = 8000;  // bytes of one text

class SiteTexts {
  public:
    SiteTexts(Database& database, ListChanges& changes);

    // The club's text, or the built-in one.
    std::string get(SiteText text);
    bool isOwn(SiteText text);
    // An empty value (or the built-in text itself) goes back to the built-in text. False
    // when the value is too long or not UTF-8 without control characters (line breaks and
    // tabs in a multi-line text aside).
    bool set(SiteText text, const std::string& value);

  private:
    void refresh();

    Database& database;
    ListChanges& changes;
    std::mutex lock;
    long long version = -1;
    std::map<std::string, std::string> own;
};

}  // namespace tankrusch::portal
