// SPDX-License-Identifier: GPL-3.0-or-later
// The club's own texts on the operators' pages ("/admin/installningar"): each text with the
// built-in one shown beside it; an emptied field goes back to the built-in text.
#pragma once

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/audit_log.h"
#include "portal/service/site_texts.h"
#include "portal/web/admin_writer.h"

namespace tankrusch::portal::web {

class AdminSettings {
  public:
    AdminSettings(SiteTexts& texts, AuditLog& audit, const AdminWriter& writer);

    void form(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void save(const HttpRequest& request, HttpResponse& response, const Account& op) const;

  private:
    SiteTexts& texts;
    AuditLog& audit;
    const AdminWriter& writer;
};

}  // namespace tankrusch::portal::web
