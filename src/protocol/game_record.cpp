// SPDX-License-Identifier: GPL-3.0-or-later
// The payload inside the zlib stream, every number LEB128 (7 bits a byte, low first, at most
// five bytes, no needless trailing zero byte):
//   flags                      one byte; bit 0 the tamper mark, the others 0
//   T, then T timing runs      each (ticks << 1) | onTime
//   I, then I input runs       each (updates << 3) | symbol; symbol bit 0 fire, bits 1-2
//                              the direction: 0 none, 1 right, 2 left
// and nothing after it. The two lists cover the same number of updates.
#include "protocol/game_record.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace tankrusch {

namespace {

// The same width is fixed twice elsewhere: the header builds the input list with 3 value bits, and
// the decoder masks a packed run with 7. All three have to change together.
constexpr std::uint32_t inputSymbolBits = 3;
constexpr std::uint8_t tamperBit = 0x01;

// Just the sign of horizontal counts. Fire held while going left gives 2 << 1 | 1 = 5; an idle
// update gives 0.
std::uint32_t symbolOf(RecordedInput input) {
    std::uint32_t direction = input.horizontal > 0 ? 1u : input.horizontal < 0 ? 2u : 0u;
    return (input.fire ? 1u : 0u) | direction << 1;
}

// Two direction bits can also spell 3, which symbolOf never produces, so symbols 6 and 7 yield
// nothing and the decoder can refuse them.
std::optional<RecordedInput> inputOf(std::uint32_t symbol) {
    const std::uint32_t direction = symbol >> 1;
    if (direction > 2) return std::nullopt;
    RecordedInput input;
    input.fire = (symbol & 1u) != 0;
    input.horizontal = direction == 1 ? std::int8_t{1} : direction == 2 ? std::int8_t{-1} : 0;
    return input;
}

// Ticks must stay below 2^31 or the shift drops the top bit; the update limit keeps recorded and
// decoded runs far below that. Five on-time ticks pack to 5 << 1 | 1 = 11.
std::uint32_t packTiming(GameRecord::TimingRun run) {
    return run.ticks << 1 | (run.onTime ? 1u : 0u);
}

GameRecord::TimingRun unpackTiming(std::uint32_t packed) {
    return {packed >> 1, (packed & 1u) != 0};
}

// Ten updates of fire and left pack to 10 << 3 | 5 = 85. The run length has 29 bits to live in.
std::uint32_t packInput(GameRecord::InputRun run) {
    return run.updates << inputSymbolBits | symbolOf(run.input);
}

// The payload bytes, read as zlib inflates them, a window at a time.
class InflatingReader {
  public:
    // The stream keeps a pointer into the caller's bytes, so they must outlive the reader. The
    // cast is there because zlib declares its input pointer non-const; inflate just reads through
    // it.
    explicit InflatingReader(std::span<const std::uint8_t> compressed) {
        stream.next_in = const_cast<Bytef*>(compressed.data());
        stream.avail_in = static_cast<uInt>(compressed.size());
        ready = inflateInit(&stream) == Z_OK;
        if (!ready) problem = "out of memory";
    }
    ~InflatingReader() {
        if (ready) inflateEnd(&stream);
    }
    // A copy would share zlib's internal state, and both destructors would then release it.
    InflatingReader(const InflatingReader&) = delete;
    InflatingReader& operator=(const InflatingReader&) = delete;

    // When refill has already noted a zlib error, fail keeps that one, so "truncated" is reported
    // just for a stream that ended properly but too soon.
    bool byte(std::uint8_t& out) {
        if (position == filled && !refill()) return fail("truncated: the runs end early");
        out = window[position++];
        return true;
    }

    bool number(std::uint32_t& out) {
        std::uint64_t value = 0;
        // Five groups of seven bits make 35 bits, hence the 64-bit value: a fifth byte can push
        // the number past 32 bits, which is checked once the last byte is seen.
        for (int shift = 0; shift < 35; shift += 7) {
            std::uint8_t b = 0;
            if (!byte(b)) return false;
            value |= std::uint64_t{b & 0x7Fu} << shift;
            if ((b & 0x80) == 0) {
                // The bytes 80 00 would also read as 0. Refusing a zero final byte after the first
                // leaves each number one spelling; a lone 00 is still the proper zero.
                if (b == 0 && shift > 0) return fail("a number with a needless zero byte");
                if (value > 0xFFFFFFFFu) return fail("a number larger than 32 bits");
                out = static_cast<std::uint32_t>(value);
                return true;
            }
        }
        return fail("a number longer than five bytes");
    }

    // After the payload: the stream must end here, and the record with it.
    bool atEnd() {
        // The extra refill matters even when the runs are complete: it drives inflate on to the
        // end of the stream, where zlib verifies its checksum. It returns false both at a proper
        // end and on an error, so the problem text has to be looked at next.
        if (position < filled || refill()) return fail("bytes after the runs");
        if (!problem.empty()) return false;
        if (stream.avail_in != 0) return fail("bytes after the compressed stream");
        return true;
    }

    bool fail(const char* what) {
        if (problem.empty()) problem = what;
        return false;
    }

    std::string problem;

  private:
    // False when the stream has no more bytes, or (with a problem) is broken.
    bool refill() {
        if (!problem.empty() || !ready || ended) return false;
        stream.next_out = window.data();
        stream.avail_out = static_cast<uInt>(window.size());
        // Inflate may return Z_OK having consumed input without producing a byte, so this repeats
        // until there is output. All the input was handed over at the start, so Z_BUF_ERROR means
        // that it has run out.
        while (stream.avail_out == window.size()) {
            const int status = inflate(&stream, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (status == Z_BUF_ERROR) return fail("truncated: the compressed stream ends early");
            if (status != Z_OK) return fail("corrupt compressed stream");
        }
        filled = window.size() - stream.avail_out;
        position = 0;
        return filled > 0;
    }

    z_stream stream{};
    bool ready = false;
    bool ended = false;
    std::array<std::uint8_t, 16384> window{};
    std::size_t filled = 0;
    std::size_t position = 0;
};

RecordDecoding refuse(std::string why) {
    return {std::nullopt, std::move(why)};
}

}  // namespace

// Counts past two without storing, so that endTick can tell an oversized tick from a normal one.
void GameRecord::addUpdate(RecordedInput input) {
    if (updatesThisTick < 2) pending[updatesThisTick] = input;
    ++updatesThisTick;
}

void GameRecord::endTick() {
    const int n = updatesThisTick;
    updatesThisTick = 0;
    if (n == 0) return;
    // A tick is kept whole or not at all. With 1,079,999 updates stored, a two-update tick is
    // dropped and marks the record full; later ticks are then refused too, so the record stays an
    // unbroken beginning of the game.
    if (isFull || n > 2 || updateCount + static_cast<std::uint64_t>(n) > RecordLimits::maxUpdates) {
        isFull = true;
        return;
    }
    timing.add(n == 2 ? 1u : 0u, 1);
    for (int i = 0; i < n; ++i) inputs.add(symbolOf(pending[i]), 1);
    ++tickCount;
    updateCount += static_cast<std::uint64_t>(n);
}

// Checks no limit: decodeGameRecord does that before calling. Neighbouring runs of one kind merge
// in PackedRuns::add.
void GameRecord::appendTiming(TimingRun run) {
    if (run.ticks == 0) return;
    timing.add(run.onTime ? 1u : 0u, run.ticks);
    tickCount += run.ticks;
}

void GameRecord::appendInput(InputRun run) {
    if (run.updates == 0) return;
    inputs.add(symbolOf(run.input), run.updates);
    updateCount += run.updates;
}

// Cuts the timing runs first, counting the updates they cover, then cuts the input runs to that
// count so both lists stay in step. With 3 on-time ticks followed by 4 late ones, n = 5 keeps 3 +
// 2 ticks and 3 * 2 + 2 = 8 updates.
GameRecord GameRecord::firstTicks(std::uint64_t n) const {
    GameRecord head;
    head.tampered = tampered;
    std::uint64_t updatesKept = 0;
    for (const TimingRun& whole : timingRuns()) {
        if (head.tickCount >= n) break;
        TimingRun run = whole;
        run.ticks =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(run.ticks, n - head.tickCount));
        head.appendTiming(run);
        updatesKept += std::uint64_t{run.ticks} * (run.onTime ? 2 : 1);
    }
    for (const InputRun& whole : inputRuns()) {
        if (head.updateCount >= updatesKept) break;
        InputRun run = whole;
        run.updates = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(run.updates, updatesKept - head.updateCount));
        head.appendInput(run);
    }
    // A shortened copy is complete for the ticks it claims, so the mark survives only when nothing
    // was cut.
    head.isFull = isFull && head.tickCount == tickCount;
    return head;
}

std::vector<GameRecord::TimingRun> GameRecord::timingRuns() const {
    std::vector<TimingRun> runs;
    runs.reserve(timing.size());
    for (const PackedRuns::Run& r : timing.runs()) runs.push_back({r.count, r.value != 0});
    return runs;
}

std::vector<GameRecord::InputRun> GameRecord::inputRuns() const {
    std::vector<InputRun> runs;
    runs.reserve(inputs.size());
    // Dereferencing is sound because the stored symbols come from symbolOf, whose direction is at
    // most 2.
    for (const PackedRuns::Run& r : inputs.runs()) runs.push_back({r.count, *inputOf(r.value)});
    return runs;
}

std::vector<std::uint8_t> encodeGameRecord(const GameRecord& record) {
    std::vector<std::uint8_t> payload;
    payload.push_back(record.tampered ? tamperBit : 0);
    const std::vector<GameRecord::TimingRun> timing = record.timingRuns();
    appendLeb128(payload, timing.size());
    for (const GameRecord::TimingRun& run : timing) appendLeb128(payload, packTiming(run));
    const std::vector<GameRecord::InputRun> inputs = record.inputRuns();
    appendLeb128(payload, inputs.size());
    for (const GameRecord::InputRun& run : inputs) appendLeb128(payload, packInput(run));

    // Starts as the worst-case size, which the buffer must have; compress2 then overwrites it with
    // the length really used, and the resize trims to that plus the version byte.
    uLongf size = compressBound(static_cast<uLong>(payload.size()));
    std::vector<std::uint8_t> out(1 + size);
    out[0] = GameRecord::formatVersion;
    if (compress2(out.data() + 1, &size, payload.data(), static_cast<uLong>(payload.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};  // only out of memory; an empty record is never a valid one
    out.resize(1 + size);
    return out;
}

RecordDecoding decodeGameRecord(std::span<const std::uint8_t> bytes, std::uint64_t maxUpdates) {
    if (bytes.empty()) return refuse("empty record");
    if (bytes.size() > RecordLimits::maxBytes) return refuse("record larger than 256 KiB");
    if (bytes[0] != GameRecord::formatVersion)
        return refuse("unknown record version " + std::to_string(bytes[0]));

    InflatingReader in(bytes.subspan(1));
    auto failed = [&in]() { return refuse(in.problem.empty() ? "unreadable" : in.problem); };

    GameRecord record;
    std::uint8_t flags = 0;
    if (!in.byte(flags)) return failed();
    if ((flags & ~tamperBit) != 0) return refuse("unknown flags in the record");
    record.tampered = (flags & tamperBit) != 0;

    std::uint32_t count = 0;
    if (!in.number(count)) return failed();
    // Total updates promised by the timing runs; the input runs must add up to exactly this.
    std::uint64_t timedUpdates = 0;
    std::optional<bool> lastOnTime;
    // The count comes from the bytes and may be huge, so nothing is reserved from it. Each
    // accepted run adds at least one update, so the limit or the end of the data stops the loop.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t packed = 0;
        if (!in.number(packed)) return failed();
        const GameRecord::TimingRun run = unpackTiming(packed);
        if (run.ticks == 0) return refuse("a timing run of no ticks");
        // The empty optional equals neither true nor false, so the first run always passes.
        if (lastOnTime == run.onTime) return refuse("two timing runs of the same kind in a row");
        lastOnTime = run.onTime;
        timedUpdates += std::uint64_t{run.ticks} * (run.onTime ? 2 : 1);
        // Tested before the run is stored. The sum is 64-bit, since a single run can claim almost
        // 2^32 updates.
        if (timedUpdates > maxUpdates) return refuse("record longer than the update limit");
        record.appendTiming(run);
    }

    if (!in.number(count)) return failed();
    std::optional<RecordedInput> lastInput;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t packed = 0;
        if (!in.number(packed)) return failed();
        const std::optional<RecordedInput> input = inputOf(packed & 7u);
        if (!input) return refuse("an input run of an unknown direction");
        const std::uint32_t updates = packed >> inputSymbolBits;
        if (updates == 0) return refuse("an input run of no updates");
        if (lastInput == input) return refuse("two input runs of the same input in a row");
        lastInput = input;
        // Checked before appending, so the input list cannot outgrow the already limited timing
        // list.
        if (record.updates() + updates > timedUpdates)
            return refuse("the inputs cover more updates than the ticks");
        record.appendInput({updates, *input});
    }
    if (record.updates() != timedUpdates)
        return refuse("the inputs cover fewer updates than the ticks");
    if (record.ticks() == 0) return refuse("a record of no ticks");
    if (!in.atEnd()) return failed();
    return {std::move(record), {}};
}

}  // namespace tankrusch
