// Sign texts built by tests: text lines with chosen fields and the file "HS01.TMP" (a
// header and whole 219-byte records) written from them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "platform/Files.h"
#include "support/TestSupport.h"
#include "text/SignText.h"

namespace zevo::test {

// A valid straight line anchored at (x, y): font "G1500010.HZE", height 10, kind 'V',
// alignment 76 (left, bottom), direction 'P', line spacing 15 (150 %), on the layer.
inline TTextLine MakeSignLine(float x, float y, const std::string& text = "ABC", uint16_t layer = 0) {
    TTextLine line{};
    line.X = x;
    line.Y = y;
    line.FontFile = "G1500010.HZE";
    line.Case = 'K';
    line.Height = 10.0f;
    line.Kind = 'V';
    line.WidthFactor = 1.0f;
    line.Width = 50.0f;
    line.Spacing = 2.5f;
    line.Alignment = 76;
    line.Direction = 'P';
    line.LineSpacing = 15.0f;
    line.Text = text;
    line.Layer = layer;
    return line;
}

// "HS01.TMP" with a zeroed header counting the lines, and each line with a cleared frame;
// SignParams is loaded from it.
inline void WriteSignText(const std::vector<TTextLine>& lines) {
    TSignParams header{};
    header.Gr = 150;
    header.Kl = 75;
    header.Ho = 50;
    header.Ti = 50;
    header.Ve = 150;
    header.Wa = 1;
    header.LineCount = static_cast<int16_t>(lines.size());
    std::vector<uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    for (const TTextLine& line : lines) {
        const size_t at = bytes.size();
        bytes.resize(at + kTextLineRecordSize, 0);
        std::memcpy(bytes.data() + at, &line, sizeof line);
    }
    WriteFileBytes(platform::MapPath(WorkFolder + "HS01.TMP"), bytes);
    LoadSignParams();
}

// Line n (1-based) of "HS01.TMP" as stored.
inline TTextLine StoredTextLine(int n) {
    const std::vector<uint8_t> bytes = ReadFileBytes(platform::MapPath(WorkFolder + "HS01.TMP"));
    TTextLine line{};
    const size_t at = kSignParamsSize + static_cast<size_t>(n - 1) * kTextLineRecordSize;
    if (bytes.size() >= at + sizeof line) std::memcpy(&line, bytes.data() + at, sizeof line);
    return line;
}

}  // namespace zevo::test
