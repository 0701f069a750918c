// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/page_writer.h"

#include <cctype>

#include "portal/web/page_descriptions.h"
#include "portal/web/site_assets.h"

namespace tankrusch::portal::web {

PageWriter::PageWriter(const SiteSettings& settings, SiteTexts* texts)
    // The portal's own download page, which leads to the front page until a file is kept.
    : download(settings.downloadUrl.empty() ? settings.publicUrl + "/ladda-ner"
                                            : settings.downloadUrl),
      texts(texts) {
    loadSiteTemplates();
}

std::string PageWriter::siteText(SiteText text) const {
    return texts ? texts->get(text) : siteTextInfo(text).builtIn;
}

void PageWriter::write(HttpResponse& response, const char* templateName, std::string_view title,
                       const ctemplate::TemplateDictionary& page, int status) const {
    std::string content;
    ctemplate::ExpandTemplate(templateName, ctemplate::STRIP_WHITESPACE, &page, &content);
    ctemplate::TemplateDictionary layout("layout");
    layout.SetValue("TITLE", std::string(title));
    layout.SetValue("DESCRIPTION", std::string(pageDescription(templateName)));
    layout.SetValue("DOWNLOAD_URL", download);
    layout.SetValue("SITE_NAME", siteText(SiteText::siteName));
    layout.SetValue("FOOTER", siteText(SiteText::footer));
    // Already escaped, value by value, when the page's own template was expanded.
    layout.SetValue("CONTENT", content);
    std::string html;
    ctemplate::ExpandTemplate("layout.tpl", ctemplate::STRIP_WHITESPACE, &layout, &html);
    response.status = status;
    setSiteHeaders(response);
    response.setHeader("Cache-Control", "no-store");
    response.setContent(html, "text/html; charset=utf-8");
}

void PageWriter::notice(HttpResponse& response, std::string_view heading,
                        std::initializer_list<std::string_view> paragraphs,
                        std::string_view linkText, std::string_view linkHref, int status) const {
    notice(response, heading, std::vector<std::string>(paragraphs.begin(), paragraphs.end()),
           linkText, linkHref, status);
}

void PageWriter::notice(HttpResponse& response, std::string_view heading,
                        const std::vector<std::string>& paragraphs, std::string_view linkText,
                        std::string_view linkHref, int status) const {
    ctemplate::TemplateDictionary page("notice");
    page.SetValue("HEADING", std::string(heading));
    for (const std::string& text : paragraphs)
        page.AddSectionDictionary("PARAGRAPH")->SetValue("TEXT", text);
    if (!linkText.empty()) {
        auto* link = page.AddSectionDictionary("LINK");
        link->SetValue("TEXT", std::string(linkText));
        link->SetValue("HREF", std::string(linkHref));
    }
    write(response, "notice.tpl", heading, page, status);
}

void PageWriter::tooMany(HttpResponse& response, long long retryAfter) const {
    notice(response, "Vänta en stund",
           {"Du har skickat för många förfrågningar. Vänta en stund och försök igen."},
           "Till topplistan", "/", 429);
    response.setHeader("Retry-After", std::to_string(retryAfter));
}

void showError(ctemplate::TemplateDictionary& page, const char* section, std::string_view message) {
    page.AddSectionDictionary(section)->SetValue("MESSAGE", std::string(message));
    page.ShowSection("ERRORS");
    std::string_view name(section);
    if (name == "FORM_ERROR") return;
    // A field's section is its id in capitals followed by "_ERROR": the summary's entry
    // links to the field the error is beside.
    std::string field(name.substr(0, name.rfind("_ERROR")));
    for (char& c : field) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    page.ShowSection("FIELD_ERRORS");
    auto* entry = page.AddSectionDictionary("FIELD_ERROR");
    entry->SetValue("FIELD", field);
    entry->SetValue("MESSAGE", std::string(message));
}

void setSiteHeaders(HttpResponse& response) {
    // No script may run (script-src falls back to 'none'), so connect-src 'self' opens
    // nothing to the pages; it lets auditing tools that read robots.txt from inside the page
    // do so.
    response.setHeader("Content-Security-Policy",
                       "default-src 'none'; style-src 'self'; img-src 'self'; media-src 'self'; "
                       "connect-src 'self'; form-action 'self'; frame-ancestors 'none'; "
                       "base-uri 'none'");
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("X-Frame-Options", "DENY");
    // The confirmation and reset links carry their token in the address.
    response.setHeader("Referrer-Policy", "no-referrer");
}

}  // namespace tankrusch::portal::web
