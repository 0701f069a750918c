// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the body of a game's score submission: the portal's form reader, and the
// endpoint behind it over an in-memory database with one account (so that bodies the reader
// takes go on to the login and the stored score). A form that reads back consistent must be
// exactly what the game's encoder writes for its values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "portal/http/submission_endpoint.h"
#include "portal/store/migrations.h"

using namespace tankrusch;
using namespace tankrusch::portal;

namespace {

class FixedClock final : public WallClock {
  public:
    long long now() override { return 1'800'000'000; }
};

struct Portal {
    Portal() : database({Engine::sqlite, ":memory:"}, 1) {
        settings.fieldKey = buildFieldKey();
        settings.hashCost = HashCost::minimum();
        // Limits would soon answer every input 429 without reading it.
        for (RateRule* rule : {&settings.submissionsPerAccount, &settings.submissionsPerAddress,
                               &settings.logins.perAccount, &settings.logins.perAccountAddress,
                               &settings.logins.perAddress}) {
            rule->limit = 1'000'000'000;
        }
        migrate(database, clock.now());
        services = std::make_unique<Services>(database, clock, settings);
        services->accounts.create({"anna@example.se", "GurkaTraktor47", "Anna", "", true});
        endpoint = std::make_unique<SubmissionEndpoint>(SubmissionServices{
            services->logins, services->scores, services->limits, services->settings});
    }

    FixedClock clock;
    PortalSettings settings;
    Database database;
    std::unique_ptr<Services> services;
    std::unique_ptr<SubmissionEndpoint> endpoint;
};

std::string reencoded(const SubmissionForm& form) {
    return encodeSubmissionForm(
        {form.userName, "2", form.password, std::to_string(form.score),
         std::to_string(form.playTime), std::to_string(form.speedCount), form.processor,
         std::to_string(form.programChecksum), std::to_string(form.programSize)},
        buildFieldKey());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Portal portal;
    std::string_view body(reinterpret_cast<const char*>(data), size);
    DecodedForm decoded = decodeSubmissionForm(body, buildFieldKey());
    if (decoded.form.has_value() == !decoded.problem.empty()) std::abort();
    if (decoded.form && decoded.form->consistent && reencoded(*decoded.form) != body) std::abort();

    SubmissionReply reply = portal.endpoint->handle(body, "192.0.2.1");
    // A body the reader refused is never answered as the game's reply.
    if (!decoded.form && reply.httpStatus != 400) std::abort();
    return 0;
}
