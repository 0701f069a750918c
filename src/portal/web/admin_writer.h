// SPDX-License-Identifier: GPL-3.0-or-later
// Writes an operators' page: the site's layout (PageWriter) with the operators' menu above
// the page's own content, naming the operator and with the form that logs out.
#pragma once

#include <ctemplate/template.h>

#include <optional>
#include <string_view>

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/accounts.h"
#include "portal/web/csrf_guard.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

class AdminWriter {
  public:
    AdminWriter(const PageWriter& writer, const CsrfGuard& csrf);

    // The page's template may use {{CSRF}} in its forms: it is set here.
    void write(const HttpRequest& request, HttpResponse& response, const Account& operatorAccount,
               const char* templateName, std::string_view title,
               ctemplate::TemplateDictionary& page, int status = 200) const;
    // A short answer after an action, with a link back to where the operator was.
    void done(const HttpRequest& request, HttpResponse& response, const Account& operatorAccount,
              std::string_view heading, std::string_view text, std::string_view backHref,
              int status = 200) const;

    const PageWriter& site() const { return writer; }
    const CsrfGuard& guard() const { return csrf; }

  private:
    const PageWriter& writer;
    const CsrfGuard& csrf;
};

// A positive id in the request's parameter `name`; nothing when it is missing or no number.
std::optional<long long> idParam(const HttpRequest& request, const char* name);

}  // namespace tankrusch::portal::web
