// SPDX-License-Identifier: GPL-3.0-or-later
// What the portal tests share: a portal's services over a fresh database of either engine,
// a clock the test sets, and submissions made by the game's own protocol code.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/fixed_system_facts.h"
#include "portal/http/http_response.h"
#include "portal/service/services.h"

namespace tankrusch::portal::testing {

class ManualClock final : public WallClock {
  public:
    long long now() override { return time; }
    // Stands still but for the pauses waited out (`paused`), as a server would on its timer.
    std::chrono::steady_clock::time_point steadyNow() override {
        return std::chrono::steady_clock::time_point(std::chrono::seconds(time) +
                                                     std::chrono::milliseconds(paused.load()));
    }
    long long time = 1'800'000'000;    // some day in 2027
    std::atomic<long long> paused{0};  // milliseconds the services would have waited
};

// The test key of the build, which the game of this build uses too.
FieldKey testFieldKey();

// A fresh database with no schema yet: a private in-memory SQLite, or a new database on
// the test's PostgreSQL server.
std::unique_ptr<Database> makeEmptyDatabase(Engine engine, std::size_t connections = 2);

// A fresh database at the latest schema: a private in-memory SQLite, or a new database on
// the test's PostgreSQL server.
std::unique_ptr<Database> makeTestDatabase(Engine engine);

// For parameterised test names: "SQLite", "PostgreSQL".
std::string engineName(const ::testing::TestParamInfo<Engine>& info);

struct TestPortal {
    // Without `requireRecord` a score sent without an input record is listed as before, which
    // is what the tests of the other checks look at.
    explicit TestPortal(Engine engine, bool requireRecord = false);

    ManualClock clock;
    PortalSettings settings;
    std::unique_ptr<Database> database;
    std::unique_ptr<Services> services;

    // A confirmed account.
    Account addAccount(const std::string& email, const std::string& password,
                       bool confirmed = true);
};

// The build the service tests register (`builds.add(11, 22, …)`) and a score's facts from it,
// or from another build; consistent, untampered and plausible for its play time.
inline constexpr std::uint32_t testBuildChecksum = 11, testBuildSize = 22;
ScoreFacts scoreFacts(std::int32_t score, bool fromKnownBuild = true);

// The answer `fetch` gives once `shown` holds for it (within two seconds): a best-score list
// out of date is made again off the requests, and served as it was until then.
HttpResponse eventually(const std::function<HttpResponse()>& fetch,
                        const std::function<bool(const HttpResponse&)>& shown);

// The bytes the test's game program file holds, and its facts as registered builds use.
std::vector<std::uint8_t> gameProgramBytes();
// Writes those bytes as `folder`/tankrusch, for `builds add`; returns the file's path.
std::string writeGameProgram(const std::string& folder);

// What the game's client sends for one submission.
struct GameSubmission {
    std::string userName;  // Latin-1
    std::string password;
    std::int32_t score = 1230;
    std::int32_t playTime = 60'000;
    bool tampered = false;
    bool programReadable = true;
};

// The form body the game's Submission builds for it, with the test key.
std::string gameBody(const GameSubmission& submission);

// A client facts source that measures quickly and reads gameProgramBytes() as its program.
FixedSystemFacts fastSystemFacts(bool programReadable = true);

}  // namespace tankrusch::portal::testing
