// The strokes of a sign text in the shipped engraving font as vector records: the input of
// the profile-stamping benchmark and of the test that holds the threaded stamp to the
// single-threaded one. 70 lines of 64 characters, 5 mm high, 5.5 mm apart from (8, 6), laid
// out and written as the NC output writes text (LayoutTextLine, OutputTextLine): about
// 50,000 records, all within 400 x 400 mm. The font file "G1500010.HZE" must be in the
// current folder.
#pragma once

#include <string>
#include <vector>

#include "core/VectorChannels.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextLineRendering.h"

namespace zevo::test {

inline std::vector<TVectorRecord> TextOutlineRecords(const std::string& target) {
    static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789";
    TSignParams header{};
    header.Gr = header.Ve = 150;
    header.Kl = 75;
    header.Ho = header.Ti = 50;
    header.Ne = header.Sv = 10;
    header.Wa = 1;
    header.Nr = 1;
    uint8_t channel = 0;
    OpenChannel(target, 2, channel, 2);
    for (int i = 0; i < 70; ++i) {
        TTextLine line;
        InitCharacterParams(line);
        std::string text;
        for (int k = 0; k < 64; ++k) text += letters[static_cast<size_t>(7 * i + k) % letters.size()];
        line.Text = text;
        line.X = 8;
        line.Y = 6.0f + 5.5f * static_cast<float>(i);
        line.Height = 5;
        TTextLineFrame frame{};
        LayoutTextLine(header, line, frame, 0, 0, false);
        OutputTextLine(header, line, frame, channel);
    }
    CloseChannel(channel);
    return LoadVectorRecords(target);
}

}  // namespace zevo::test
