// A project file built byte by byte from its parts, independently of the project
// writer: the tests compare what the writer produces and what the reader takes with it.
#pragma once

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "text/SignText.h"

namespace zevo::test {

struct ProjectImage {
    TSignParams header{};
    std::vector<TTextLine> lines;
    std::vector<TVectorRecord> vectors;
    std::vector<uint8_t> guides = std::vector<uint8_t>(443, 0);
    std::vector<TToolRecord> tools;
    std::vector<uint8_t> frame;
    std::string properties;

    // The file: header (offsets and line count filled in), lines, vectors, guide lines,
    // tools, frame, properties.
    std::vector<uint8_t> Bytes(uint8_t version = 9) const {
        std::vector<uint8_t> out(sizeof(TSignParams));
        auto append = [&](const void* data, size_t size) {
            const auto* p = static_cast<const uint8_t*>(data);
            out.insert(out.end(), p, p + size);
        };
        TSignParams h = header;
        h.LineCount = static_cast<int16_t>(lines.size());
        h.Version = version;
        for (const auto& line : lines) append(&line, sizeof line);
        h.VectorStart = static_cast<int32_t>(out.size());
        append(vectors.data(), vectors.size() * sizeof(TVectorRecord));
        h.GuideLineStart = static_cast<int32_t>(out.size());
        append(guides.data(), guides.size());
        h.ToolStart = static_cast<int32_t>(out.size());
        append(tools.data(), tools.size() * sizeof(TToolRecord));
        h.FrameStart = static_cast<int32_t>(out.size());
        append(frame.data(), frame.size());
        h.PropertyStart = static_cast<int32_t>(out.size());
        append(properties.data(), properties.size());
        h.PropertyEnd = static_cast<int32_t>(out.size());
        for (size_t i = 0; i < 14; ++i) h.Reserved105[i] = h.PropertyStart;
        std::memcpy(out.data(), &h, sizeof h);
        return out;
    }
};

inline TTextLine MakeTextLine(const std::string& text, uint16_t layer) {
    TTextLine line;
    InitCharacterParams(line);
    line.Text = text;
    line.Layer = layer;
    return line;
}

}  // namespace zevo::test
