// Layers of the drawing with the outlines of their sign texts written into one target
// vector file. Plain mode copies each layer (pen records, pen-up points as contour starts,
// no job numbers, deleted records left out) and follows it by its text lines. Tool mode
// (NC output and exports) makes every layer machinable: a layer that carries tool paths is
// copied with its headers (an unfinished last block is finished), any other layer gets a
// tool header for its tool and its contours are machined by the tag in the Z of their
// contour start:
//   -1      turned counter-clockwise and offset to the left by the tool radius (inside)
//   -2      turned clockwise and offset to the left by the tool radius (outside)
//   -4      engraved on the line
//   -(1000 + n)  the machining feature of object property n: drilling "BOHRUN", spiral
//           drilling "SPIRBO", countersinking "SENKUN" (on points), pocket "TASCHE"
//   other   copied unchanged
// in depth passes of the tool's depth per pass down to its cutting depth. The curves of the
// drawing are flattened into points of their contour by the curve flattening
// (core/CurveFlattening.h), from the point where they begin: an arc (op 13), an ellipse
// (op-20 radii with Z -1) and an elliptical arc (op 21 after op-20 radii), a Bezier curve
// (ops 14, 15, 16) and a spline (an op-17 record, op-18 points, a closing op-17 record).
// A curve left open by a point or a contour start adds nothing.
//
// CalcErrorCode afterwards: 1 cancelled (a tool question, Escape); 100 the target holds no
// record. Nothing is written to the target after a cancel.
//
// Work files in WorkFolder (core/WorkFiles.h): kScratchFile, kThinnedContoursFile,
// kPathBuildFile, kTextFinishingFile, and those of the offset and hatch engines.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "text/TextToPaths.h"

namespace zevo {

// Messages.
inline constexpr int16_t kMsgToolQuestionTitle = 1495;
inline constexpr int16_t kMsgNoToolForLayer = 508;
inline constexpr int16_t kMsgButtonCancel = 1493;
inline constexpr int16_t kMsgButtonOk = 1494;
inline constexpr int16_t kMsgButtonTool = 609;
inline constexpr int16_t kMsgSameToolNumber1 = 1496;
inline constexpr int16_t kMsgSameToolNumber2 = 1497;
inline constexpr int16_t kMsgCheckTools1 = 1498;
inline constexpr int16_t kMsgCheckTools2 = 1499;
inline constexpr int16_t kMsgToolListTitle = 1509;
inline constexpr int16_t kMsgAttention = 1505;
inline constexpr int16_t kMsgOutsidePlate = 1973;
inline constexpr int16_t kMsgUnknownFeature = 1394;
inline constexpr int16_t kMsgOffsetError = 58;

// The conversion (see above).
void WriteTextObjectsAsPaths(const std::string& textFile, const std::string& target, const TLayerList& layers,
                             bool toolMode, bool penRecords);

// The question for a layer whose tool has no tool number: 0 cancelled, 1 Abbruch, 2 OK,
// 3 Werkzeug (AskButtonChoice).
extern TestSeam<int16_t(const std::string& title, const std::string& message)> AskToolForLayerTestSeam;

// Fills WriteTextObjectsAsPathsHook.
void RegisterTextObjectsToPathsHooks();

}  // namespace zevo
