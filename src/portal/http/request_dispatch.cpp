// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/request_dispatch.h"

#include <string>

#include "portal/http/access_log.h"
#include "portal/service/held_back.h"
#include "portal/store/database.h"

namespace tankrusch::portal {
// Calls the handler and turns an exception from it into a plain status answer with a log note;
// only HeldBack is passed on to the caller. Each such answer starts from a fresh HttpResponse,
// which drops any status, fields or content the handler had set before it threw. The first
// matching clause wins, so the std::exception and catch-all clauses must stay last.
void dispatchRequest(RequestHandler& handler, const HttpRequest& request, HttpResponse& response) {
    try {
        handler.handle(request, response);
    } catch (const HeldBack&) {
        throw;  // the server's to wait out
    } catch (const DatabaseUnavailable& e) {
        response = HttpResponse{};
        setPlainStatus(response, 503);
        response.setHeader("Retry-After", "5");
        response.note = logNote(std::string("database unavailable: ") + e.what());
    } catch (const soci::soci_error& e) {
        // The message alone: its context would quote the statement's bound values.
        std::string message = e.get_error_message();
        response = HttpResponse{};
        setPlainStatus(response, 500);
        // Without a line break find gives npos, and substr then keeps the whole message.
        response.note = "server error: database error: " + message.substr(0, message.find('\n'));
    } catch (const std::exception& e) {
        response = HttpResponse{};
        setPlainStatus(response, 500);
        response.note = logNote(std::string("server error: ") + e.what());
    } catch (...) {
        response = HttpResponse{};
        setPlainStatus(response, 500);
        response.note = "server error: unknown exception";
    }
}

}  // namespace tankrusch::portal
