// SPDX-License-Identifier: GPL-3.0-or-later
// Sound for tests and tools: records which sounds were started, plays nothing.
#pragma once

#include <vector>

#include "platform/sound.h"

namespace tankrusch {

class RecordingSound final : public SoundPlayer {
  public:
    void play(int waveId) override { started.push_back(waveId); }

    std::vector<int> started;
};

}  // namespace tankrusch
