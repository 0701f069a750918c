// SPDX-License-Identifier: GPL-3.0-or-later
// The portal's replayer: the game's own record reader and update code, headless, with the
// game's embedded resources (the sprites' sizes are part of the rules).
#pragma once

#include "portal/service/game_replay.h"
#include "resources/embedded_resources.h"

namespace tankrusch::portal {

class RecordReplayer final : public GameReplayer {
  public:
    ReplayFindings replay(std::string_view record, long long updateLimit) override;

  private:
    EmbeddedResources resources;
};

}  // namespace tankrusch::portal
