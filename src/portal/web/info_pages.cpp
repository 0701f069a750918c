// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/info_pages.h"

#include <charconv>

#include "portal/web/marked_text.h"
#include "portal/web/site_assets.h"

namespace tankrusch::portal::web {
namespace {

std::vector<std::string> paragraphs(const std::string& text) {
    std::vector<std::string> result;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\n\n", at);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(at, end - at);
        if (paragraph.find_first_not_of(" \n\t") != std::string::npos) result.push_back(paragraph);
        at = end + 2;
    }
    return result;
}

}  // namespace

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
    if (error == std::errc() && end == asked.data() + asked.size() && number > 3) shown = number;
    ctemplate::TemplateDictionary page("version");
    page.SetIntValue("VERSION", shown);
    page.SetValue("DOWNLOAD_URL", writer.downloadUrl());
    if (!noteParagraphs.empty()) {
        auto* notes = page.AddSectionDictionary("NOTES");
        for (const std::string& paragraph : noteParagraphs)
            notes->AddSectionDictionary("NOTE")->SetValue("TEXT", paragraph);
    }
    writer.write(response, "version.tpl", "Ny version", page);
}

void InfoPages::stylesheet(const HttpRequest&, HttpResponse& response) const {
    setSiteHeaders(response);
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

}  // namespace tankrusch::portal::web
