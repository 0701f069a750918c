// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/replay_workers.h"

#include <algorithm>
#include <exception>
#include <iostream>

namespace tankrusch::portal {

namespace {

// How often an idle worker looks at the queue without being woken: records another
// process took, or whose claim expired when the process replaying them stopped.
constexpr std::chrono::milliseconds idleLook{2000};

// How many videos one account's scores may have rendered an hour, the put-off ones included.
const RateRule videoRenders{"video-renders-account", 3, 3600};

}  // namespace

ReplayWorkers::ReplayWorkers(Services& services, GameReplayer& replayer, VideoRenderer* renderer)
    : services(services), replayer(replayer), renderer(renderer) {}

ReplayWorkers::~ReplayWorkers() {
    stop();
}

void ReplayWorkers::start(unsigned count, long long perAccount) {
    for (unsigned i = 0; i < count; ++i)
        threads.emplace_back([this, perAccount] { work(perAccount); });
}

void ReplayWorkers::stop() {
    services.replaySignal.stop();
    for (std::thread& thread : threads) thread.join();
    threads.clear();
}

void ReplayWorkers::work(long long perAccount) {
    while (true) {
        bool busy = false;
        try {
            // Records first: a video waits until no record does.
            busy = runOne(perAccount) || renderOne();
        } catch (const std::exception& e) {
            // The database may be away for a moment; the record waits in the queue, and
            // its claim expires should this worker not get back to it.
            std::cerr << "tankrusch-portal: replay worker: " << e.what() << "\n";
        }
        if (!busy && !services.replaySignal.wait(idleLook)) return;
    }
}

bool ReplayWorkers::renderOne() {
    if (!renderer) return false;
    std::unique_lock<std::mutex> one(rendering, std::try_to_lock);
    if (!one) return false;
    // Each render costs at most the replay of the longest record and videoSeconds of
    // encoding; an account gets videoRenders.limit of them an hour.
    std::optional<VideoJob> job = services.videos.nextToRender([this](long long accountId) {
        return services.limits.hits(videoRenders, std::to_string(accountId)) < videoRenders.limit;
    });
    if (!job) return false;
    std::optional<std::string> record = services.records.find(job->scoreId);
    services.limits.count(videoRenders, std::to_string(job->accountId));
    // A record that arrives meanwhile puts the render off: replays come first.
    const unsigned long long arrivals = services.replaySignal.notifications();
    auto keepGoing = [&] { return services.replaySignal.notifications() == arrivals; };
    // A video that cannot be made is kept empty, so that it is not tried again and again.
    std::string video;
    try {
        if (record) video = renderer->render(*record, keepGoing);
    } catch (const RenderPutOff&) {
        return true;
    } catch (const std::runtime_error& e) {
        std::cerr << "tankrusch-portal: video of score " << job->scoreId << ": " << e.what()
                  << "\n";
    }
    services.videos.store(job->scoreId, video);
    return true;
}

bool ReplayWorkers::runOne(long long perAccount) {
    std::optional<ReplayJob> job = services.records.claim(perAccount);
    if (!job) return false;
    std::optional<ScoreEntry> entry = services.scores.find(job->scoreId);
    FinishedReplay outcome;
    if (entry) {
        long long limit = std::min(recordUpdateLimit(entry->facts.playTime), replayLongest);
        ReplayFindings findings = replayer.replay(job->record, limit);
        outcome.reason = replayVerdict(entry->facts, findings);
        outcome.fingerprint = findings.fingerprint;
        outcome.courseKey = findings.courseKey;
        outcome.updates = findings.updates;
        outcome.score = findings.score;
        outcome.state = outcome.reason.empty() ? ReplayState::verified : ReplayState::failed;
    }
    for (long long copy : services.records.finish(*job, outcome)) services.scores.refresh(copy);
    bool listed = services.scores.refresh(job->scoreId);
    if (log) {
        std::lock_guard<std::mutex> one(logging);
        *log << "tankrusch-portal: score " << job->scoreId
             << (outcome.state == ReplayState::verified ? " verified by replay"
                                                        : " flagged by replay: ")
             << outcome.reason << (listed ? ", listed" : "") << "\n"
             << std::flush;
    }
    return true;
}

}  // namespace tankrusch::portal
