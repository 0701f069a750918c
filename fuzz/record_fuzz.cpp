// SPDX-License-Identifier: GPL-3.0-or-later
// A game record of any bytes, as the portal receives one: read, and when it is a record,
// played through the game with its frames drawn. Records longer than a few seconds of play
// are only read, so that every input takes a bounded time.
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/game_record.h"
#include "replay/replay.h"
#include "resources/embedded_resources.h"

using namespace tankrusch;

namespace {

constexpr std::uint64_t replayedUpdates = 3000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const EmbeddedResources resources;
    const RecordDecoding decoded = decodeGameRecord(std::span(data, size));
    if (decoded.record && decoded.record->updates() <= replayedUpdates)
        replayGame(*decoded.record, resources, {}, true);
    return 0;
}
