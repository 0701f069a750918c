// SPDX-License-Identifier: GPL-3.0-or-later
// The delivery of the game record after an accepted score, on a virtual clock: what settles
// it, when it is tried again, the order of several, and that a retried submission sends the
// body its record is bound to.
#include "protocol/record_courier.h"

#include <gtest/gtest.h>

#include "backends/headless/fixed_system_facts.h"
#include "backends/headless/scripted_http_transport.h"
#include "backends/headless/virtual_clock.h"
#include "protocol/submission.h"

namespace tankrusch {
namespace {

using T = ScriptedHttpTransport;

RecordDelivery delivery(const std::string& body) {
    return {{"http", "portal.test", 80, "/r0002-record"}, {"ZureVazu", "", body}, 64};
}

class RecordCourierTest : public ::testing::Test {
  protected:
    RecordCourierTest() { transport.clock = &clock; }

    // Lets time pass to each due moment and delivers, until nothing is owed.
    void deliverAll() { deliverAll(courier); }
    void deliverAll(RecordCourier& c) {
        for (int guard = 0; c.pending() && guard < 1000; ++guard) {
            clock.advance(*c.untilDue());
            ASSERT_TRUE(c.deliverDue(transport));
        }
        ASSERT_FALSE(c.pending());
    }

    // The time between one post and the next, in ms.
    std::vector<std::uint32_t> gaps() const {
        std::vector<std::uint32_t> between;
        for (std::size_t i = 1; i < transport.posted.size(); ++i)
            between.push_back(transport.posted[i].at - transport.posted[i - 1].at);
        return between;
    }

    VirtualClock clock{4'000'000'000u};  // wraps during the test
    T transport;
    RecordCourier courier{clock};
};

TEST_F(RecordCourierTest, TriedAgainWithBackoffUntilThePortalSettlesIt) {
    struct Case {
        const char* name;
        std::vector<HttpOutcome> answers;  // the last one settles it
        std::vector<std::uint32_t> gaps;
        bool delivered;
    };
    const Case cases[] = {
        {"taken at once", {T::response(200, "0\r\n4\r\n")}, {}, true},
        {"503, 500, reset, timeout",
         {T::response(503, ""), T::response(500, "0"), T::failure(true, 10056, "reset"),
          T::failure(true, 10028, "timed out"), T::response(200, "0")},
         {2'000, 4'000, 8'000, 16'000},
         true},
        {"an error page with 200 is not the portal's answer",
         {T::response(200, "<html>Bad gateway</html>"), T::response(200, "0")},
         {2'000},
         true},
        {"429 and 503 say when",
         {T::busy(429, 30), T::busy(503, 90), T::response(200, "0")},
         {30'000, 90'000},
         true},
        {"a Retry-After shorter than the backoff",
         {T::busy(503, 1), T::busy(503, 1), T::busy(503, 0), T::response(200, "0")},
         {2'000, 4'000, 8'000},
         true},
        {"a Retry-After of days is held to an hour",
         {T::busy(429, 900'000), T::response(200, "0")},
         {3'600'000},
         true},
        {"no such submission",
         {T::response(502, ""), T::response(200, "3\r\n4\r\n")},
         {2'000},
         false},
        {"wrong password", {T::response(200, "2")}, {}, false},
        {"another record", {T::response(200, "4")}, {}, false},
        {"malformed", {T::response(400, "bad request")}, {}, false},
    };
    for (const Case& c : cases) {
        transport = T{};
        transport.clock = &clock;
        transport.nextOutcomes.assign(c.answers.begin(), c.answers.end());
        RecordCourier fresh(clock);
        fresh.send(delivery("record"));
        deliverAll(fresh);
        EXPECT_EQ(transport.posts, static_cast<int>(c.answers.size())) << c.name;
        EXPECT_EQ(gaps(), c.gaps) << c.name;
        EXPECT_EQ(fresh.delivered, c.delivered ? 1 : 0) << c.name;
        EXPECT_EQ(fresh.refused, c.delivered ? 0 : 1) << c.name;
        for (const T::Post& post : transport.posted) EXPECT_EQ(post.form.body, "record") << c.name;
    }
}

TEST_F(RecordCourierTest, APortalThatNeverAnswersIsGivenUpAfterItsAttemptsWithTheDelayCapped) {
    transport.outcome = T::failure(true, 10007, "refused");
    courier.send(delivery("record"));
    deliverAll();
    EXPECT_EQ(transport.posts, RecordCourier::maxAttempts);
    EXPECT_EQ(courier.abandoned, 1);
    const std::vector<std::uint32_t> between = gaps();
    EXPECT_EQ(between.front(), 2'000u);
    EXPECT_EQ(between[7], 256'000u);
    EXPECT_EQ(between.back(), RecordCourier::longestDelay);
    // Generous: hours of a run in which the portal is away.
    std::uint64_t total = 0;
    for (std::uint32_t gap : between) total += gap;
    EXPECT_GT(total, 2ull * 3600 * 1000);
}

TEST_F(RecordCourierTest, ALaterRecordWaitsBehindTheOneThatIsOwed) {
    transport.nextOutcomes = {T::response(503, ""), T::response(503, ""), T::response(200, "0"),
                              T::response(200, "0")};
    courier.send(delivery("first"));
    ASSERT_TRUE(courier.deliverDue(transport));
    courier.send(delivery("second"));
    EXPECT_FALSE(courier.deliverDue(transport)) << "the first one's turn is not yet due";
    EXPECT_EQ(courier.untilDue(), 2'000u);
    deliverAll();
    std::vector<std::string> order;
    for (const T::Post& post : transport.posted) order.push_back(post.form.body);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "first", "first", "second"}));
    EXPECT_EQ(courier.delivered, 2);
}

TEST_F(RecordCourierTest, WhileARecordIsPostedNothingElseIsDueAndTheLastChanceIgnoresTheWait) {
    courier.send(delivery("record"));
    std::optional<RecordDelivery> taken = courier.takeDue();
    ASSERT_TRUE(taken);
    EXPECT_FALSE(courier.untilDue()) << "in flight: not due again";
    EXPECT_FALSE(courier.takeDue());
    courier.settle(T::failure(true, 10028, "timed out"));
    EXPECT_EQ(courier.untilDue(), 2'000u);
    transport.outcome = T::response(200, "0");
    EXPECT_TRUE(courier.deliverFirstNow(transport)) << "at exit it does not wait its turn";
    EXPECT_FALSE(courier.pending());
    EXPECT_EQ(transport.posts, 1);
}

// The reply to a submission is lost (a gateway's 504 after it forwarded the request, a reply
// slower than the client waits); the player presses OK again and the portal answers the
// repeat with "0". The record is bound to the body the portal kept: the first one.
TEST(RetriedSubmission, SendsTheSameBodySoThatItsRecordMatchesTheOneThePortalKept) {
    const FieldKey key = *fieldKeyFromHex("A1B2C3D4E5F60718");
    FixedSystemFacts system;
    system.stepMillis = 10;
    system.files[system.programPath] = {'1', '2', '3'};
    ClientFacts facts(system);
    T transport;
    transport.nextOutcomes = {T::response(504, "Gateway Timeout"),
                              T::failure(true, 10028, "timed out"), T::response(200, "0\r\n3")};
    VirtualClock clock;
    RecordCourier courier(clock);
    Submission submission(transport, facts, {"http", "portal.test", 80}, key, &courier);
    HighScoreRecord record;
    record.userName = "kalle@ek.se";
    record.password = "hemligt";
    record.highScore = 500;
    record.playTime = 20'000;
    record.gameRecord = {1, 2, 3};

    EXPECT_EQ(submission.submit(record), -2);
    const long readingsOfOneMeasurement = system.readings;
    EXPECT_EQ(submission.submit(record), -2);
    EXPECT_EQ(submission.submit(record), 0);
    EXPECT_EQ(system.readings, readingsOfOneMeasurement) << "the speed was measured once";
    ASSERT_EQ(transport.posted.size(), 3u);
    EXPECT_EQ(transport.posted[1].form.body, transport.posted[0].form.body);
    EXPECT_EQ(transport.posted[2].form.body, transport.posted[0].form.body);
    EXPECT_EQ(courier.pendingCount(), 1u);

    // The record went to the courier, not out at once, bound to that same body.
    ASSERT_TRUE(courier.deliverDue(transport));
    ASSERT_EQ(transport.posted.size(), 4u);
    EXPECT_EQ(transport.posted[3].endpoint.path, "/r0002-record");
    EXPECT_EQ(transport.posted[3].form.body,
              transport.posted[0].form.body + "&fr=" + std::string("\x01\x02\x03"));

    // What the player types may change the body; nothing else does.
    record.password = "annat";
    submission.submit(record);
    EXPECT_NE(transport.posted.back().form.body, transport.posted[0].form.body);
    EXPECT_EQ(system.readings, readingsOfOneMeasurement);
}

}  // namespace
}  // namespace tankrusch
