// SPDX-License-Identifier: GPL-3.0-or-later
// The inside of a game record: any bytes as the payload of its zlib stream, compressed here
// so that the fuzzer works on the runs rather than on zlib's checksums; then read and, when
// short enough to be quick, played through the game.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "protocol/game_record.h"
#include "replay/replay.h"
#include "resources/embedded_resources.h"

using namespace tankrusch;

namespace {

constexpr std::uint64_t replayedUpdates = 3000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const EmbeddedResources resources;
    uLongf compressed = compressBound(static_cast<uLong>(size));
    std::vector<std::uint8_t> bytes(1 + compressed);
    bytes[0] = GameRecord::formatVersion;
    if (compress2(bytes.data() + 1, &compressed, data, static_cast<uLong>(size), 1) != Z_OK)
        return 0;
    bytes.resize(1 + compressed);
    const RecordDecoding decoded = decodeGameRecord(bytes);
    if (!decoded.record) return 0;
    // What was read is written back the same: one game, one encoding.
    if (decodeGameRecord(encodeGameRecord(*decoded.record)).record != decoded.record)
        __builtin_trap();
    if (decoded.record->updates() <= replayedUpdates)
        replayGame(*decoded.record, resources, {}, true);
    return 0;
}
