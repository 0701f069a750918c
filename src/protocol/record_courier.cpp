// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/record_courier.h"

#include <algorithm>

#include "protocol/submission.h"

namespace tankrusch {

// Works through a queue of game record requests, posting only the one at its head until a reply
// settles it or its attempts run out. send() appends, takeDue() copies out a due head and sets
// posting, and settle() must follow with the outcome, because untilDue() gives nothing while
// posting is set. judge() sorts that outcome, and settle() then drops the head or gives it a later
// due time.
RecordCourier::Verdict RecordCourier::judge(const HttpOutcome& outcome) {
    if (!outcome.responded) return Verdict::tryAgain;
    // The same bytes will never be read otherwise.
    if (outcome.httpStatus == 400 || outcome.httpStatus == 413) return Verdict::refused;
    if (outcome.httpStatus < 200 || outcome.httpStatus > 299) return Verdict::tryAgain;
    HighScoreRecord reply;
    parseReply(std::string_view(outcome.body).substr(0, gameRecordReplyLimit), reply);
    if (reply.status == answer::accepted) return Verdict::delivered;
    if (reply.status >= 1 && reply.status <= 4) return Verdict::refused;
    return Verdict::tryAgain;  // not the portal's answer
}

void RecordCourier::send(Delivery delivery) {
    queue.push_back({std::move(delivery), 0, clock.now(), 0});
}

std::optional<std::uint32_t> RecordCourier::untilDue() {
    if (queue.empty() || posting) return std::nullopt;
    // Differences modulo 2^32, as the clock wraps.
    auto ahead = static_cast<std::int32_t>(queue.front().due - clock.now());
    // With due at 5 and the clock at 4294967290, the signed difference is 11 ms still to wait,
    // although due is the smaller number.
    return ahead > 0 ? static_cast<std::uint32_t>(ahead) : 0;
}

std::optional<RecordCourier::Delivery> RecordCourier::first() const {
    if (queue.empty()) return std::nullopt;
    return queue.front().delivery;
}

std::optional<RecordCourier::Delivery> RecordCourier::takeDue() {
    std::optional<std::uint32_t> wait = untilDue();
    if (!wait || *wait > 0) return std::nullopt;
    posting = true;
    return queue.front().delivery;
}

void RecordCourier::settle(const HttpOutcome& outcome) {
    if (!posting || queue.empty()) return;
    posting = false;
    ++attempts;
    // Still the record that was posted, as send() only adds at the back.
    Owed& first = queue.front();
    ++first.attempts;
    switch (judge(outcome)) {
        case Verdict::delivered:
            ++delivered;
            queue.pop_front();
            return;
        case Verdict::refused:
            ++refused;
            queue.pop_front();
            return;
        case Verdict::tryAgain:
            break;
    }
    if (first.attempts >= maxAttempts) {
        ++abandoned;
        queue.pop_front();
        return;
    }
    // Gives 2000, 4000 and so on up to 256000, then 300000 from there on.
    first.backoff = first.backoff == 0 ? firstDelay : std::min(2 * first.backoff, longestDelay);
    std::uint32_t delay = first.backoff;
    // A busy portal says when to come back; nobody is kept waiting for more than an hour by a
    // wrong header.
    if (outcome.responded && (outcome.httpStatus == 429 || outcome.httpStatus == 503)) {
        const std::uint64_t asked = std::uint64_t{outcome.retryAfterSeconds} * 1000;
        // With a backoff of 2000, an asked 120 s gives 120000 and an asked 1 s leaves 2000;
        // first.backoff is not changed by it.
        delay = static_cast<std::uint32_t>(
            std::max<std::uint64_t>(delay, std::min<std::uint64_t>(asked, longestRetryAfter)));
    }
    first.due = clock.now() + delay;
}

bool RecordCourier::deliverDue(HttpTransport& transport) {
    std::optional<Delivery> due = takeDue();
    if (!due) return false;
    settle(transport.post(due->endpoint, due->form, due->replyLimit));
    return true;
}

bool RecordCourier::deliverFirstNow(HttpTransport& transport) {
    if (queue.empty() || posting) return false;
    const std::size_t before = queue.size();
    // Cuts any backoff short, so that takeDue() finds no wait left.
    queue.front().due = clock.now();
    deliverDue(transport);
    return queue.size() < before;
}

}  // namespace tankrusch
