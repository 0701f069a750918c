// SPDX-License-Identifier: GPL-3.0-or-later
// Can the time of an answer tell whether an address has an account? For the password reset
// ("/getpass.htm"), the new confirmation mail ("/reg2.htm") and the sign-up ("/reg3.htm"),
// it posts the form `--tries` times for addresses with an account and as often for
// addresses without one, in a shuffled order, through the portal's whole request path (its
// routes, pages, services and database, with the production password hash and the mail
// worker running beside it as under `serve`), and prints the AUC of the two sets of times:
// the chance that a known address's answer took longer than an unknown one's. 0.5 means
// the time tells nothing; 1.0 or 0.0 that it tells everything.
//
//     tankrusch-bench-enumeration [--tries N] [--engine sqlite|postgresql|both]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "portal/http/routes.h"
#include "portal/store/migrations.h"
#include "postgres_server.h"

namespace tankrusch::portal {
namespace {

using Clock = std::chrono::steady_clock;

// The chance that a value of `known` exceeds one of `unknown`, ties counting half.
double auc(const std::vector<double>& known, const std::vector<double>& unknown) {
    double wins = 0;
    for (double k : known) {
        for (double u : unknown) wins += k > u ? 1.0 : k == u ? 0.5 : 0.0;
    }
    return wins / (static_cast<double>(known.size()) * static_cast<double>(unknown.size()));
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

// One visitor's browser: its cookie and the form's token, from a GET of the form.
struct Visitor {
    PortalRoutes& routes;
    std::string cookie;
    std::string token;

    HttpRequest request(const char* method, const char* path) const {
        HttpRequest request;
        request.method = method;
        request.path = path;
        request.clientAddress = "192.0.2.1";
        request.headers.emplace_back("Host", "127.0.0.1:8080");
        request.headers.emplace_back("Origin", "http://127.0.0.1:8080");
        request.headers.emplace_back("Sec-Fetch-Site", "same-origin");
        if (!cookie.empty()) request.headers.emplace_back("Cookie", cookie);
        return request;
    }

    void open(const char* path) {
        HttpResponse response;
        routes.handle(request("GET", path), response);
        std::string set = response.headerValue("Set-Cookie");
        if (!set.empty()) cookie = set.substr(0, set.find(';'));
        std::size_t at = response.body.find("name=\"csrf\" value=\"");
        if (at != std::string::npos) {
            at += std::strlen("name=\"csrf\" value=\"");
            token = response.body.substr(at, response.body.find('"', at) - at);
        }
    }

    // Milliseconds the portal took to answer the posted form; the status through `status`.
    double post(const char* path, std::vector<std::pair<std::string, std::string>> fields,
                int& status) {
        HttpRequest form = request("POST", path);
        form.params.emplace("csrf", token);
        for (auto& [name, value] : fields) form.params.emplace(name, value);
        HttpResponse response;
        Clock::time_point start = Clock::now();
        routes.handle(form, response);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        status = response.status;
        return ms;
    }
};

struct Form {
    const char* name;
    const char* path;
    bool signUp;
};

void measure(Engine engine, int tries) {
    std::string folder = "/tmp/tankrusch-bench-enumeration-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    std::string location = engine == Engine::postgresql
                               ? testing::PostgresServer::shared().createDatabase()
                               : "sqlite:" + folder + "/portal.db";
    Database database(parseDatabaseUrl(location).value(), defaultDatabaseConnections);
    migrate(database, 0);
    PortalSettings settings;
    settings.publicUrl = "http://127.0.0.1:8080";
    // The benchmark is one visitor; the per-recipient limit stays as it is.
    settings.mailsPerAddress.limit = 1'000'000'000;
    SystemWallClock clock;
    Services services(database, clock, settings);
    const Form forms[] = {{"reset", "/getpass.htm", false},
                          {"resend", "/reg2.htm", false},
                          {"sign-up", "/reg3.htm", true}};
    // Each known address is asked for once, so no answer meets the recipient's limit.
    for (const Form& form : forms) {
        for (int i = 0; i < tries; ++i) {
            bool confirmed = !std::strcmp(form.name, "sign-up") || !std::strcmp(form.name, "reset");
            services.accounts.create(
                {std::string(form.name) + "-known" + std::to_string(i) + "@example.se",
                 "GurkaTraktor47", "Spelare", "", confirmed});
        }
    }
    services.outbox.onQueued([&services] { services.mailWorker.wake(); });
    services.mailWorker.start();
    PortalRoutes routes(services, web::SiteSettings{settings.publicUrl, "", ""});

    std::printf("%-10s %-8s %8s %10s %10s %8s\n", "engine", "form", "tries", "known ms",
                "unknown ms", "AUC");
    std::mt19937 shuffle(20261225);
    for (const Form& form : forms) {
        Visitor visitor{routes, "", ""};
        visitor.open(form.path);
        std::vector<int> order;
        for (int i = 0; i < tries; ++i) order.insert(order.end(), {i, -1 - i});
        std::shuffle(order.begin(), order.end(), shuffle);
        std::vector<double> known, unknown;
        int failures = 0;
        for (int pick : order) {
            bool isKnown = pick >= 0;
            int n = isKnown ? pick : -1 - pick;
            std::string address = std::string(form.name) + (isKnown ? "-known" : "-new") +
                                  std::to_string(n) + "@example.se";
            int status = 0;
            double ms = form.signUp ? visitor.post(form.path,
                                                   {{"email", address},
                                                    {"password", "GurkaTraktor47"},
                                                    {"password2", "GurkaTraktor47"},
                                                    {"name", "Spelare"},
                                                    {"rules", "ja"}},
                                                   status)
                                    : visitor.post(form.path, {{"email", address}}, status);
            failures += status != 200;
            (isKnown ? known : unknown).push_back(ms);
        }
        std::printf("%-10s %-8s %8d %10.3f %10.3f %8.3f%s\n",
                    engine == Engine::sqlite ? "SQLite" : "PostgreSQL", form.name, tries,
                    median(known), median(unknown), auc(known, unknown),
                    failures ? "  (some answers were not 200)" : "");
        std::fflush(stdout);
    }
    services.mailWorker.stop();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tankrusch::portal

int main(int argc, char** argv) {
    int tries = 200;
    std::string engine = "both";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--tries") == 0) tries = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--engine") == 0) engine = argv[i + 1];
    }
    using tankrusch::portal::Engine;
    if (engine != "postgresql") tankrusch::portal::measure(Engine::sqlite, tries);
    if (engine != "sqlite") tankrusch::portal::measure(Engine::postgresql, tries);
    return 0;
}
