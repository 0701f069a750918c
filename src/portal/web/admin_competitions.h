// SPDX-License-Identifier: GPL-3.0-or-later
// The competitions on the operators' pages: the list with a form for a new one
// ("/admin/tavlingar", "/admin/tavlingar/ny"), and one competition ("/admin/tavling?id=ID")
// with its settings ("/admin/tavling/andra"), its winners as they stand, closing it
// ("/admin/tavling/stang", which mails the winners through the outbox) and reopening a closed
// one with a reason ("/admin/tavling/oppna"). Times are typed and shown in UTC.
#pragma once

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/audit_log.h"
#include "portal/service/competition_results.h"
#include "portal/service/competitions.h"
#include "portal/service/prize_mails.h"
#include "portal/web/admin_writer.h"

namespace tankrusch::portal::web {

struct AdminCompetitionsServices {
    CompetitionService& competitions;
    CompetitionResults& results;
    PrizeMails& prizeMails;  // into the outbox, for the mail worker to send
    AuditLog& audit;
    WallClock& clock;
};

class AdminCompetitions {
  public:
    AdminCompetitions(AdminCompetitionsServices services, const AdminWriter& writer);

    void list(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void create(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void show(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void change(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void close(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void reopen(const HttpRequest& request, HttpResponse& response, const Account& op) const;

  private:
    // The competition the request's "id" names; answers 404 and gives nothing without one.
    std::optional<Competition> named(const HttpRequest& request, HttpResponse& response,
                                     const Account& op) const;
    void refuse(const HttpRequest& request, HttpResponse& response, const Account& op,
                std::string_view text, const std::string& back) const;

    AdminCompetitionsServices services;
    const AdminWriter& writer;
};

}  // namespace tankrusch::portal::web
