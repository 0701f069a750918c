// SPDX-License-Identifier: GPL-3.0-or-later
// Sound playback of WAVE resources.
//
// Called by the playfield (serve sound 127) and the drop (catch 123, splash 125).
// Promised: play() returns at once; a new sound replaces the one playing; nothing is reported,
// and a machine without audio simply stays silent.
#pragma once

namespace tankrusch {

class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    virtual void play(int waveId) = 0;
};

}  // namespace tankrusch
