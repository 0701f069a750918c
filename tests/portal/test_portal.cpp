// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_portal.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "backends/headless/scripted_http_transport.h"
#include "portal/store/migrations.h"
#include "postgres_server.h"

namespace tankrusch::portal::testing {

// Sets up what the portal tests stand on: databases, a portal with its services, and form bodies
// written by the game's own client code. The field key is given to both the portal's settings and
// the client, since the endpoint can only read fields scrambled with its own key. In the same way
// one fixed set of program bytes serves the client's measurements and the program file written to
// disk, so a build registered from either matches a submission.
FieldKey testFieldKey() {
    return fieldKeyFromHex(TANKRUSCH_TEST_FIELD_KEY).value();
}

std::unique_ptr<Database> makeEmptyDatabase(Engine engine, std::size_t connections) {
    DatabaseUrl url{Engine::sqlite, ":memory:"};
    if (engine == Engine::postgresql) {
        url = parseDatabaseUrl(PostgresServer::shared().createDatabase()).value();
    }
    return std::make_unique<Database>(url, connections);
}

std::unique_ptr<Database> makeTestDatabase(Engine engine) {
    std::unique_ptr<Database> database = makeEmptyDatabase(engine, 4);
    // The services expect the schema to be there, so it is brought up to date before the database
    // is handed out.
    migrate(*database, 1'700'000'000);
    return database;
}

std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    // GoogleTest allows only letters, digits and underscores in these names.
    return info.param == Engine::sqlite ? "SQLite" : "PostgreSQL";
}

TestPortal::TestPortal(Engine engine, bool requireRecord) {
    settings.fieldKey = testFieldKey();
    settings.requireRecord = requireRecord;
    // Passwords are hashed for accounts and logins, so the lowest cost keeps the tests quick.
    settings.hashCost = HashCost::minimum();
    settings.publicUrl = "https://portal.example";
    database = makeTestDatabase(engine);
    // Built last, from the database, clock and settings prepared above. As the last member it is
    // also destroyed first, while those still exist.
    services = std::make_unique<Services>(*database, clock, settings);
}

Account TestPortal::addAccount(const std::string& email, const std::string& password,
                               bool confirmed) {
    CreatedAccount created =
        services->accounts.create({email, password, "Spelare " + email, "", confirmed});
    EXPECT_EQ(created.problem, AccountProblem::none) << email;
    // Reads the account back from the store, so the caller sees what was saved and not what was
    // passed in.
    return services->accounts.find(created.id).value();
}

HttpResponse eventually(const std::function<HttpResponse()>& fetch,
                        const std::function<bool(const HttpResponse&)>& shown) {
    HttpResponse response = fetch();
    // At most 400 pauses of 5 ms, which makes two seconds plus the time of the fetches. The last
    // response is returned even if the condition never held, so the caller still has to check it.
    for (int i = 0; i < 400 && !shown(response); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        response = fetch();
    }
    return response;
}

ScoreFacts scoreFacts(std::int32_t score, bool fromKnownBuild) {
    ScoreFacts facts;
    facts.score = score;
    facts.playTime = 600'000;
    facts.processor = "CPU UNKNOWN";
    // The other build differs only in its checksum, 12 instead of 11, and has the same size.
    facts.programChecksum = fromKnownBuild ? testBuildChecksum : testBuildChecksum + 1;
    facts.programSize = testBuildSize;
    facts.consistent = true;
    return facts;
}

std::vector<std::uint8_t> gameProgramBytes() {
    std::vector<std::uint8_t> bytes(5000);
    // The cast keeps the low byte: index 36 gives 252, and index 37 gives 259, stored as 3.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

std::string writeGameProgram(const std::string& folder) {
    std::string program = folder + "/tankrusch";
    std::vector<std::uint8_t> bytes = gameProgramBytes();
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before its path is returned.
    std::ofstream(program, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return program;
}

FixedSystemFacts fastSystemFacts(bool programReadable) {
    FixedSystemFacts system;
    system.stepMillis = 400;  // a few readings a second: the speed count takes no time
    // Otherwise the path names a file that does not exist, which is how a submission with an
    // unreadable program is made.
    if (programReadable) system.files[system.programPath] = gameProgramBytes();
    return system;
}

std::string gameBody(const GameSubmission& submission) {
    FixedSystemFacts system = fastSystemFacts(submission.programReadable);
    ClientFacts facts(system);
    ScriptedHttpTransport transport;  // buildBody() only measures facts and writes the form
    Submission client(transport, facts, PortalEndpoint{"http", "127.0.0.1", 80}, testFieldKey());
    HighScoreRecord record;
    record.userName = submission.userName;
    record.password = submission.password;
    // The tamper mark travels as the sign of the score: 500 is sent as -500. A score of 0
    // therefore cannot carry it.
    record.highScore = submission.tampered ? -submission.score : submission.score;
    record.playTime = submission.playTime;
    return client.buildBody(record);
}

}  // namespace tankrusch::portal::testing
