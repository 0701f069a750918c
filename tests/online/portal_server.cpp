// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal_server.h"

#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "base/crc32.h"
#include "protocol/submission.h"
#include "protocol/submission_form.h"

namespace tankrusch::testing {

namespace {

// The pages of the portal that the game opens.
const std::map<std::string, std::string> pageTexts = {
    {"/reg2.htm", "Ok&auml;nt anv&auml;ndarnamn eller fel l&ouml;senord."},
    {"/reg3.htm", "Bli medlem i portalen."},
    {"/getpass.htm", "Vi skickar ditt l&ouml;senord till din e-mailadress."},
    {"/version.htm", "Det finns en nyare version av spelet."},
};

// CRC-32 and size of a file as decimal texts; nothing when it cannot be read.
std::optional<std::pair<std::string, std::string>> fileFacts(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses around the first iterator keep this line from being parsed as a
    // function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    Crc32 crc;
    crc.add(bytes);
    // The size is narrowed to 32 bits, so a file of 4 GiB plus 5 bytes would be described as "5".
    return std::pair{std::to_string(crc.value()),
                     std::to_string(static_cast<std::uint32_t>(bytes.size()))};
}

// Puts "; " between entries: {"user agent", "content type"} becomes "user agent; content type". An
// empty list gives an empty text, which is how a report says that every check passed.
std::string joined(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& problem : problems) text += (text.empty() ? "" : "; ") + problem;
    return text;
}

}  // namespace

// What the server's threads and the test's thread share. `lock` guards the flags, the reply, the
// program path, the last report and the page list. `key` needs no lock because the constructor
// sets it before the server thread starts and it is only read afterwards.
struct PortalServer::State {
    FieldKey key{};
    httplib::Server http;
    std::thread thread;

    std::mutex lock;
    // Wakes the handlers that hold a silent connection, so that the destructor need not wait for
    // their timeout.
    std::condition_variable quit;
    bool quitting = false;
    // Submissions whose report is not stored yet: the client may have given up on one (the
    // silent case) while its program file is still being read.
    int checking = 0;
    // Notified whenever a report has been stored; last() waits on it until `checking` is back to
    // 0.
    std::condition_variable checked;
    std::string replyBytes = "0";
    int replyStatus = 200;
    bool silent = false;
    // While this is unset, nonzero f8 and f9 are reported as "unchecked", which is not a problem.
    std::optional<std::string> programFile;
    std::map<std::string, std::string> last;
    std::vector<std::string> pages;

    std::map<std::string, std::string> check(const httplib::Request& request,
                                             const std::optional<std::string>& programFile);
    void submission(const httplib::Request& request, httplib::Response& response);
    void page(const httplib::Request& request, httplib::Response& response);
};

// Runs without the lock, since it uses only its arguments, its locals and `key`. The parameter
// hides the member `programFile` on purpose of that: the member may change meanwhile. Problems are
// collected instead of stopping at the first, so one report names them together.
std::map<std::string, std::string> PortalServer::State::check(
    const httplib::Request& request, const std::optional<std::string>& programFile) {
    std::map<std::string, std::string> report;
    std::vector<std::string> problems;
    report["method"] = request.method;
    report["path"] = request.target;
    report["body"] = request.body;
    report["host"] = request.get_header_value("Host");
    report["user_agent"] = request.get_header_value("User-Agent");
    report["expect"] = request.get_header_value("Expect");
    std::string types;
    // Every Content-Type header is joined with commas, so a header sent twice fails the comparison
    // below instead of passing on its first value.
    for (std::size_t i = 0; i < request.get_header_value_count("Content-Type"); ++i) {
        types += (i ? "," : "") + request.get_header_value("Content-Type", i);
    }
    report["content_type"] = types;
    // The target includes any query, so the right path with "?x=1" behind it is a problem too.
    if (request.method != "POST" || request.target != submissionPath) {
        problems.push_back("not POST /r0002.asp");
    }
    if (request.version != "HTTP/1.1") problems.push_back("not HTTP/1.1");
    if (report["user_agent"] != submissionAgent) problems.push_back("user agent");
    if (types != "application/x-www-form-urlencoded") problems.push_back("content type");
    if (request.has_header("Expect")) problems.push_back("expect header");
    if (request.has_header("Authorization")) problems.push_back("authorization header");

    DecodedForm decoded = decodeSubmissionForm(request.body, key);
    if (!decoded.form) {
        // A body that cannot be decoded ends the report here: it has no f1 to fb and no "program",
        // only the request's own facts and the problems.
        problems.push_back(decoded.problem);
        report["problems"] = joined(problems);
        return report;
    }
    const SubmissionForm& form = *decoded.form;
    if (!form.consistent) problems.push_back("fa and fb inconsistent");
    report["f1"] = form.userName;
    report["f2"] = "2";
    report["f3"] = form.password;
    report["f4"] = std::to_string(form.score);
    report["f5"] = std::to_string(form.playTime);
    report["f6"] = std::to_string(form.speedCount);
    report["f7"] = form.processor;
    report["f8"] = std::to_string(form.programChecksum);
    report["f9"] = std::to_string(form.programSize);
    report["fa"] = std::to_string(form.consistencyFirst);
    report["fb"] = std::to_string(form.consistencySecond);

    // Two zeros are tested first, so they give "zero" without a problem even when program() has
    // named a file. Only one of them being zero goes on to the comparison with the file.
    if (form.programChecksum == 0 && form.programSize == 0) {
        report["program"] = "zero";
    } else if (!programFile) {
        report["program"] = "unchecked";
    } else if (auto facts = fileFacts(*programFile); !facts) {
        report["program"] = "unreadable";
        problems.push_back("program file unreadable");
    } else if (facts->first == report["f8"] && facts->second == report["f9"]) {
        // Both sides are decimal texts made by std::to_string, so comparing the strings compares
        // the numbers.
        report["program"] = "match";
    } else {
        report["program"] = "mismatch";
        problems.push_back("program file facts");
    }
    report["problems"] = joined(problems);
    return report;
}

// Copies the program path and counts itself in under the lock, checks without it, then stores the
// report under it again. The reply settings are read after the check, so the ones in force at that
// moment decide the answer.
void PortalServer::State::submission(const httplib::Request& request, httplib::Response& response) {
    std::unique_lock<std::mutex> guard(lock);
    std::optional<std::string> file = programFile;
    ++checking;
    // The check reads a whole file; holding the lock meanwhile would block page requests and the
    // test's own calls.
    guard.unlock();
    std::map<std::string, std::string> report = check(request, file);
    guard.lock();
    // The report is stored and the count lowered under one hold of the lock, so last() cannot see
    // a count of 0 without the report. With two submissions at once, the one whose check ends
    // later is kept.
    last = std::move(report);
    --checking;
    checked.notify_all();
    if (silent) {
        // Hold the connection without a word until the client gives up and the test ends.
        quit.wait_for(guard, std::chrono::minutes(5), [this] { return quitting; });
        response.status = 500;
        return;
    }
    response.status = replyStatus;
    response.set_content(replyBytes, "text/plain; charset=iso-8859-1");
}

void PortalServer::State::page(const httplib::Request& request, httplib::Response& response) {
    {
        // Recorded before the lookup, so a page that gets a 404 is listed as well. The block ends
        // the lock before the response is built.
        std::lock_guard<std::mutex> guard(lock);
        pages.push_back(request.target);
    }
    // The lookup uses the path without the query: "/getpass.htm?mail=x" is recorded in full but
    // found as "/getpass.htm".
    auto found = pageTexts.find(request.path);
    if (found == pageTexts.end()) {
        response.status = 404;
        response.set_content("<html><body>Sidan finns inte.</body></html>", "text/html");
        return;
    }
    response.set_content("<html><body><p>" + found->second + "</p></body></html>",
                         "text/html; charset=iso-8859-1");
}

PortalServer::PortalServer(const std::string& keyHex) : state(std::make_unique<State>()) {
    std::optional<FieldKey> key = fieldKeyFromHex(keyHex);
    if (!key) throw std::invalid_argument("the field key must be 16 hex digits: " + keyHex);
    state->key = *key;
    // The server is on this machine: no proxy of the environment may stand in between.
    for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY"}) {
        // This changes the environment of the whole process, and nothing restores it afterwards.
        unsetenv(proxy);
    }
    // A connection the client dropped must fail a write, not end the test by SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    // The handlers keep this reference. It stays valid because the State is on the heap and the
    // destructor joins the server thread before freeing it.
    State& s = *state;
    s.http.set_keep_alive_max_count(1);  // one request per connection, as the game makes
    s.http.Post(".*", [&s](const httplib::Request& request, httplib::Response& response) {
        s.submission(request, response);
    });
    s.http.Get(".*", [&s](const httplib::Request& request, httplib::Response& response) {
        s.page(request, response);
    });
    // The system picks a free port, so servers of several tests do not collide. Binding happens
    // before the thread starts, so a failure can still be thrown from here.
    port = s.http.bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("the test portal cannot listen on 127.0.0.1");
    s.thread = std::thread([&s] { s.http.listen_after_bind(); });
    // Stopping a server whose loop has not started yet would leave the loop running.
    while (!s.http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters: a silent handler must be told to quit before the join, or the join could wait
// up to five minutes for it. Setting the flag under the lock keeps a handler from missing the
// notification between its test and its wait.
PortalServer::~PortalServer() {
    {
        std::lock_guard<std::mutex> guard(state->lock);
        state->quitting = true;
    }
    state->quit.notify_all();
    state->http.stop();
    state->thread.join();
}

// Also ends the silent mode, so a test can switch from silent() back to answering.
void PortalServer::reply(const std::string& bytes, int httpStatus) {
    std::lock_guard<std::mutex> guard(state->lock);
    state->replyBytes = bytes;
    state->replyStatus = httpStatus;
    state->silent = false;
}

void PortalServer::silent() {
    std::lock_guard<std::mutex> guard(state->lock);
    state->silent = true;
}

void PortalServer::program(const std::string& path) {
    std::lock_guard<std::mutex> guard(state->lock);
    state->programFile = path;
}

std::map<std::string, std::string> PortalServer::last() {
    std::unique_lock<std::mutex> guard(state->lock);
    // Gives up after 60 seconds and returns the report stored so far, so a stuck check cannot hang
    // the test for good.
    state->checked.wait_for(guard, std::chrono::seconds(60),
                            [this] { return state->checking == 0; });
    return state->last;
}

std::vector<std::string> PortalServer::pages() {
    std::lock_guard<std::mutex> guard(state->lock);
    return state->pages;
}

}  // namespace tankrusch::testing
