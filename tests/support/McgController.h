// A LANG MCG controller for the pseudo-terminal peer: it follows the command stream by
// each command's length and answers the status poll, the inputs, the position and the
// measuring move as the test sets them up. Install with peer.AnswerWith(std::ref(mcg)).
#pragma once

#include <cstdint>
#include <string>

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
            case 142: return silent ? "" : std::string(1, static_cast<char>(inputs | (z >= contactZ ? 0x20 : 0)));
            case '5': return silent ? "" : position.substr(0, positionBytes);
            case '7':
                return silent ? "" : std::string{static_cast<char>(measured >> 8), static_cast<char>(measured & 255)};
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
    // Z of an absolute move (the last three of its nine bytes, 24-bit two's complement) or
    // of a relative one (bit 0 of the command: negative; short moves carry one byte a
    // axis, long moves two).
    void FollowMove() {
        const auto byte = [this](size_t i) { return static_cast<uint8_t>(arguments_[i]); };
        if (command_ == '0') {
            const int32_t u = byte(6) << 16 | byte(7) << 8 | byte(8);
            z = (u & 0x800000) ? u - 0x1000000 : u;
        } else if ((command_ & 0xF0) == 0x10 || (command_ & 0xF0) == 0x20) {
            const int32_t dz = (command_ & 0xF0) == 0x20 ? (byte(4) << 8 | byte(5)) : byte(2);
            z += (command_ & 1) ? -dz : dz;
        }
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

}  // namespace zevo::test
