// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/site_texts.h"

#include <stdexcept>

#include "portal/service/text.h"

namespace tankrusch::portal {

// Keeps the table of site texts with their built-in wording, and reads and changes the rows of
// site_texts that replace it. SiteTexts::set leaves a row only for a text that differs from the
// built-in one, so a missing row means the built-in wording. SiteTexts::get and isOwn answer from
// the map `own`, which refresh reloads under the lock when the list version differs from the one
// last read. set writes to the database alone and leaves the map to the next refresh, while
// readSiteText goes past the map altogether.
const std::vector<SiteTextInfo>& siteTextInfos() {
    static const std::vector<SiteTextInfo> all = {
        {SiteText::siteName, "site_name", "Sajtens namn (sidhuvudet och fliken)", "Brisko", false},
        {SiteText::footer, "footer", "Sidfoten", "Telvo Tankrusch! är ett gratisspel från Brisko.",
         false},
        {SiteText::joinText, "join_text", "\"Vill du vara med?\" på förstasidan",
         "Ladda ner spelet, [anmäl dig](/reg3.htm) och registrera din high-score under "
         "\"Koppla upp\" i spelet. Läs [tävlingsreglerna](/regler.htm).",
         true},
        {SiteText::rules, "rules", "Tävlingsreglerna",
         "Du spelar Telvo Tankrusch! på din dator och när du känner dig redo skickar du din "
         "high-score med \"Registrera high-score\" under menyn \"Koppla upp\". Du fyller i ditt "
         "användarnamn (din e-mailadress) och ditt lösenord, som du valde när du anmälde dig. "
         "Spelet skickar sedan din high-score hit. För att kunna registrera en high-score måste "
         "du alltså först vara anmäld och ha bekräftat din e-mailadress.\n\n"
         "Här på sajten kan du jämföra ditt resultat med dina vänners och utmana dem. Du får "
         "uppdatera ditt resultat så ofta du vill; i topplistan står ditt bästa resultat under "
         "tävlingsperioden. Varje tävling har tio vinnare.\n\n"
         "Varje vinnare i topplistan får ange vem som tipsade om spelet, och den personen vinner "
         "också ett pris. Under \"Koppla upp\" i spelet finns \"Utmana dina vänner\", där du "
         "skickar spelet vidare med en utmaning.\n\n"
         "Vinnarna utses när tävlingsperioden är slut. För att vara med i tävlingen måste du bo "
         "i Sverige och lämna riktiga uppgifter. Eventuell skatt på vinsten betalas av "
         "vinnaren.\n\n"
         "Resultat som inte kommer från en officiell version av spelet, eller som inte är "
         "rimliga för speltiden, granskas innan de visas i topplistan.",
         true},
        {SiteText::mailSignature, "mail_signature", "Underskriften i mailen om priserna",
         "Hälsningar\nBrisko", true},
        // None: the mails come from the relay's address alone, as they always did.
        {SiteText::senderName, "sender_name", "Avsändarens namn i mailen", "", false},
    };
    return all;
}

// Throws when a SiteText has no entry in the table, so a new enum value needs its entry there too.
// The reference stays valid, since the table is static and const.
const SiteTextInfo& siteTextInfo(SiteText text) {
    for (const SiteTextInfo& info : siteTextInfos()) {
        if (info.text == text) return info;
    }
    throw std::logic_error("a site text without its description");
}

std::string readSiteText(Database& database, SiteText text) {
    const SiteTextInfo& info = siteTextInfo(text);
    // soci::use binds a std::string here, so the key is copied into one that lives until the query
    // has run.
    std::string key = info.key, value;
    bool found = database.read([&](soci::session& sql) {
        sql << "SELECT value FROM site_texts WHERE name = :n", soci::use(key), soci::into(value);
        // Tells a missing row from a row whose value is empty; only the first falls back to the
        // built-in text.
        return sql.got_data();
    });
    return found ? value : info.builtIn;
}

SiteTexts::SiteTexts(Database& database, ListChanges& changes)
    : database(database), changes(changes) {}

// The caller must hold `lock`, as get and isOwn do, because this replaces `own` and `version`.
void SiteTexts::refresh() {
    // Taken before the rows are read: a change that lands in between moves the version past `now`,
    // and the next call reads again. Taken afterwards, it could mark old rows as current.
    long long now = changes.version();
    if (now == version) return;
    std::map<std::string, std::string> read;
    database.read([&](soci::session& sql) {
        read.clear();
        std::string name, value;
        soci::statement statement = (sql.prepare << "SELECT name, value FROM site_texts",
                                     soci::into(name), soci::into(value));
        statement.execute();
        while (statement.fetch()) read[name] = value;
    });
    // Replaced only once the whole read has succeeded. If the read throws, the old map and version
    // stay and the next call tries again.
    own = std::move(read);
    version = now;
}

// Returns a copy, because another thread may replace the map as soon as the lock is released.
std::string SiteTexts::get(SiteText text) {
    const SiteTextInfo& info = siteTextInfo(text);
    std::lock_guard<std::mutex> one(lock);
    refresh();
    auto found = own.find(info.key);
    return found == own.end() ? info.builtIn : found->second;
}

bool SiteTexts::isOwn(SiteText text) {
    const SiteTextInfo& info = siteTextInfo(text);
    std::lock_guard<std::mutex> one(lock);
    refresh();
    return own.count(info.key) > 0;
}

bool SiteTexts::set(SiteText text, const std::string& given) {
    const SiteTextInfo& info = siteTextInfo(text);
    // A browser sends a text area's line breaks as CR LF.
    std::string value;
    // Every CR goes, also one without an LF after it, so "a\r\nb" is kept as "a\nb". This comes
    // before the trimming, which looks only for line feeds and blanks at the end.
    for (char c : given) {
        if (c != '\r') value += c;
    }
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
    // The limit counts bytes, not characters: 4000 "å" of two bytes each are exactly 8000 and
    // pass. utf8Length serves only as the validity test; for an empty value it holds 0, which is
    // still a result, so clearing a text is accepted.
    if (value.size() > siteTextLongest || !utf8Length(value)) return false;
    for (char c : value) {
        // Without the cast, a signed char would make the bytes of "å" negative and so below 0x20.
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && !(info.multiline && (c == '\n' || c == '\t'))) return false;
    }
    if (hasControlOrBidi(value) && !info.multiline) return false;
    std::string key = info.key;
    bool builtIn = value.empty() || value == info.builtIn;
    database.write([&](soci::session& sql) {
        // Deleting first lets the insert below meet no older row of that name, and is all that is
        // needed to go back to the built-in text.
        sql << "DELETE FROM site_texts WHERE name = :n", soci::use(key);
        if (!builtIn) {
            sql << "INSERT INTO site_texts (name, value) VALUES (:n, :v)", soci::use(key),
                soci::use(value);
        }
    });
    return true;
}

}  // namespace tankrusch::portal
