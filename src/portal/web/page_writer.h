// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a page: the page's template expanded into the site's layout, in UTF-8 with the
// headers every page gets (no caching of forms, no framing, no resources from elsewhere).
//
// Every value goes through the template engine's automatic escaping for the place it is
// written in; nothing is put into a page any other way.
#pragma once

#include <ctemplate/template.h>

#include <string>
#include <string_view>
#include <vector>

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/site_texts.h"
#include "portal/web/site_settings.h"

namespace tankrusch::portal::web {

class PageWriter {
  public:
    // `texts`: the club's own texts; without them (tests) the built-in ones.
    explicit PageWriter(const SiteSettings& settings, SiteTexts* texts = nullptr);

    void write(HttpResponse& response, const char* templateName, std::string_view title,
               const ctemplate::TemplateDictionary& page, int status = 200) const;

    // A page with a heading, paragraphs and an optional link button.
    void notice(HttpResponse& response, std::string_view heading,
                std::initializer_list<std::string_view> paragraphs, std::string_view linkText = {},
                std::string_view linkHref = {}, int status = 200) const;
    void notice(HttpResponse& response, std::string_view heading,
                const std::vector<std::string>& paragraphs, std::string_view linkText = {},
                std::string_view linkHref = {}, int status = 200) const;

    // "Wait a while": 429 with the seconds until the visitor may try again.
    void tooMany(HttpResponse& response, long long retryAfter) const;

    const std::string& downloadUrl() const { return download; }
    // The club's text, or the built-in one.
    std::string siteText(SiteText text) const;

  private:
    std::string download;
    SiteTexts* texts;
};

// Shows `message` in the section `section` of the page: "FORM_ERROR" for the form as a whole,
// or a field's ("EMAIL_ERROR" for the field "email"), which also marks the field invalid and
// lists the error, linked to its field, in the summary above the form.
void showError(ctemplate::TemplateDictionary& page, const char* section, std::string_view message);

// The headers every answer of the site carries.
void setSiteHeaders(HttpResponse& response);

}  // namespace tankrusch::portal::web
