// SPDX-License-Identifier: GPL-3.0-or-later
#include "report.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/crc32.h"
#include "objects/ball.h"
#include "objects/drop.h"
#include "objects/milk_box.h"
#include "objects/tank_truck.h"

namespace tankrusch::sim {

namespace {

// The shortest text that reads back as v, fixed or scientific, whichever is shorter (fixed on
// a tie): what std::to_chars writes, spelled out here because the WebAssembly build's C++
// library has no to_chars for floats and both builds must print the same.
std::string shortestFloat(float v) {
    if (!std::isfinite(v)) return "0";
    if (v == 0.0f) return std::signbit(v) ? "-0" : "0";
    char buffer[32];
    int precision = 1;
    for (; precision < 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(v));
        if (std::strtof(buffer, nullptr) == v) break;
    }
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(v));
    // buffer is [-]d[.ddd]e±XX: its digits without trailing zeros, and the exponent.
    std::string text = buffer;
    const bool negative = text[0] == '-';
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int exponent = std::atoi(text.c_str() + e + 1);
    const int count = static_cast<int>(digits.size());

    std::string fixed;
    if (exponent < 0) {
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (count <= exponent + 1) {
        fixed = digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
        fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    std::string scientific = digits.substr(0, 1);
    if (count > 1) scientific += "." + digits.substr(1);
    scientific += exponentText;
    const std::string& shorter = fixed.size() <= scientific.size() ? fixed : scientific;
    return negative ? "-" + shorter : shorter;
}

// A small writer for the flat JSON of the report: keys are fixed, values are numbers,
// booleans, arrays and objects; no strings need escaping.
class Json {
  public:
    Json& key(const char* name) {
        comma();
        out += '"';
        out += name;
        out += "\":";
        fresh = true;
        return *this;
    }
    Json& value(std::int64_t v) {
        comma();
        out += std::to_string(v);
        return *this;
    }
    Json& value(bool v) {
        comma();
        out += v ? "true" : "false";
        return *this;
    }
    Json& value(float v) {
        comma();
        out += shortestFloat(v);
        return *this;
    }
    Json& raw(const std::string& text) {
        comma();
        out += text;
        return *this;
    }
    Json& open(char bracket) {
        comma();
        out += bracket;
        fresh = true;
        return *this;
    }
    Json& close(char bracket) {
        out += bracket;
        fresh = false;
        return *this;
    }

    std::string out;

  private:
    void comma() {
        if (!fresh && !out.empty()) out += ',';
        fresh = false;
    }
    bool fresh = true;
};

std::string hex8(std::uint32_t v) {
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08x", v);
    return buffer;
}

}  // namespace

std::string reportTick(const TickFacts& facts, const Playfield* p, const std::vector<int>& sounds,
                       std::span<const std::uint8_t> frame) {
    Json j;
    j.open('{');
    j.key("tick").value(facts.tick);
    j.key("clock").value(static_cast<std::int64_t>(facts.clock));
    j.key("frameCount").value(static_cast<std::int64_t>(facts.frameCount));
    j.key("drawn").value(facts.drawn);
    j.key("gameOver").value(facts.gameOver);

    if (p) {
        j.key("score").value(static_cast<std::int64_t>(p->score.value));
        j.key("lives").value(static_cast<std::int64_t>(p->lives.value));
        j.key("level").value(static_cast<std::int64_t>(p->levelNumber));
        j.key("ballSpeed").value(static_cast<std::int64_t>(p->ballSpeed));
        j.key("hitsUntilSpeedUp").value(static_cast<std::int64_t>(p->hitsUntilSpeedUp));
        j.key("jug").value(p->jug.level);
    }
    j.key("tamper").value(facts.tamper);
    if (p) {
        const TankTruck& t = *p->truck;
        j.key("truck").open('{');
        j.key("x").value(std::int64_t{t.position.x});
        j.key("y").value(std::int64_t{t.position.y});
        j.key("velocity").value(std::int64_t{t.velocity});
        j.key("sticky").value(t.sticky);
        j.key("glue").value(t.glue);
        j.key("groundBounce").value(t.groundBounce);
        j.key("extraBallRequested").value(t.extraBallRequested);
        j.key("blink").value(t.blink);
        j.close('}');

        j.key("balls").open('[');
        for (std::int32_t i = 0; i < p->balls.count(); ++i) {
            const auto* b = static_cast<const Ball*>(p->balls.at(i));
            j.open('{');
            j.key("x").value(std::int64_t{b->position.x});
            j.key("y").value(std::int64_t{b->position.y});
            j.key("stepX").value(std::int64_t{b->stepX});
            j.key("stepY").value(std::int64_t{b->stepY});
            j.key("stuck").value(b->stuck);
            j.key("dead").value(b->dead);
            j.close('}');
        }
        j.close(']');

        j.key("boxes").open('[');
        for (std::int32_t i = 0; i < p->milkBoxes.count(); ++i) {
            const auto* m = static_cast<const MilkBox*>(p->milkBoxes.at(i));
            j.open('[');
            j.value(std::int64_t{m->position.x}).value(std::int64_t{m->position.y});
            j.value(std::int64_t{m->kind}).value(std::int64_t{m->hitsLeft});
            j.value(std::int64_t{m->greyHits}).value(m->hitMark).value(m->dead);
            j.close(']');
        }
        j.close(']');

        const Drop& d = *p->drop;
        j.key("drop").open('{');
        j.key("x").value(std::int64_t{d.position.x});
        j.key("y").value(std::int64_t{d.position.y});
        j.key("kind").value(std::int64_t{d.kind});
        j.key("idle").value(d.idle);
        j.key("splashing").value(d.splashing());
        j.key("splashCountdown").value(std::int64_t{d.splashCountdown});
        j.close('}');

        j.key("sprites").value(std::int64_t{p->allSprites.count()});
    }
    j.key("sounds").open('[');
    for (int id : sounds) j.value(std::int64_t{id});
    j.close(']');
    j.key("frameCrc").raw('"' + hex8(crc32(frame)) + '"');
    j.close('}');
    return j.out;
}

}  // namespace tankrusch::sim
