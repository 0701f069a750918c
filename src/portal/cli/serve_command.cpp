// SPDX-License-Identifier: GPL-3.0-or-later
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

#include "build_config.h"
#include "portal/cli/command.h"
#include "portal/http/descriptor_budget.h"
#include "portal/http/portal_server.h"
#include "portal/http/record_endpoint.h"
#include "portal/http/routes.h"
#include "portal/replay/game_video.h"
#include "portal/replay/record_replayer.h"
#include "portal/service/replay_workers.h"
#include "portal/web/play_page.h"

namespace tankrusch::portal::cli {

namespace {

// The key CMakeLists.txt gives the game when the build names none: fine for trying the
// portal out, no secret at all for a competition.
constexpr char developmentFieldKey[] = "5A17C3E98B2D064F";

}  // namespace

// The table is used for parsing as well as for the help text. The default texts in it are only
// shown: the values in effect are the fallbacks passed where each option is read, as with
// replay-workers, "2" here and 2 in portalSettings. A changed default has to be changed in both
// places.
std::vector<OptionDefinition> serveOptions(const Environment& environment) {
    std::vector<OptionDefinition> options = {
        databaseOption(environment),
        {"address", "ADDRESS",
         "the address to listen on: keep 127.0.0.1 behind a reverse proxy, 0.0.0.0 for every "
         "address (it must be the one the game's PORTAL_URL reaches)",
         "127.0.0.1", true, "127.0.0.1"},
        {"port", "PORT", "the TCP port to listen on; 0 for any free one", "8080", true, "8080"},
        {"stop-timeout", "SECONDS",
         "after SIGTERM, how long requests (and their queries) may take to finish", "10"},
        {"threads", "N", "threads reading and answering requests",
         "a quarter of the processors, at least 2", true, "4"},
        {"hash-threads", "N", "threads hashing passwords (submissions, logins, sign-ups)",
         "one per processor", true, "8"},
        {"hash-queue", "N", "requests that may wait for a hash; more get 503 with Retry-After",
         "8 per hash thread", true, "64"},
        {"connections-per-address", "N", "open connections one address may have; 0 for no limit",
         "64, none with --trusted-proxies (the proxy limits its clients)", true, "64"},
        {"connections-per-network", "N",
         "open connections one IPv4 /24 or IPv6 /48 may have; 0 for no limit",
         "256, none with --trusted-proxies", true, "256"},
        {"database-connections", "N",
         "database sessions this process keeps open; mind PostgreSQL's max_connections when "
         "several processes share one server",
         std::to_string(defaultDatabaseConnections), true,
         std::to_string(defaultDatabaseConnections)},
        {"tls-cert", "FILE", "PEM certificate (chain), readable by the service's user: serve HTTPS",
         "", true, "/etc/ssl/certs/portal.pem"},
        {"tls-key", "FILE", "PEM private key of the certificate", "", true,
         "/etc/ssl/private/portal.key"},
        {"field-key", "HEX", "the 16 hex digits of the game's TANKRUSCH_FIELD_KEY",
         "the key of this build's game"},
        {"game-version", "N", "the newest game version; above 3 the game opens /version.htm", "3",
         true, "3"},
        {"public-url", "URL", "the portal's address as players reach it, for mail links",
         "http://ADDRESS:PORT", true, "https://www.brisko.example/"},
        {"submissions-per-account", "N", "score submissions per account and hour", "30"},
        {"submissions-per-address", "N", "score submissions per client address and hour", "300"},
        {"logins-per-address", "N", "wrong passwords per client address and hour", "300"},
        {"logins-per-account-address", "N", "wrong passwords per account and address and hour",
         "10"},
        {"logins-per-account", "N",
         "wrong passwords per account and hour before logins from addresses it never logged in "
         "from are slowed (refused at twice as many)",
         "30"},
        requireRecordOption(),
        {"records-per-account", "N", "unmatched input records per named account and hour", "30"},
        {"records-per-address", "N", "unmatched input records per client address and hour", "300"},
        {"replay-workers", "N", "threads replaying records", "2"},
        {"replays-per-account", "N", "of them, at most this many on one account's records", "1"},
        {"mails-per-address", "N", "mails one client address may cause per hour", "20"},
        {"mails-per-recipient", "N", "mails one address may receive per hour", "5"},
        {"mails-per-hour", "N", "mails the portal sends per hour in all (more are not sent)",
         "2000"},
        {"trusted-proxies", "LIST",
         "addresses or CIDR ranges of the reverse proxies whose forwarding header names the "
         "client, separated by commas",
         "none", true, "127.0.0.1"},
        {"proxy-header", "NAME", "the header those proxies write: x-forwarded-for or forwarded",
         "x-forwarded-for", true, "x-forwarded-for"},
        {"common-passwords", "FILE",
         "list of passwords too easy to guess, one a line; an empty value: only the built-in "
         "rules",
         defaultCommonPasswords},
        {"download-url", "URL", "where players download the game (the pages link to it)",
         "the portal's own /ladda-ner, which offers the file kept by builds add --download", true,
         "https://www.telvo.example/tankrusch/"},
        {"version-note", "TEXT",
         "what the newer game version brings, for /version.htm (paragraphs split by an empty "
         "line)",
         "", true, "Version 4 har nya banor."},
    };
    // The mail options are defined next to smtpSettings, which reads them, and are appended here
    // so that serve parses and documents them too.
    std::vector<OptionDefinition> mail = mailOptions();
    options.insert(options.end(), mail.begin(), mail.end());
    return options;
}

namespace {

// Needs the server settings with the port already bound, since the public URL may be made from it.
// Throws UsageError for a value that is malformed or out of range.
PortalSettings portalSettings(const Options& options, const ServerSettings& server) {
    PortalSettings settings;
    // The key built into the program is only the fallback, and it goes through the same check as
    // one from the operator.
    std::string key = options.value("field-key", build::fieldKeyHex);
    std::optional<FieldKey> parsed = fieldKeyFromHex(key);
    if (!parsed) throw UsageError("--field-key must be 16 hexadecimal digits");
    settings.fieldKey = *parsed;
    settings.gameVersion = static_cast<int>(options.number("game-version", 3, 0, 1000000));
    std::string scheme = server.tlsCert.empty() ? "http" : "https";
    settings.publicUrl = options.value(
        "public-url", scheme + "://" + server.address + ":" + std::to_string(server.port));
    // Every link is the address followed by a path that begins with "/".
    while (settings.publicUrl.ends_with('/')) settings.publicUrl.pop_back();
    // Each rule keeps the limit it was constructed with unless the option is given. The lowest
    // value is 1, so a limit can be made very high but not switched off with 0.
    auto limit = [&](RateRule& rule, const char* name) {
        rule.limit = options.number(name, rule.limit, 1, 1000000000);
    };
    limit(settings.submissionsPerAccount, "submissions-per-account");
    limit(settings.submissionsPerAddress, "submissions-per-address");
    limit(settings.logins.perAddress, "logins-per-address");
    limit(settings.logins.perAccountAddress, "logins-per-account-address");
    limit(settings.logins.perAccount, "logins-per-account");
    limit(settings.recordsPerAccount, "records-per-account");
    limit(settings.recordsPerAddress, "records-per-address");
    settings.requireRecord = requireRecord(options);
    settings.replayWorkers = static_cast<unsigned>(options.number("replay-workers", 2, 1, 256));
    settings.replaysPerAccount = options.number("replays-per-account", 1, 1, 256);
    limit(settings.mailsPerAddress, "mails-per-address");
    limit(settings.mailsPerRecipient, "mails-per-recipient");
    limit(settings.mailsInAll, "mails-per-hour");
    // An empty value is passed on as empty and does not bring the default list back, which is how
    // the operator asks for the built-in rules alone.
    settings.commonPasswords = options.value("common-passwords", defaultCommonPasswords);
    // Stays empty without --smtp-url.
    settings.smtp = smtpSettings(options);
    return settings;
}

// Most fallbacks are the values a fresh ServerSettings holds, so those defaults live in that
// struct. Nothing is opened here, which lets a usage error end the command before the port or the
// database is touched.
ServerSettings serverSettings(const Options& options) {
    ServerSettings server;
    server.address = options.value("address", server.address);
    server.port = static_cast<int>(options.number("port", server.port, 0, 65535));
    // 0 is below the range, so it cannot be entered and reaches the server only when the option is
    // absent.
    server.threads = static_cast<unsigned>(options.number("threads", 0, 1, 1024));
    server.tlsCert = options.value("tls-cert", "");
    server.tlsKey = options.value("tls-key", "");
    // The larger body limit is tied to the path that takes input records; it is not raised for the
    // server as a whole.
    server.largeBodyPath = recordPath;
    server.largeBodyLimit = recordBodyLimit;
    // True when exactly one of the two is given. Both empty means plain HTTP.
    if (server.tlsCert.empty() != server.tlsKey.empty()) {
        throw UsageError("--tls-cert and --tls-key go together");
    }
    std::optional<std::vector<IpRange>> proxies =
        parseTrustedProxies(options.value("trusted-proxies", ""));
    // An empty optional is a list that could not be read, which differs from an empty list,
    // meaning no proxies.
    if (!proxies) throw UsageError("--trusted-proxies must list IP addresses or CIDR ranges");
    server.proxies.trusted = *proxies;
    // Behind proxies every connection comes from one of them.
    server.connectionsPerAddress = static_cast<unsigned>(
        options.number("connections-per-address",
                       proxies->empty() ? server.connectionsPerAddress : 0, 0, 1000000));
    // As above, trusted proxies only change the fallback to 0, no limit. A number the operator
    // gives is used in both cases.
    server.connectionsPerNetwork = static_cast<unsigned>(
        options.number("connections-per-network",
                       proxies->empty() ? server.connectionsPerNetwork : 0, 0, 1000000));
    // A name that is neither of the two is refused, so a typing error does not leave the other
    // header in use unnoticed. For x-forwarded-for the field keeps its initial value.
    std::string header = options.value("proxy-header", "x-forwarded-for");
    if (header == "forwarded") {
        server.proxies.header = ForwardingHeader::forwarded;
    } else if (header != "x-forwarded-for") {
        throw UsageError("--proxy-header must be x-forwarded-for or forwarded");
    }
    return server;
}

// Scores are taken at any time, but only a running competition's page lists them.
void warnWithoutCompetition(CompetitionService& competitions, std::ostream& err) {
    // Nothing is printed while a competition runs. The warning does not keep the portal from
    // starting.
    if (competitions.running()) return;
    std::optional<Competition> next = competitions.next();
    // The first branch makes a std::string, so the literal in the other is wrapped in one too, to
    // give the conditional a single type.
    err << "tankrusch-portal: warning: no competition is running, so no page lists the scores "
           "that come in; "
        << (next ? "the next one, " + next->name + ", starts " + formatTime(next->startsAt)
                 : std::string("none is planned (tankrusch-portal competition new)"))
        << "\n";
}

}  // namespace

// Sets the portal up in a fixed order: options, port, settings, database, services, signal mask,
// worker threads, server. It then blocks in run() until the server ends, and takes the threads
// down again. The objects are locals that refer to one another, so their order of declaration is
// also the reverse order of their destruction.
int runServe(CommandContext& context) {
    std::vector<OptionDefinition> definitions = serveOptions(context.environment);
    Options options = Options::parse(definitions, context.args, 0, context.environment);
    // Answered before any setting is checked, so help also works with a bad value in the
    // environment.
    if (options.help()) {
        context.out << helpText("serve [OPTIONS]",
                                "Serves the game's score submissions and the portal's pages until "
                                "SIGINT or SIGTERM.",
                                definitions);
        return 0;
    }
    ServerSettings server = serverSettings(options);
    // Bound first, so that with --port 0 the links in pages and mails carry the real port.
    std::optional<ListeningSocket> listening;
    // The socket has to outlive the try block, so it is held in an optional and constructed
    // inside. The failure becomes a RunError and ends with exit code 1.
    try {
        listening.emplace(server.address, server.port);
    } catch (const std::runtime_error& e) {
        throw RunError(e.what());
    }
    // From here on the settings hold the port really bound: 0 has become the number the system
    // chose, and portalSettings puts that into the links.
    server.port = listening->port();
    PortalSettings settings = portalSettings(options, server);
    // Workers hold a session only for single statements (never while hashing), so a few
    // sessions serve many workers, and several processes fit a PostgreSQL server's
    // connection limit (100 by default).
    auto connections = static_cast<std::size_t>(
        options.number("database-connections", defaultDatabaseConnections, 1, 1000));
    // Raised before the database and the server open their descriptors, because the number of
    // connections is worked out from the new limit.
    DescriptorLimit descriptors = raiseDescriptorLimit();
    std::unique_ptr<Database> database =
        openDatabase(options, context.environment, true, connections);
    // Sessions and client connections draw on the same descriptors, so the sessions are part of
    // the sum.
    server.connectionLimit = connectionsFor(descriptors.now, connections, server.connectionLimit);
    // Compared with a fresh ServerSettings, so the warning appears only when the descriptors force
    // the number below the default.
    if (server.connectionLimit < ServerSettings{}.connectionLimit) {
        context.err << "tankrusch-portal: warning: " << descriptors.now
                    << " open files allowed: at most " << server.connectionLimit
                    << " connections (LimitNOFILE= or ulimit -n raises it)\n";
    }
    std::unique_ptr<Services> made;
    // Services is built in a try block for the same reason as the socket: it must live on, and its
    // failure should reach the operator as a RunError.
    try {
        made = std::make_unique<Services>(*database, context.clock, settings);
    } catch (const std::runtime_error& e) {
        throw RunError(e.what());
    }
    Services& services = *made;
    web::registerWebBuild(services.builds);
    warnWithoutCompetition(services.competitions, context.err);
    // The parsed keys are compared, not their texts. The default key brings a warning only, so a
    // trial setup still starts.
    if (fieldKeyFromHex(developmentFieldKey) == settings.fieldKey) {
        context.err << "tankrusch-portal: warning: the field key is the development default; "
                       "set --field-key and build the game with the same TANKRUSCH_FIELD_KEY\n";
    }

    // The signals are taken by one thread that stops the server; every other thread,
    // created after this, has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits this mask, so the call must come before the threads below are started.
    // sigwait needs the signals blocked as well, and one that arrives before the stopper waits
    // stays pending and is not lost.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Records are replayed off the request path, by threads of their own.
    RecordReplayer replayer;
    WebmRenderer renderer;
    // The replayer and the renderer are declared first and are therefore destroyed after the
    // workers that use them.
    ReplayWorkers replays(services, replayer, &renderer);
    replays.logTo(context.err);
    replays.start(settings.replayWorkers, settings.replaysPerAccount);

    web::SiteSettings site;
    site.publicUrl = settings.publicUrl;
    site.downloadUrl = options.value("download-url", "");
    // An empty value counts as none, whether the option is absent or was given that way.
    if (site.downloadUrl.empty()) {
        context.err << "tankrusch-portal: warning: no --download-url; the pages' download links "
                       "lead to /ladda-ner, which offers the file kept by builds add --download "
                       "(the front page until there is one)\n";
    }
    site.versionNote = options.value("version-note", "");
    site.tls = !server.tlsCert.empty();
    // Both fallbacks are 0, outside the ranges an operator may enter, and so mark the options as
    // not given.
    HashQueue hashes(static_cast<unsigned>(options.number("hash-threads", 0, 1, 1024)),
                     static_cast<std::size_t>(options.number("hash-queue", 0, 1, 1000000)));
    // The routes get the same renderer as the replay workers, so it is shared between threads of
    // both.
    PortalRoutes routes(services, site, hashes, &renderer);
    std::unique_ptr<PortalServer> portal;
    try {
        portal = std::make_unique<PortalServer>(routes, hashes, server, context.err);
    } catch (const std::runtime_error& e) {
        throw RunError(e.what());
    }
    // The server is constructed with the routes, so its connections can be handed to them only
    // afterwards.
    routes.watchConnections(portal->connections());
    int port = 0;
    try {
        // The socket is moved into the server, and listening must not be used after this. The port
        // returned is the one announced below.
        port = portal->bind(std::move(*listening));
    } catch (const std::runtime_error& e) {
        throw RunError(e.what());
    }
    // Printed only after bind has succeeded, and flushed so that whoever reads the log sees it at
    // once.
    context.err << "tankrusch-portal: listening on " << (portal->tls() ? "https" : "http") << "://"
                << server.address << ":" << port << "\n"
                << std::flush;

    // The callbacks are set before the mail worker starts. They capture references, and the worker
    // is stopped before this function returns.
    services.outbox.onQueued([&services] { services.mailWorker.wake(); });
    services.mailLimits.onCapReached([&context](const std::string& warning) {
        context.err << "tankrusch-portal: " << warning << "\n" << std::flush;
    });
    services.mailWorker.start();
    auto stopTimeout = std::chrono::seconds(options.number("stop-timeout", 10, 1, 3600));
    // Written by this thread and read by the stopper, hence atomic.
    std::atomic<bool> endedByItself{false};
    // Captures locals by reference, so it must be joined before the function returns.
    std::thread stopper([&] {
        int signal = 0;
        // Returns for SIGINT and SIGTERM alike, and also for the SIGTERM this function sends
        // itself after run() has ended.
        sigwait(&stopSignals, &signal);
        // Only a stop from outside starts the timer; when the server ended by itself, run() has
        // already returned.
        if (!endedByItself) {
            // A request stuck in a query the database does not answer would hold the stop
            // up for ever; after the grace the process ends without it.
            std::ostream& err = context.err;
            // The detached thread outlives this lambda, so it copies the timeout. Nothing cancels
            // it: the rest of the shutdown, with the replays and the mail worker, also has to fit
            // into the grace, 10 seconds by default. When the process ends sooner, the thread ends
            // with it.
            std::thread([stopTimeout, &err] {
                std::this_thread::sleep_for(stopTimeout);
                err << "tankrusch-portal: requests still running " << stopTimeout.count()
                    << " s after the stop signal; ending without them\n"
                    << std::flush;
                // _Exit runs no destructors and no exit handlers, which could wait for the very
                // threads that are stuck.
                std::_Exit(1);
            }).detach();
        }
        portal->stop();
    });
    // Blocks until the stopper calls stop() or the server ends by itself. The result becomes the
    // exit code.
    bool clean = portal->run();
    // Wake the stopper when the server ended on its own.
    endedByItself = true;
    // Sent after the flag is set, or the stopper would take it for a stop from outside and start
    // the timer. If a real signal woke the stopper already, this one does no harm: it is blocked
    // in that thread, which has not been joined yet and so is still a valid target.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // A std::thread destroyed while still joinable would terminate the process.
    stopper.join();
    replays.stop();  // a replay under way ends first; the waiting ones stay queued
    // Stopped after the server and the replays, so mails queued by the last requests still find a
    // running worker until then.
    services.mailWorker.stop();
    context.err << "tankrusch-portal: stopped\n";
    return clean ? 0 : 1;
}

}  // namespace tankrusch::portal::cli
