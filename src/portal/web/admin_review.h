// SPDX-License-Identifier: GPL-3.0-or-later
// Reviewing scores: the scores waiting for a decision ("/admin/granska"), one score with its
// game as video and its record's figures beside the competition's typical ones
// ("/admin/granska/spel?score=ID"), the video itself, rendered from the record when it is
// not kept yet ("/admin/granska/video.webm?score=ID"), and the decision
// ("/admin/granska/beslut").
#pragma once

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/score_review.h"
#include "portal/service/videos.h"
#include "portal/web/admin_writer.h"

namespace tankrusch::portal::web {

class AdminReview {
  public:
    AdminReview(ScoreReview& review, ScoreService& scores, RecordStore& records, VideoStore& videos,
                const AdminWriter& writer);

    void list(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void score(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void video(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void decide(const HttpRequest& request, HttpResponse& response, const Account& op) const;

  private:
    void missing(const HttpRequest& request, HttpResponse& response, const Account& op) const;

    ScoreReview& review;
    ScoreService& scores;
    RecordStore& records;
    VideoStore& videos;
    const AdminWriter& writer;
};

// The operators' words for a score's state and its replay.
const char* scoreStateText(ScoreState state);
const char* replayStateText(ReplayState state);

}  // namespace tankrusch::portal::web
