// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/admin_settings.h"

#include "portal/web/form_fields.h"

namespace tankrusch::portal::web {

// Shows the club's texts in a form and stores what an operator changes in them. Both methods walk
// siteTextInfos(), and form hands out the key by which save reads the field again. Each text is
// compared and set on its own, so one refused value does not hold back the others.
AdminSettings::AdminSettings(SiteTexts& texts, AuditLog& audit, const AdminWriter& writer)
    : texts(texts), audit(audit), writer(writer) {}

void AdminSettings::form(const HttpRequest& request, HttpResponse& response,
                         const Account& op) const {
    ctemplate::TemplateDictionary page("admin_settings");
    for (const SiteTextInfo& info : siteTextInfos()) {
        auto* text = page.AddSectionDictionary("TEXT");
        text->SetValue("KEY", info.key);
        text->SetValue("LABEL", info.label);
        text->SetValue("VALUE", texts.get(info.text));
        text->SetValue("BUILT_IN", info.builtIn);
        text->ShowSection(info.multiline ? "AREA" : "LINE");
        if (texts.isOwn(info.text)) text->ShowSection("OWN");
    }
    writer.write(request, response, op, "admin_settings.tpl", "Inställningar", page);
}

void AdminSettings::save(const HttpRequest& request, HttpResponse& response,
                         const Account& op) const {
    std::string changed, refused;
    for (const SiteTextInfo& info : siteTextInfos()) {
        if (!request.hasParam(info.key)) continue;
        std::string value = rawField(request, info.key);
        // A browser sends a text area's lines ending in CR LF; the texts keep LF.
        std::erase(value, '\r');
        // form fills the field from the same texts.get, so an untouched one is equal here and a
        // built-in text is not stored as the club's own. With the CRs left in, a text of several
        // lines would look changed every time.
        if (value == texts.get(info.text)) continue;
        if (texts.set(info.text, value)) {
            changed += (changed.empty() ? "" : ", ") + std::string(info.key);
        } else {
            refused += (refused.empty() ? "" : ", ") + std::string(info.label);
        }
    }
    if (!changed.empty()) audit.add(op, "ändrade texter", changed);
    // Other texts may already be stored at this point: with one taken and one refused, the taken
    // key is in the log and the answer is still 400, naming the refused label.
    if (!refused.empty()) {
        return writer.done(request, response, op, "Inte allt sparades",
                           "För lång eller med tecken som inte kan visas: " + refused + ".",
                           "/admin/installningar", 400);
    }
    writer.done(request, response, op, "Sparat",
                changed.empty() ? "Inget var ändrat." : "Texterna visas nu på sajten.",
                "/admin/installningar");
}

}  // namespace tankrusch::portal::web
