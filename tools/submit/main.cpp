// SPDX-License-Identifier: GPL-3.0-or-later
// tankrusch-submit: sends one best score to a portal with the game's own client code (form,
// scrambling, client facts, libcurl), so that a portal can be checked without playing.
//
//   tankrusch-submit [--scheme S] [--host H] --port N [--program FILE] USER SCORE PLAY_MS
//
// The password is read from standard input, as a portal's operator commands read theirs.
// --program names the game file whose facts (CRC-32 and size) are sent in place of this
// tool's own, so that the score counts as coming from that build. Prints the submission's
// result, the record's status and the portal's reply; exits 0 when the portal accepted the
// score, 1 when not, 2 for a wrong command line.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/curl/curl_transport.h"
#include "platform/system_facts.h"
#include "protocol/client_facts.h"
#include "protocol/high_score_record.h"
#include "protocol/scramble.h"
#include "protocol/submission.h"

using namespace tankrusch;

namespace {

constexpr int usageError = 2;

// The host's facts, with another program file when one is named.
class ProgramFacts final : public SystemFacts {
  public:
    explicit ProgramFacts(std::string program) : program(std::move(program)) {}
    std::int64_t monotonicSeconds() override { return host.monotonicSeconds(); }
    std::string processorMachine() override { return host.processorMachine(); }
    std::string executablePath() override {
        return program.empty() ? host.executablePath() : program;
    }
    bool readFile(const std::string& path,
                  const std::function<void(std::span<const std::uint8_t>)>& chunk) override {
        return host.readFile(path, chunk);
    }

  private:
    HostSystemFacts host;
    std::string program;
};

std::optional<std::int32_t> number(std::string_view text) {
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

constexpr const char* usageLine =
    "usage: tankrusch-submit [--scheme S] [--host H] --port N [--program FILE] USER SCORE "
    "PLAY_MS  (password on standard input)\n";

int usage(const std::string& problem) {
    std::fprintf(stderr, "tankrusch-submit: %s\n%s", problem.c_str(), usageLine);
    return usageError;
}

int help() {
    std::printf("%s", usageLine);
    std::printf(
        "\nSends one best score to a portal the way the game sends it, and prints the\n"
        "submission's result, the record's status and the portal's reply.\n\n"
        "  --scheme S        http or https (default http)\n"
        "  --host H          the portal's host (default 127.0.0.1)\n"
        "  --port N          the portal's port, 1 to 65535\n"
        "  --program FILE    send the facts (CRC-32, size) of this game file instead of\n"
        "                    this tool's own, so that the score counts as that build's\n"
        "  -h, --help        print this text and exit\n\n"
        "USER is the account's e-mail address, SCORE the score and PLAY_MS the play time\n"
        "in milliseconds; the password is the first line of standard input.\n\n"
        "Exit status: 0 accepted, 1 not accepted, 2 bad arguments.\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    PortalEndpoint endpoint{"http", "127.0.0.1", 0};
    std::string program;
    std::vector<std::string_view> positional;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") return help();
        if (arg == "--scheme" || arg == "--host" || arg == "--port" || arg == "--program") {
            if (i + 1 == argc) return usage("an option without its value");
            std::string value = argv[++i];
            if (arg == "--scheme") endpoint.scheme = value;
            if (arg == "--host") endpoint.host = value;
            if (arg == "--program") program = value;
            if (arg == "--port") {
                std::optional<std::int32_t> port = number(value);
                if (!port || *port < 1 || *port > 65535) return usage("--port takes 1 to 65535");
                endpoint.port = *port;
            }
        } else if (arg.starts_with("--")) {
            return usage("unknown option " + std::string(arg));
        } else {
            positional.push_back(arg);
        }
    }
    if (endpoint.port == 0) return usage("--port is required");
    if (positional.size() != 3) return usage("USER, SCORE and PLAY_MS are required");
    std::optional<std::int32_t> score = number(positional[1]);
    std::optional<std::int32_t> playTime = number(positional[2]);
    if (!score || !playTime) return usage("SCORE and PLAY_MS are whole numbers");

    HighScoreRecord record;
    record.userName = positional[0];
    record.highScore = *score;
    record.playTime = *playTime;
    std::getline(std::cin, record.password);

    CurlTransport transport;
    ProgramFacts system(program);
    ClientFacts facts(system);
    Submission submission(transport, facts, endpoint, buildFieldKey());
    std::int32_t result = submission.submit(record);
    std::printf("result %d, status %d: %s\n", static_cast<int>(result),
                static_cast<int>(record.status), record.replyText.c_str());
    return result == 0 && record.status == 0 ? 0 : 1;
}
