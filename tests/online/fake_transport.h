// An HTTP transport for tests: records what the submission asked of it, fails the step it is
// told to fail, and answers reads with the reply it was given.
#pragma once

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/http_transport.h"

namespace tankrusch::testing {

// Each open step hands out a non-zero handle and 0 stands for failure. A test lists failures
// beforehand, runs the submission, then looks at the recorded arguments, the counters and the
// handles still open.
class FakeTransport final : public HttpTransport {
  public:
    enum Step { None, Session, Connect, Request, Send, Read };

    // A step that fails, with the code and text its failure leaves.
    struct Failure {
        Step step = None;
        std::int32_t code = 0;
        std::string text;
    };

    LoadResult load() override {
        ++loads;
        return loadResult;
    }
    Handle openSession(const std::string& a) override {
        agent = a;
        return open(Session, "session");
    }
    Handle connect(Handle session, const std::string& s, const std::string& h, int p) override {
        scheme = s;
        host = h;
        port = p;
        // With no session the Connect step is not tried, so no handle is made and the last
        // response keeps the text of the earlier failure.
        return session ? open(Connect, "connect") : 0;
    }
    Handle openRequest(Handle connection, const std::string& v, const std::string& o) override {
        verb = v;
        object = o;
        return connection ? open(Request, "request") : 0;
    }
    bool send(Handle request, const std::string& h, const std::string& b) override {
        header = h;
        body = b;
        ++sends;
        // Counted before the outcome is known, so sends includes failed attempts. The set-up
        // failure is looked up first and leaves its code even for a zero handle.
        return !fails(Send) && request;
    }
    bool read(Handle request, char* buffer, std::size_t maxBytes, std::size_t& count) override {
        readLimit = maxBytes;
        if (fails(Read) || !request) return false;
        // At most maxBytes are copied, from the start of the reply each time: the default "0"
        // gives a count of 1. A failed read leaves both buffer and count as they were.
        count = std::min(maxBytes, reply.size());
        std::memcpy(buffer, reply.data(), count);
        return true;
    }
    LastResponse lastResponse() override { return last; }
    void close(Handle handle) override { openHandles.erase(handle); }

    LoadResult loadResult;
    std::vector<Failure> failures;
    std::string reply = "0";

    int loads = 0;
    int sends = 0;
    std::string agent, scheme, host, verb, object, header, body;
    int port = 0;
    std::size_t readLimit = 0;
    std::set<Handle> openHandles;

  private:
    // The first entry for the step wins, and its code and text become the last response.
    bool fails(Step step) {
        for (const Failure& f : failures) {
            if (f.step == step) {
                last = {f.code, f.text};
                return true;
            }
        }
        return false;
    }
    Handle open(Step step, const char*) {
        if (fails(step)) return 0;
        Handle handle = nextHandle++;
        openHandles.insert(handle);
        return handle;
    }

    Handle nextHandle = 100;
    LastResponse last{99999, "no failure was set up"};
};

}  // namespace tankrusch::testing
