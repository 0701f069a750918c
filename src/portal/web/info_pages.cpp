// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/info_pages.h"

#include <charconv>

#include "portal/service/registration.h"
#include "portal/web/marked_text.h"
#include "portal/web/site_assets.h"

namespace tankrusch::portal::web {
namespace {

// Answers the pages that take no form, along with the stylesheet, the icon and robots.txt. The
// version note is split into paragraphs once, when the object is built, and version reads that
// list; the rules text is asked of the writer on each request instead. Pages with a layout go
// through the writer, whereas the three plain files set the site headers and their own
// Cache-Control. No method changes a member, so they need no order of calls.
std::vector<std::string> paragraphs(const std::string& text) {
    std::vector<std::string> result;
    std::size_t at = 0;
    while (at < text.size()) {
        // For "a\n\nb" the first piece ends at 1, the next search starts at 3, and the last piece
        // runs to the end of the text.
        std::size_t end = text.find("\n\n", at);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(at, end - at);
        // Four line breaks in a row leave an empty piece between two paragraphs; pieces of nothing
        // but blanks are dropped so that no empty note is shown.
        if (paragraph.find_first_not_of(" \n\t") != std::string::npos) result.push_back(paragraph);
        at = end + 2;
    }
    return result;
}

}  // namespace

// The note is split here, so a later change of the settings does not reach the page. The writer is
// kept by reference and must outlive this object.
InfoPages::InfoPages(const SiteSettings& settings, int gameVersion, const PageWriter& writer)
    : noteParagraphs(paragraphs(settings.versionNote)), gameVersion(gameVersion), writer(writer) {}

void InfoPages::rules(const HttpRequest&, HttpResponse& response) const {
    ctemplate::TemplateDictionary page("rules");
    // Escaped, character by character, as the marks are read.
    page.SetValue("RULES", markedHtml(writer.siteText(SiteText::rules)));
    writer.write(response, "rules.tpl", "Tävlingsregler", page);
}

void InfoPages::privacy(const HttpRequest&, HttpResponse& response) const {
    ctemplate::TemplateDictionary page("privacy");
    writer.write(response, "privacy.tpl", "Personuppgifter", page);
}

void InfoPages::version(const HttpRequest& request, HttpResponse& response) const {
    // The game names the version it was told about; a number it could not have been told
    // shows the portal's own.
    int shown = gameVersion;
    std::string asked = request.hasParam("gameid") ? request.param("gameid") : "";
    int number = 0;
    auto [end, error] = std::from_chars(asked.data(), asked.data() + asked.size(), number);
    // The whole text must be a number: "12" is shown as 12, while an empty text, "12a", "3" and a
    // number too large for int all leave the portal's own version in place.
    if (error == std::errc() && end == asked.data() + asked.size() && number > 3) shown = number;
    ctemplate::TemplateDictionary page("version");
    page.SetIntValue("VERSION", shown);
    page.SetValue("DOWNLOAD_URL", writer.downloadUrl());
    // ctemplate leaves a section out unless it is added, so an empty note shows no NOTES block at
    // all.
    if (!noteParagraphs.empty()) {
        auto* notes = page.AddSectionDictionary("NOTES");
        for (const std::string& paragraph : noteParagraphs)
            notes->AddSectionDictionary("NOTE")->SetValue("TEXT", paragraph);
    }
    writer.write(response, "version.tpl", "Ny version", page);
}

void InfoPages::stylesheet(const HttpRequest&, HttpResponse& response) const {
    setSiteHeaders(response);
    // A browser may reuse its copy for an hour, so a changed stylesheet can take that long to
    // reach a returning visitor.
    response.setHeader("Cache-Control", "public, max-age=3600");
    std::string_view css = siteAsset("style.css");
    response.setContent(std::string(css), "text/css; charset=utf-8");
}

void InfoPages::icon(const HttpRequest&, HttpResponse& response) const {
    setSiteHeaders(response);
    response.setHeader("Cache-Control", "public, max-age=86400");
    // Browsers take a PNG under the icon's customary name.
    response.setContent(std::string(siteAsset(siteIconAsset)), "image/png");
}

void InfoPages::robots(const HttpRequest&, HttpResponse& response) const {
    // Crawlers match these paths by their beginning, so "/admin" also covers the addresses below
    // it.
    setSiteHeaders(response);
    response.setHeader("Cache-Control", "public, max-age=86400");
    // The links of mails and the forms that act on an account are nobody's to index.
    response.setContent(std::string("User-agent: *\n"
                                    "Disallow: ") +
                            confirmPath + "\nDisallow: " + resetPath +
                            "\nDisallow: /getpass.htm\nDisallow: /admin\n",
                        "text/plain; charset=utf-8");
}

void InfoPages::notFound(const HttpRequest&, HttpResponse& response) const {
    writer.notice(response, "Sidan finns inte",
                  {"Adressen leder inte till någon sida här. Den kan vara felskriven, eller så "
                   "har sidan tagits bort."},
                  "Till topplistan", "/", 404);
}

void InfoPages::notAllowed(HttpResponse& response, const std::string& allowed) const {
    writer.notice(response, "Det går inte att göra så här",
                  {"Sidan finns, men tar inte emot en sådan förfrågan."}, "Till topplistan", "/",
                  405);
    // HTTP wants a 405 answer to name the methods that would work.
    response.setHeader("Allow", allowed);
}

}  // namespace tankrusch::portal::web
