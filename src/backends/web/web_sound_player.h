// SPDX-License-Identifier: GPL-3.0-or-later
// The game's WAVE resources through Web Audio. Browsers let a page make sound only after the
// user did something on it: the audio starts with the first key, and sounds before it are
// silent, as on a machine without audio.
#pragma once

#include <map>

#include "platform/resources.h"
#include "platform/sound.h"

namespace tankrusch {

class WebSoundPlayer final : public SoundPlayer {
  public:
    explicit WebSoundPlayer(const Resources& resources);
    void play(int waveId) override;

  private:
    const Resources& resources;
    std::map<int, bool> handedOver;  // sounds the page has decoded (true) or refused (false)
};

}  // namespace tankrusch
