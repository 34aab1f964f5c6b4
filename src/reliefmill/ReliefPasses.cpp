#include "reliefmill/ReliefPasses.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefFiles.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "relief/ToolShapeOffset.h"
#include "reliefmill/ContourGuidedPatterns.h"
#include "reliefmill/DepthLevels.h"
#include "reliefmill/HatchPatterns.h"
#include "reliefmill/MachiningPatterns.h"
#include "reliefmill/ReliefDrop.h"
#include "reliefmill/ReliefMachiningSettings.h"
#include "tooltable/ToolHeader.h"

namespace zevo {

namespace {

// The inset of the line, spiral and concentric patterns, in cells.
constexpr float kPatternInset = 0.8f;
// r and s are machined without ramps.
constexpr float kNoRampAngle = 90.0f;
// The contour-guided patterns join pieces closer than this many steps.
constexpr float kGuideJoinFactor = 1.5f;
constexpr int kFirstPassLayer = 2;
constexpr int kSecondPassLayer = 1;
constexpr int kFinishingPassLayer = 0;
constexpr int32_t kOutlineMinPercent = 10;
constexpr int32_t kOutlineMaxPercent = 998;
constexpr double kOutlineAngleStep = 5.0;

void CopyReliefStandIn(const std::string& source, const std::string& target) {
    if (source == target) return;
    CopyFileBytes(source, target, false);
}

std::string Work(const char* name) { return InWorkFolder(name); }

bool Failed() { return ReliefStatus > 0; }

struct PassBox {
    TReliefHeader header{};
    TExtentsPair box{};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;  // the inset box
    TWorldRect corners{};
};

PassBox ReadPassBox(const std::string& reliefFile) {
    PassBox p;
    ReadReliefHeaderQuiet(InWorkFolder(reliefFile), p.header);
    GetReliefHeaderBox(p.header, p.box);
    p.minX = p.box.Min.X + kPatternInset * p.header.CellSizeX;
    p.maxX = p.box.Max.X - kPatternInset * p.header.CellSizeX;
    p.minY = p.box.Min.Y + kPatternInset * p.header.CellSizeY;
    p.maxY = p.box.Max.Y - kPatternInset * p.header.CellSizeY;
    p.corners.X1 = p.box.Min.X;
    p.corners.Y1 = p.box.Min.Y;
    p.corners.X2 = p.box.Max.X;
    p.corners.Y2 = p.box.Max.Y;
    return p;
}

// The header and boxes of the offset relief into p, unless a step failed before or the
// reading fails; false then.
bool ReadPassBoxUnlessFailed(const std::string& reliefFile, PassBox& p) {
    if (Failed()) return false;
    p = ReadPassBox(reliefFile);
    return !Failed();
}

bool IsJoinedLetter(char letter) { return letter == 'b' || letter == 'h' || letter == 'v'; }

// The pattern of the letter into kReliefPatternFile (emptied first); the ramp angle becomes 90
// for r and s. finishing: R as S and the contour-guided letters.
void WritePassPattern(const PassBox& p, const std::string& contourFile, char direction, char strategy, float step,
                      float spiralAngleStep, float cornerRadius, float angle, TSpecialCuttingParams& cuttingJob,
                      bool finishing, float& rampAngle) {
    const std::string pattern = Work(kReliefPatternFile);
    CreateEmptyFileQuiet(pattern);
    if (finishing && strategy == 'R') strategy = 'S';
    switch (strategy) {
        case 'A':
        case 'D':
        case 'Z':
        case 'a':
        case 'z': GenerateClearingPattern(contourFile, direction, strategy, step, angle, cuttingJob, p.corners); break;
        case 'B':
        case 'Y':
        case 'b':
            GenerateHatchPattern(p.box, strategy, step, p.header.CellSizeX, p.header.CellSizeY, angle);
            break;
        case 'C':
        case 'T':
            GenerateSpiralPattern(strategy, direction, pattern, p.minX, p.minY, p.maxX, p.maxY, step, cornerRadius);
            break;
        case 'E':
        case 'F': GenerateContourClearingPattern(contourFile, strategy, cuttingJob, step, angle, p.corners); break;
        case 'H':
        case 'I':
        case 'J':
        case 'K':
        case 'L':
        case 'M':
        case 'N':
        case 'O':
        case 'P':
        case 'R':
        case 'S':
        case 'V':
        case 'W':
        case 'X':
        case 'h':
        case 'v':
            GenerateLinePattern(strategy, direction, pattern, p.minX, p.minY, p.maxX, p.maxY, step, spiralAngleStep);
            break;
        case 'k':
        case 't': GenerateConcentricPattern(strategy, direction, pattern, p.minX, p.minY, p.maxX, p.maxY, step); break;
        case 'r':
        case 's':
            GenerateSlantedLines(strategy == 'r' ? 1 : 0, p.box, step);
            rampAngle = kNoRampAngle;
            break;
        case 'G':
        case 'Q':
        case 'q':
        case 'U':
        case 'u':
            if (finishing)
                GenerateContourGuidedPattern(contourFile, strategy, direction, step, spiralAngleStep,
                                             step * kGuideJoinFactor, kReliefPatternFile);
            break;
        default: break;
    }
}

bool IsOneOf(std::string_view letters, char letter) { return letters.find(letter) != std::string_view::npos; }

// The letters that make paths in the first and second pass.
bool IsRoughingLetter(char letter) { return IsOneOf("ABCDEFHIKLMNOPRTVWYZarsz", letter); }

// One pass from the offset relief, appended to target behind its tool header: the pattern
// of the letter, its drop, the joining of b h v and the depth levels. The finishing pass
// (finishing set) lays its own patterns (WritePassPattern) and drops them at the cell size
// without Z offset; the other passes drop at the step with zOffset and never use the
// tolerance in the depth levels.
void PassPaths(const PassBox& p, const std::string& reliefFile, const std::string& target,
               const std::string& contourFile, char direction, char strategy, float tipRadius, float ballRadius,
               float stepoverPercent, float zOffset, float rampAngle, int32_t levelCount, float spiralAngleStep,
               float cornerRadius, float angle, TSpecialCuttingParams& cuttingJob, float tolerance, bool finishing,
               uint8_t useTolerance) {
    if (Failed()) return;
    const float step = PercentOfSum(tipRadius, ballRadius, stepoverPercent);
    WritePassPattern(p, contourFile, direction, strategy, step, spiralAngleStep, cornerRadius, angle, cuttingJob,
                     finishing, rampAngle);
    if (Failed()) return;
    float maxDepth = 0;
    DropPathOntoRelief(Work(kReliefPatternFile), Work(kDroppedPatternFile), reliefFile, p.header, zOffset,
                       finishing ? p.header.CellSizeX : step, maxDepth, tolerance);
    if (Failed()) return;
    if (IsJoinedLetter(strategy)) JoinLinesAlternating(Work(kDroppedPatternFile));
    if (Failed()) return;
    TExtentsPair box = p.box;
    NormaliseBoxZ(box);
    WritePathInDepthLevelsTestSeam(Work(kDroppedPatternFile), target, box, levelCount, rampAngle, useTolerance,
                                   tolerance);
}

// The outline pass over the box of the offset relief (see WriteOutlinePass).
void OutlinePass(const PassBox& p, const std::string& reliefFile, const std::string& target, int32_t outlinePercent,
                 char direction, char strategy, float tipRadius, float ballRadius, float stepoverPercent,
                 float zOffset, float rampAngle, float tolerance) {
    if (Failed()) return;
    if (direction != 'A' || outlinePercent < kOutlineMinPercent || outlinePercent > kOutlineMaxPercent) return;
    const float step = PercentOfSum(tipRadius, ballRadius, stepoverPercent);
    const std::string pattern = Work(kReliefPatternFile);
    if (!IsOneOf("BCHIKLMNOPRSTVWYbhv", strategy)) {
        CreateEmptyFileQuiet(pattern);
        return;
    }
    GenerateOutlinePattern(strategy, direction, pattern, p.minX, p.minY, p.maxX, p.maxY, step);
    if (Failed()) return;
    float maxDepth = 0;
    DropPathOntoRelief(pattern, Work(kDroppedPatternFile), reliefFile, p.header, zOffset, step, maxDepth, tolerance);
    if (Failed()) return;
    TExtentsPair box = p.box;
    NormaliseBoxZ(box);
    const float levelDepth = PercentOfSum(tipRadius, ballRadius, static_cast<float>(outlinePercent));
    // A tool without radius gives no level depth: one level (the depth levels keep at most 100).
    const float ratio = levelDepth > 0.0f ? maxDepth / levelDepth : 0.0f;
    const float held = std::isfinite(ratio) ? std::clamp(ratio, 0.0f, 1.0e6f) : 0.0f;
    const auto levels = static_cast<int32_t>(std::trunc(held)) + 1;
    WritePathInDepthLevelsTestSeam(Work(kDroppedPatternFile), target, box, levels, rampAngle, 0, tolerance);
}

// The tool-shape offset of source into "SRELAR1.TMR" for a pass. False when it failed; its
// status then stays in ReliefStatus for the caller, who shows it (never cleared).
bool OffsetForPass(const std::string& source, int16_t offsetMode, float frs, float fwi, float frk, float snr,
                   int32_t subCells) {
    OffsetReliefByTool(source, Work(kPassOffsetReliefFile), static_cast<uint8_t>(offsetMode), frs, fwi, frk, snr,
                       subCells);
    return ReliefStatus == 0;
}

// Steps 1 to 5 of the first and second pass: the relief copied or reduced and offset by
// the enlarged tool. False (status kept) when the offset failed.
bool OffsetReliefForPass(const std::string& reliefFile, const TToolRecord& tool, float stepoverPercent,
                         uint8_t reduce, int16_t offsetMode) {
    ReliefStatus = 0;
    const float step = PercentOfSum(tool.FrS, tool.FrK, stepoverPercent);
    ReduceReliefFileHook(InWorkFolder(reliefFile), Work(kPassReliefCopyFile), reduce != 0 ? step / 4.0f : -1.0f);
    TReliefHeader header{};
    ReadReliefHeaderQuiet(Work(kPassReliefCopyFile), header);
    float snr = tool.SnR, frs = tool.FrS;
    EnlargeToolByCell(snr, frs, offsetMode, header.CellSizeX, header.CellSizeY);
    return OffsetForPass(Work(kPassReliefCopyFile), offsetMode, frs, tool.FWi, tool.FrK, snr, 1);
}

// The offset relief refined in place. The refinement doubles the rows and columns and keeps
// the origin: source column i becomes column 2i + 1 (preceded by the mean with its left
// neighbour), which at half the cell size would stand half a source cell right of where the
// column was; source row r becomes row 2r + 1, counted from the top, and stays in place. The
// refined relief gets its origin half a source cell to the left, so that the drop reads
// every height where it was computed (a tip following a steep flank half a cell away from it
// lies a whole flank's slope times half a cell off). A refinement that did not double (the
// copying stand-in) keeps its header.
void RefinePassRelief(const std::string& file) {
    TReliefHeader before{};
    ReadReliefHeaderQuiet(file, before);
    if (Failed()) return;
    RefineReliefFileHook(file, file, kRefineFactor);
    if (Failed()) return;
    TReliefHeader after{};
    ReadReliefHeaderQuiet(file, after);
    if (Failed()) return;
    if (after.Columns != 2 * before.Columns || after.Rows != 2 * before.Rows) return;
    after.OriginX = before.OriginX - before.CellSizeX / 2.0f;
    WriteReliefHeaderQuiet(file, after);
}

void RoughingPass(int layer, const std::string& reliefFile, const std::string& contourFile, const TToolRecord& tool,
                  float stepoverPercent, uint8_t reduce, uint8_t absoluteZ, int16_t offsetMode, char strategy,
                  char direction, bool outline, int32_t outlinePercent, float zOffset, float rampAngle,
                  int32_t levelCount, float spiralAngleStep, float cornerRadius, float angle,
                  TSpecialCuttingParams& cuttingJob, float tolerance) {
    if (OffsetReliefForPass(reliefFile, tool, stepoverPercent, reduce, offsetMode)) {
        MillingZAbsolute = absoluteZ;
        const std::string pathFile = InWorkFolder(PLayerFileName(layer));
        WriteToolHeaderFile(tool, layer, pathFile);
        if (IsRoughingLetter(strategy)) {
            if (outline)
                WriteOutlinePass(Work(kPassOffsetReliefFile), pathFile, outlinePercent, direction, strategy, tool.FrS,
                                 tool.FrK, stepoverPercent, zOffset, rampAngle, tolerance);
            GenerateReliefPassPaths(Work(kPassOffsetReliefFile), pathFile, contourFile, direction, strategy, tool.FrS,
                                    tool.FrK, stepoverPercent, zOffset, rampAngle, levelCount, spiralAngleStep,
                                    cornerRadius, angle, cuttingJob, tolerance);
        }
    }
    DeleteFileQuiet(Work(kPassOffsetReliefFile));
    DeleteFileQuiet(Work(kPassReliefCopyFile));
}

}  // namespace

Hook<void(const std::string&, const std::string&, float)> ReduceReliefFileHook{
    [](const std::string& source, const std::string& target, float) { CopyReliefStandIn(source, target); }};
Hook<void(const std::string&, const std::string&, int32_t)> RefineReliefFileHook{
    [](const std::string& source, const std::string& target, int32_t) { CopyReliefStandIn(source, target); }};
TestSeam<void(const std::string&, const std::string&, TExtentsPair, int32_t, float, uint8_t, float)>
    WritePathInDepthLevelsTestSeam{WritePathInDepthLevels};

int32_t FinishingSubCells(const TToolRecord& tool) { return tool.FrK > 0.0f ? kFinishingSubCells : 1; }

float PercentOfSum(float a, float b, float percent) { return (a + b) * percent / 100.0f; }

void EnlargeToolByCell(float& cuttingRadius, float& tipRadius, int16_t mode, float cellX, float cellY) {
    const float factor = (mode & 7) < 2 ? 2.0f : 1.0f;
    const float cell = std::max(cellX, cellY) * factor;
    cuttingRadius += cell;
    tipRadius += cell;
}

void NormaliseBoxZ(TExtentsPair& box) { NormaliseBoxZBy(MillingZAbsolute != 0, box); }

// ---- The passes --------------------------------------------------------------------------------

void BuildFirstPassPaths(const std::string& reliefFile, const std::string& contourFile, const TToolRecord& tool,
                         float stepoverPercent, uint8_t reduce, uint8_t absoluteZ, int16_t offsetMode, char strategy,
                         char direction, int32_t outlinePercent, float zOffset, float rampAngle, int32_t levelCount,
                         float spiralAngleStep, float cornerRadius, float angle, TSpecialCuttingParams& cuttingJob,
                         float tolerance) {
    RoughingPass(kFirstPassLayer, reliefFile, contourFile, tool, stepoverPercent, reduce, absoluteZ, offsetMode,
                 strategy, direction, true, outlinePercent, zOffset, rampAngle, levelCount, spiralAngleStep,
                 cornerRadius, angle, cuttingJob, tolerance);
}

void BuildSecondPassPaths(const std::string& reliefFile, const std::string& contourFile, const TToolRecord& tool,
                          float stepoverPercent, uint8_t reduce, uint8_t absoluteZ, int16_t offsetMode,
                          char strategy, char direction, float zOffset, float rampAngle, int32_t levelCount,
                          float spiralAngleStep, float cornerRadius, float angle, TSpecialCuttingParams& cuttingJob,
                          float tolerance) {
    RoughingPass(kSecondPassLayer, reliefFile, contourFile, tool, stepoverPercent, reduce, absoluteZ, offsetMode,
                 strategy, direction, false, 0, zOffset, rampAngle, levelCount, spiralAngleStep, cornerRadius, angle,
                 cuttingJob, tolerance);
}

void BuildFinishingPassPaths(const std::string& reliefFile, const std::string& contourFile, const TToolRecord& tool,
                             float stepoverPercent, uint8_t refine, uint8_t useTolerance, uint8_t absoluteZ,
                             int16_t offsetMode, uint8_t outlineFirst, char strategy, char direction,
                             int32_t outlinePercent, float zOffset, float rampAngle, int32_t levelCount,
                             float spiralAngleStep, float cornerRadius, float angle,
                             TSpecialCuttingParams& cuttingJob, float tolerance) {
    ReliefStatus = 0;
    // A rounded tool follows the relief between its cells too (see FinishingSubCells).
    if (OffsetForPass(InWorkFolder(reliefFile), offsetMode, tool.FrS, tool.FWi, tool.FrK, tool.SnR,
                      FinishingSubCells(tool))) {
        MillingZAbsolute = absoluteZ;
        if (refine != 0) RefinePassRelief(Work(kPassOffsetReliefFile));
        const std::string pathFile = InWorkFolder(PLayerFileName(kFinishingPassLayer));
        WriteToolHeaderFile(tool, kFinishingPassLayer, pathFile);
        if (outlineFirst != 0)
            WriteOutlinePass(Work(kPassOffsetReliefFile), pathFile, outlinePercent, direction, strategy, tool.FrS,
                             tool.FrK, stepoverPercent, zOffset, rampAngle, tolerance);
        GenerateFinishingPassPaths(Work(kPassOffsetReliefFile), pathFile, contourFile, direction, strategy, tool.FrS,
                                   tool.FrK, stepoverPercent, rampAngle, levelCount, spiralAngleStep, cornerRadius,
                                   angle, useTolerance, cuttingJob, tolerance);
    }
    DeleteFileQuiet(Work(kPassOffsetReliefFile));
}

void GenerateReliefPassPaths(const std::string& reliefFile, const std::string& target, const std::string& contourFile,
                             char direction, char strategy, float tipRadius, float ballRadius, float stepoverPercent,
                             float zOffset, float rampAngle, int32_t levelCount, float spiralAngleStep,
                             float cornerRadius, float angle, TSpecialCuttingParams& cuttingJob, float tolerance) {
    PassBox p;
    if (ReadPassBoxUnlessFailed(reliefFile, p))
        PassPaths(p, reliefFile, target, contourFile, direction, strategy, tipRadius, ballRadius, stepoverPercent,
                  zOffset, rampAngle, levelCount, spiralAngleStep, cornerRadius, angle, cuttingJob, tolerance, false,
                  0);
}

void GenerateFinishingPassPaths(const std::string& reliefFile, const std::string& target,
                                const std::string& contourFile, char direction, char strategy, float tipRadius,
                                float ballRadius, float stepoverPercent, float rampAngle, int32_t levelCount,
                                float spiralAngleStep, float cornerRadius, float angle, uint8_t useTolerance,
                                TSpecialCuttingParams& cuttingJob, float tolerance) {
    PassBox p;
    if (ReadPassBoxUnlessFailed(reliefFile, p))
        PassPaths(p, reliefFile, target, contourFile, direction, strategy, tipRadius, ballRadius, stepoverPercent, 0.0f,
                  rampAngle, levelCount, spiralAngleStep, cornerRadius, angle, cuttingJob, tolerance, true,
                  useTolerance);
}

void WriteOutlinePass(const std::string& reliefFile, const std::string& target, int32_t outlinePercent,
                      char direction, char strategy, float tipRadius, float ballRadius, float stepoverPercent,
                      float zOffset, float rampAngle, float tolerance) {
    PassBox p;
    if (ReadPassBoxUnlessFailed(reliefFile, p))
        OutlinePass(p, reliefFile, target, outlinePercent, direction, strategy, tipRadius, ballRadius, stepoverPercent,
                    zOffset, rampAngle, tolerance);
}

void GenerateOutlinePattern(char letter, char /*direction*/, const std::string& target, float minX, float minY,
                            float maxX, float maxY, float /*step*/) {
    RecordWriter out(sizeof(TVectorRecord), 2000);
    if (!out.Create(InWorkFolder(target))) return;
    auto put = [&](uint8_t o, double x, double y) {
        const TVectorRecord r{o, static_cast<float>(x), static_cast<float>(y), 0.0f};
        out.Put(&r);
    };
    switch (letter) {
        case 'K':
        case 'M':
        case 'N': {
            const double cx = (static_cast<double>(minX) + maxX) / 2, cy = (static_cast<double>(minY) + maxY) / 2;
            const double hw = (static_cast<double>(maxX) - minX) / 2, hh = (static_cast<double>(maxY) - minY) / 2;
            // Clockwise from angle 0 in 5-degree steps, the full circle included.
            for (int k = 0; k * kOutlineAngleStep <= 360.0; ++k) {
                const double a = -k * kOutlineAngleStep * 0.017453292519943295;
                put(k == 0 ? op::ContourStart : op::Point, cx + hw * std::cos(a), cy + hh * std::sin(a));
            }
            break;
        }
        case 'S': break;
        default:
            put(op::ContourStart, minX, minY);
            put(op::Point, minX, maxY);
            put(op::Point, maxX, maxY);
            put(op::Point, maxX, minY);
            put(op::Point, minX, minY);
            break;
    }
    out.Close();
}

void OffsetReliefForTool(const std::string& source, const std::string& target, float tipRadius, float flankAngle,
                         float ballRadius, float cuttingRadius, int16_t mode, uint8_t reduce) {
    ReliefStatus = 0;
    if (reduce != 0) {
        ReduceReliefFileHook(InWorkFolder(source), Work(kPassOffsetReliefFile),
                             PercentOfSum(tipRadius, ballRadius, 25.0f));
        if (!Failed()) {
            TReliefHeader header{};
            ReadReliefHeaderQuiet(Work(kPassOffsetReliefFile), header);
            EnlargeToolByCell(cuttingRadius, tipRadius, mode, header.CellSizeX, header.CellSizeY);
            OffsetReliefByTool(Work(kPassOffsetReliefFile), InWorkFolder(target), static_cast<uint8_t>(mode),
                               tipRadius, flankAngle, ballRadius, cuttingRadius);
        }
    } else {
        OffsetReliefByTool(InWorkFolder(source), InWorkFolder(target), static_cast<uint8_t>(mode), tipRadius,
                           flankAngle, ballRadius, cuttingRadius);
    }
    DeleteFileQuiet(Work(kPassOffsetReliefFile));
}

}  // namespace zevo
