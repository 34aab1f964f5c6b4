// A LANG MCG controller for the pseudo-terminal peer: it follows the command stream by
// each command's length and answers the status poll, the inputs, the position and the
// measuring move as the test sets them up. Install with peer.AnswerWith(std::ref(mcg)).
// With a surface it plays a touch probe over a simulated workpiece: each measuring move
// answers the steps from the current Z down to the surface under the current X and Y.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/MachineSections.h"
#include "machine/SerialLink.h"

namespace zevo::test {

struct McgController {
    std::string pollAnswers;          // one byte per status poll; ' ' (ready) once used up
    uint8_t inputs = 0;               // the answer to 142
    std::string position = std::string(9, '\0');  // the answer to '5'
    size_t positionBytes = 9;         // how many of them are sent (fewer: the answer breaks off)
    uint16_t measured = 0;            // steps of the measuring move
    bool silent = false;              // answers nothing at all
    int polls = 0;
    int32_t z = 0;                    // Z steps after the absolute and relative moves so far
    int32_t contactZ = INT32_MAX;     // from this Z on, the probe input (0x20) is closed
    int32_t x = 0, y = 0;             // X and Y steps after the moves so far
    // The Z in steps at which the probe touches above the point (x, y) in steps; when set,
    // a measuring move answers the steps down to it (none when Z is already below it) and
    // leaves Z there.
    std::function<int32_t(int32_t x, int32_t y)> surface;
    int measures = 0;                 // measuring moves seen so far
    // X and Y steps at which each measuring move started, in order.
    std::vector<std::pair<int32_t, int32_t>> measuredAt;
    int loseMeasure = 0;              // this measuring move (1-based) gets no answer
    // Called with the number of a measuring move when its end command ('3') arrives, or
    // at once when its answer is lost (the driver then waits for the answer until Escape).
    // A test queues Escape here.
    std::function<void(int n)> afterMeasure;
    // Scripted edges of a simulated workpiece: when set, the probe input (0x20) is also
    // closed while the commanded position (x, y, z steps) touches the workpiece.
    std::function<bool(int32_t x, int32_t y, int32_t z)> touches;
    // The commanded position at each read of the inputs (the points a probing tried).
    std::vector<std::array<int32_t, 3>> inputReads;
    // The position after every move command, in order.
    std::vector<std::array<int32_t, 3>> moves;

    std::string operator()(uint8_t b) {
        if (left_ > 0) {
            arguments_ += static_cast<char>(b);
            if (--left_ == 0) FollowMove();
            return "";
        }
        command_ = b;
        arguments_.clear();
        switch (b) {
            case 'A': case 'a': case 'b': case '`': case 'f': case 'g': case 'h': case '{': case 't': left_ = 1; return "";
            case 128: left_ = 2; return "";
            case '0': left_ = 9; return "";
            case 'l': {
                ++polls;
                if (silent) return "";
                if (pollAnswers.empty()) return " ";
                const std::string answer = pollAnswers.substr(0, 1);
                pollAnswers.erase(0, 1);
                return answer;
            }
            case 142: {
                inputReads.push_back({x, y, z});
                const bool contact = z >= contactZ || (touches && touches(x, y, z));
                return silent ? "" : std::string(1, static_cast<char>(inputs | (contact ? 0x20 : 0)));
            }
            case '5': return silent ? "" : position.substr(0, positionBytes);
            case '7': {
                ++measures;
                measuredAt.emplace_back(x, y);
                if (silent || measures == loseMeasure) {
                    if (afterMeasure) afterMeasure(measures);
                    return "";
                }
                uint16_t steps = measured;
                if (surface) {
                    steps = static_cast<uint16_t>(std::clamp<int64_t>(int64_t{surface(x, y)} - z, 0, 65535));
                    z += steps;
                }
                return std::string{static_cast<char>(steps >> 8), static_cast<char>(steps & 255)};
            }
            case '3':
                if (afterMeasure && measures > 0) afterMeasure(measures);
                return "";
            default:
                if ((b & 0xF0) == 0x10) left_ = 3;
                else if ((b & 0xF0) == 0x20) left_ = 6;
                return "";
        }
    }

    // The 9-byte position answer of (x, y, z) steps.
    static std::string Position(int32_t x, int32_t y, int32_t z) {
        std::string bytes;
        for (int32_t v : {x, y, z}) {
            const auto u = static_cast<uint32_t>(v) & 0xFFFFFF;
            bytes += static_cast<char>(u >> 16);
            bytes += static_cast<char>(u >> 8 & 255);
            bytes += static_cast<char>(u & 255);
        }
        return bytes;
    }

private:
    // X, Y and Z of an absolute move (three 24-bit two's complement values) or of a
    // relative one (bits 2, 1 and 0 of the command: X, Y, Z negative; short moves carry
    // one byte an axis, long moves two).
    void FollowMove() {
        const auto byte = [this](size_t i) { return static_cast<uint8_t>(arguments_[i]); };
        if (command_ == '0') {
            const auto axis = [&](size_t i) {
                const int32_t u = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
                return (u & 0x800000) ? u - 0x1000000 : u;
            };
            x = axis(0);
            y = axis(3);
            z = axis(6);
        } else if ((command_ & 0xF0) == 0x10 || (command_ & 0xF0) == 0x20) {
            const bool wide = (command_ & 0xF0) == 0x20;
            const auto delta = [&](size_t a) { return wide ? (byte(2 * a) << 8 | byte(2 * a + 1)) : int32_t{byte(a)}; };
            const int32_t dx = delta(0), dy = delta(1), dz = delta(2);
            x += (command_ & 4) ? -dx : dx;
            y += (command_ & 2) ? -dy : dy;
            z += (command_ & 1) ? -dz : dz;
        }
        if (command_ == '0' || (command_ & 0xF0) == 0x10 || (command_ & 0xF0) == 0x20) moves.push_back({x, y, z});
    }

    int left_ = 0;
    uint8_t command_ = 0;
    std::string arguments_;
};

// A LANG MCG on COM1 (the peer's port): 9600 baud, 8N1 without handshake, 0.01 mm steps.
inline TMachineRecord McgOnPeer() {
    TMachineRecord m{};
    m.MachineType = kMachineLangMcg;
    m.PortNumber = 1;
    m.MachineBaud = 9600;
    m.MachineParity = 'N';
    m.MachineStopBits = 1;
    m.MachineByteSize = 8;
    m.MachineHandshake = kHandshakeNone;
    m.StepX = m.StepY = m.StepZ = 0.01f;
    m.McgParameterB = 0x0105;
    m.SendControllerInit = 'N';
    m.ToolChangeFlap = 'N';
    m.AuxiliaryOutput1 = m.AuxiliaryOutput2 = m.SpindleControl = 'N';
    m.MaxSpindleSpeed = 60000;
    m.MinSpindleSpeed = 0;
    return m;
}

// The LANG MCG on the peer as the probing tests drive it: workpiece axes as the machine's,
// zero point 1, tool 1 in the spindle.
inline TMachineRecord McgProbeOnPeer() {
    TMachineRecord m = McgOnPeer();
    m.AxisLetters[0] = 'X';
    m.AxisLetters[1] = 'Y';
    m.AxisLetters[2] = 'Z';
    m.CurrentZeroPoint = 1;
    m.SpindleTool = 1;
    return m;
}

}  // namespace zevo::test
