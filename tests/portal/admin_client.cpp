// SPDX-License-Identifier: GPL-3.0-or-later
#include "admin_client.h"

#include <regex>

namespace tankrusch::portal::testing {

// Plays the browser between a test and the route table: it adds the stored cookies to a request,
// calls the routes in the same process, then takes new cookies and the form token from the answer.
// Both get and post end here, and logIn is one of each. Cookies and token last between calls, so a
// post that needs a token must follow a get of a page with a form.
HttpResponse AdminClient::send(HttpRequest request) {
    std::string cookie;
    for (const auto& [name, value] : cookies)
        cookie += (cookie.empty() ? "" : "; ") + name + "=" + value;
    if (!cookie.empty()) request.headers.emplace_back("Cookie", cookie);
    request.headers.emplace_back("Sec-Fetch-Site", "same-origin");
    request.clientAddress = "192.0.2.7";
    HttpResponse response;
    routes.handle(request, response);
    for (const auto& [name, value] : response.headers) {
        if (name != "Set-Cookie") continue;
        // Keeps the part before the first semicolon, so "arrangor=abc; Path=/" is stored as
        // arrangor with the value abc.
        std::string pair = value.substr(0, value.find(';'));
        std::size_t equals = pair.find('=');
        std::string key = pair.substr(0, equals), text = pair.substr(equals + 1);
        // A server deletes a cookie by sending it with a zero age, which is how a logout reaches
        // this client.
        if (value.find("Max-Age=0") != std::string::npos) {
            cookies.erase(key);
        } else {
            cookies[key] = text;
        }
    }
    static const std::regex field(R"re(name="csrf" value="([^"]+)")re");
    std::smatch found;
    // An answer without a form, such as a redirect, leaves the earlier token in place.
    if (std::regex_search(response.body, found, field)) token = found[1];
    return response;
}

HttpResponse AdminClient::get(const std::string& target) {
    HttpRequest request;
    request.method = "GET";
    std::size_t question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string::npos) {
        request.query = target.substr(question + 1);
        request.addParams(request.query);
    }
    return send(request);
}

HttpResponse AdminClient::post(const std::string& path,
                               std::vector<std::pair<std::string, std::string>> fields,
                               bool withToken) {
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    if (withToken) fields.emplace_back("csrf", token);
    for (auto& [name, value] : fields) request.params.emplace(name, value);
    return send(request);
}

bool AdminClient::logIn(const std::string& email, const std::string& password) {
    get("/admin/logga-in");
    HttpResponse answer = post("/admin/logga-in", {{"email", email}, {"password", password}});
    // The target is checked too, since a redirect to the login page is also a 303.
    return answer.status == 303 && answer.headerValue("Location") == "/admin";
}

// The routes refer to the portal's services, so portal has to stay declared before routes in the
// struct.
AdminPortal::AdminPortal(Engine engine)
    : portal(engine), routes(*portal.services, web::SiteSettings{}) {
    CreatedAccount made = portal.services->accounts.create(
        {"arrangor@klubben.example", password, "Arrangören", "", true, true});
    organiser = portal.services->accounts.find(made.id).value();
    player = portal.addAccount("spelare@example.se", password);
}

}  // namespace tankrusch::portal::testing
