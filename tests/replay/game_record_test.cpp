// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/game_record.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tankrusch {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds game records tick by tick and checks how they are stored as runs, cut, encoded and
// decoded, and with which message a bad one is refused. On the wire a record is a version byte and
// a zlib stream; inside are flags, the number of timing runs and the runs, then the same for input
// runs. The tests reach the decoder from two sides: through the encoder, and with payloads written
// byte by byte that the encoder would not produce.
constexpr RecordedInput none{};
constexpr RecordedInput fireRight{true, 1};
constexpr RecordedInput left{false, -1};

// A record as sent, around a payload written by hand.
Bytes withPayload(const Bytes& payload, std::uint8_t version = GameRecord::formatVersion) {
    // compressBound gives the worst case, so compress2 cannot run out of room. It then overwrites
    // size with the length really used, to which the buffer is cut after the version byte.
    uLongf size = compressBound(static_cast<uLong>(payload.size()));
    Bytes out(1 + size);
    out[0] = version;
    EXPECT_EQ(
        compress2(out.data() + 1, &size, payload.data(), static_cast<uLong>(payload.size()), 9),
        Z_OK);
    out.resize(1 + size);
    return out;
}

// A tick with one update is recorded as late, one with two updates as on time.
void tick(GameRecord& record, RecordedInput first) {
    record.addUpdate(first);
    record.endTick();
}

void tick(GameRecord& record, RecordedInput first, RecordedInput second) {
    record.addUpdate(first);
    record.addUpdate(second);
    record.endTick();
}

// A late first tick, on-time ticks with the input changing between and within ticks.
GameRecord sampleGame() {
    GameRecord record;
    tick(record, none);
    for (int i = 0; i < 10; ++i) tick(record, none, none);
    tick(record, fireRight, none);
    for (int i = 0; i < 5; ++i) tick(record, left, left);
    tick(record, left);
    tick(record, left, fireRight);
    return record;
}

TEST(GameRecord, KeepsRunsOfTicksAndInputsAndCutsAtATick) {
    const GameRecord record = sampleGame();
    // Ticks: 1 + 10 + 1 + 5 + 1 + 1 = 19. Updates: 17 ticks of two and 2 of one, 36 in all. The
    // input runs add up to the same 36 and go on across tick borders: left is held for 10 + 1 + 1
    // = 12 updates.
    EXPECT_EQ(record.ticks(), 19u);
    EXPECT_EQ(record.updates(), 36u);
    using T = GameRecord::TimingRun;
    using I = GameRecord::InputRun;
    EXPECT_EQ(record.timingRuns(), (std::vector<T>{{1, false}, {16, true}, {1, false}, {1, true}}));
    EXPECT_EQ(record.inputRuns(),
              (std::vector<I>{{21, none}, {1, fireRight}, {1, none}, {12, left}, {1, fireRight}}));

    // Twelve ticks are the late one and 11 of the 16 on time: 1 + 22 = 23 updates, which the first
    // three input runs cover as 21 + 1 + 1.
    const GameRecord head = record.firstTicks(12);  // into the second timing run, mid-input
    EXPECT_EQ(head.ticks(), 12u);
    EXPECT_EQ(head.updates(), 23u);
    EXPECT_EQ(head.inputRuns(), (std::vector<I>{{21, none}, {1, fireRight}, {1, none}}));
    // Asking for more ticks than there are gives the whole record.
    EXPECT_EQ(record.firstTicks(100), record);

    // A tick in which no game ran leaves nothing.
    GameRecord empty;
    empty.endTick();
    EXPECT_EQ(empty.ticks(), 0u);
}

TEST(GameRecord, RoundTripsThroughItsBytes) {
    for (bool tampered : {false, true}) {
        GameRecord record = sampleGame();
        record.tampered = tampered;
        const Bytes bytes = encodeGameRecord(record);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], 1);
        const RecordDecoding decoded = decodeGameRecord(bytes);
        ASSERT_TRUE(decoded.record) << decoded.error;
        EXPECT_EQ(*decoded.record, record);
        // Checked on its own, so that the test does not depend on the comparison above covering
        // the flag.
        EXPECT_EQ(decoded.record->tampered, tampered);
        EXPECT_EQ(decoded.record->updates(), record.updates());
        // Encoding what was decoded gives the same bytes again, so a record has one form only.
        EXPECT_EQ(encodeGameRecord(*decoded.record), bytes);
    }
}

TEST(GameRecord, StopsAtTheUpdateLimitAndTheReaderRefusesMore) {
    GameRecord record;
    // Two updates a tick, for half the limit rounded down, leave the record not yet full. One more
    // tick fills it, and the count stands at the limit exactly.
    for (std::uint64_t t = 0; t < RecordLimits::maxUpdates / 2; ++t) tick(record, none, none);
    EXPECT_FALSE(record.full());
    tick(record, none);
    EXPECT_TRUE(record.full());
    EXPECT_EQ(record.updates(), RecordLimits::maxUpdates);
    const Bytes bytes = encodeGameRecord(record);
    // Ticks that are alike collapse into a few runs, so even the longest game stays tiny when
    // nothing changes.
    EXPECT_LT(bytes.size(), 64u);
    EXPECT_TRUE(decodeGameRecord(bytes).record);
    // The limit can be given to the reader: the same bytes fail when it is one lower.
    const RecordDecoding shorter = decodeGameRecord(bytes, RecordLimits::maxUpdates - 1);
    EXPECT_FALSE(shorter.record);
    EXPECT_EQ(shorter.error, "record longer than the update limit");
}

struct Malformed {
    const char* name;
    Bytes bytes;
    std::string error;
};

std::vector<Malformed> malformedRecords() {
    // Good: flags 0; one run of 2 late ticks; one run of 2 updates of no input.
    const Bytes good{0, 1, 2 << 1, 1, 2 << 3};
    // A timing run is its ticks shifted by one, with the low bit set for on time: 2 << 1 is two
    // late ticks. An input run is its updates shifted by three, with the input in the low bits: 2
    // << 3 is two updates of none.
    Bytes truncated = withPayload(good);
    // The stream ends in a four-byte checksum, so losing three bytes leaves it unfinished.
    truncated.resize(truncated.size() - 3);
    Bytes corrupt = withPayload(good);
    // Bytes 1 and 2 are the zlib header; this is the first byte of compressed data.
    corrupt[3] ^= 0xFF;
    Bytes trailing = withPayload(good);
    trailing.push_back(0);
    Bytes tooLarge = withPayload(good);
    // The padding would also count as bytes after the stream, so the expected message shows that
    // the size is checked first.
    tooLarge.resize(RecordLimits::maxBytes + 1);
    // Numbers come in groups of seven bits, lowest first, and the high bit says that another byte
    // follows. So 0x81 0x00 is 1 with a needless byte, and a fifth byte of 0x1F needs 28 + 5 = 33
    // bits. The cases on coverage compare sums: two late ticks make 2 updates, so input runs of 3
    // or 1 do not fit.
    return {
        {"Empty", {}, "empty record"},
        {"UnknownVersion", withPayload(good, 2), "unknown record version 2"},
        {"TooLarge", tooLarge, "record larger than 256 KiB"},
        {"Truncated", truncated, "truncated: the compressed stream ends early"},
        {"Corrupt", corrupt, "corrupt compressed stream"},
        {"BytesAfterTheStream", trailing, "bytes after the compressed stream"},
        {"BytesAfterTheRuns", withPayload({0, 1, 2 << 1, 1, 2 << 3, 0}), "bytes after the runs"},
        {"RunsEndEarly", withPayload({0, 1, 2 << 1, 1}), "truncated: the runs end early"},
        {"UnknownFlags", withPayload({2, 1, 2 << 1, 1, 2 << 3}), "unknown flags in the record"},
        {"TimingRunOfNoTicks", withPayload({0, 1, 0, 0}), "a timing run of no ticks"},
        {"NeighbouringTimingRunsAlike", withPayload({0, 2, 1 << 1, 1 << 1, 1, 2 << 3}),
         "two timing runs of the same kind in a row"},
        {"InputRunOfNoUpdates", withPayload({0, 1, 2 << 1, 1, 0}), "an input run of no updates"},
        {"NeighbouringInputRunsAlike", withPayload({0, 1, 2 << 1, 2, 1 << 3, 1 << 3}),
         "two input runs of the same input in a row"},
        {"UnknownDirection", withPayload({0, 1, 2 << 1, 1, 2 << 3 | 6}),
         "an input run of an unknown direction"},
        {"NeedlessZeroByte", withPayload({0, 0x81, 0x00}), "a number with a needless zero byte"},
        {"NumberOverFiveBytes", withPayload({0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),
         "a number longer than five bytes"},
        {"NumberOver32Bits", withPayload({0, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}),
         "a number larger than 32 bits"},
        // 2^32-1 runs announced, each of 2^31-1 ticks: refused at the first run, unread.
        {"OverTheUpdateLimit",
         withPayload({0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xFE, 0xFF, 0xFF, 0xFF, 0x0F}),
         "record longer than the update limit"},
        {"MoreInputsThanTicks", withPayload({0, 1, 2 << 1, 1, 3 << 3}),
         "the inputs cover more updates than the ticks"},
        {"FewerInputsThanTicks", withPayload({0, 1, 2 << 1, 1, 1 << 3}),
         "the inputs cover fewer updates than the ticks"},
        {"NoTicks", withPayload({0, 0, 0}), "a record of no ticks"},
    };
}

TEST(GameRecord, MalformedRecordsAreRefusedWithTheirReason) {
    // The unspoiled payload has to pass first; otherwise the refusals below would say nothing
    // about the change made in each.
    ASSERT_TRUE(decodeGameRecord(withPayload({0, 1, 2 << 1, 1, 2 << 3})).record);
    for (const Malformed& m : malformedRecords()) {
        const RecordDecoding decoded = decodeGameRecord(m.bytes);
        EXPECT_FALSE(decoded.record) << m.name;
        EXPECT_EQ(decoded.error, m.error) << m.name;
    }
}

}  // namespace
}  // namespace tankrusch
