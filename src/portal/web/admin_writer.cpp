// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/admin_writer.h"

#include <charconv>

namespace tankrusch::portal::web {

// Puts an operators' page into the site's layout, and gives short answers the same way. done fills
// a small page of its own and hands it to write, which adds the token and the menu before
// PageWriter sends it. idParam is the strict reader for ids in a request.
AdminWriter::AdminWriter(const PageWriter& writer, const CsrfGuard& csrf)
    : writer(writer), csrf(csrf) {}

void AdminWriter::write(const HttpRequest& request, HttpResponse& response,
                        const Account& operatorAccount, const char* templateName,
                        std::string_view title, ctemplate::TemplateDictionary& page,
                        int status) const {
    // Asked for once, and before the page is written: without a cookie in the request, each call
    // would make a new secret and set its cookie on the response.
    std::string token = csrf.token(request, response);
    page.SetValue("CSRF", token);
    ctemplate::TemplateDictionary* menu = page.AddIncludeDictionary("MENU");
    menu->SetFilename("admin_menu.tpl");
    // An included template does not inherit the values of the page around it, so the menu gets the
    // token itself.
    menu->SetValue("CSRF", token);
    menu->SetValue("OPERATOR", operatorAccount.email);
    writer.write(response, templateName, title, page, status);
}

void AdminWriter::done(const HttpRequest& request, HttpResponse& response,
                       const Account& operatorAccount, std::string_view heading,
                       std::string_view text, std::string_view backHref, int status) const {
    ctemplate::TemplateDictionary page("admin_done");
    page.SetValue("HEADING", std::string(heading));
    page.SetValue("TEXT", std::string(text));
    page.SetValue("BACK", std::string(backHref));
    write(request, response, operatorAccount, "admin_done.tpl", heading, page, status);
}

std::optional<long long> idParam(const HttpRequest& request, const char* name) {
    std::string text = request.param(name);
    long long id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // "12" gives 12; "12a" stops before the end, "0" and "-3" are not positive, and an empty text
    // or a number too large for long long sets error.
    if (error != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
    return id;
}

}  // namespace tankrusch::portal::web
