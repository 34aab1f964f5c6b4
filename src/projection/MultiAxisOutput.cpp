#include "projection/MultiAxisOutput.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/Messages.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "exchange/ImportExportDispatcher.h"
#include "platform/Process.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionRecordFiles.h"
#include "projection/ProjectionSupport.h"
#include "projection/TiltProjection.h"
#include "text/LayerChoicePanel.h"
#include "toolpath/LayerWorkFiles.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"

namespace zevo {

TestSeam<void(TChoiceMenu& menu)> MultiAxisMenuTestSeam{RunChoiceMenu};

namespace {

constexpr int16_t kMsgNothingThere = 42;
constexpr int16_t kMsgExport = 193;
constexpr int16_t kMsgHelp = 2396;
// The two lines of the warning when a start point lies beyond the path points.
constexpr int16_t kMsgCollision1 = 5506, kMsgCollision2 = 5507;
constexpr int16_t kMsgInfo1 = 2958, kMsgInfo2 = 2959;
constexpr int16_t kMsgXyz = 2960, kMsgXyzb = 2961, kMsgLyingCaption = 2962, kMsgStandingCaption = 2963;
constexpr int16_t kMsgXyzbcLeft = 2964, kMsgXyzbcRight = 2965, kMsgOutput = 2966, kMsgCopyToLayer = 2967;
constexpr int16_t kMsgUpperB = 2970, kMsgLowerB = 2971, kMsgUpperC = 2972, kMsgLowerC = 2973;
constexpr int16_t kMsgDirectionB = 2976, kMsgSwivel = 2984, kMsgSafeHeight = 2985;
constexpr int16_t kMsgLayerTitle = 2080, kMsgLayerText1 = 2081, kMsgLayerText2 = 2082;
constexpr int16_t kMsgCancelButton = 2083, kMsgAppendButton = 2084, kMsgReplaceButton = 609;

constexpr double kPi = 3.14159265358979323846;
constexpr float kDegree = static_cast<float>(kPi / 180.0);
constexpr uint32_t kBlock = 5000;
constexpr int32_t kSmallestInput = 13;
constexpr uint8_t kStateCurrent = 49, kStateOther = 19, kStateDocument = 33, kStateNoDocument = 3;

constexpr const char* kInputFile = kTurnedPathFile;      // "VekAR3.TMP": the PLayer files collected
constexpr const char* kOutputFile = kActiveObjectsFile;  // "VekAR1.TMP": the converted paths

float Limit(float v, float lower, float upper) {
    if (v > upper) return upper;
    if (v < lower) return lower;
    return v;
}

const TVectorRecord kOrigin{0, 0.0f, 0.0f, 0.0f};

// The record's (X, Y) turned counter-clockwise about the origin.
void TurnXY(TVectorRecord& r, float angle) {
    float x = r.X, y = r.Y;
    RotatePointAbout(x, y, kOrigin, angle);
    r.X = x, r.Y = y;
}

// The record by record conversion of one kinematics.
class TMultiAxisConverter {
public:
    explicit TMultiAxisConverter(const TProjectionRecord& record) : kinematics_(record.Kinematics) {
        direction_ = record.Values2808[0];
        safe_ = record.Values2808[2];
        upperB_ = record.AngleLimits[0], lowerB_ = record.AngleLimits[1];
        upperC_ = record.AngleLimits[2], lowerC_ = record.AngleLimits[3];
        const bool right = record.Value2840 == 2;
        const float swivel = record.Values2808[1];
        sX_ = right ? -1.0f : 1.0f;
        sY_ = right ? 1.0f : -1.0f;
        sZ_ = -1.0f;
        sB_ = right ? 1.0f : -1.0f;
        offset_ = static_cast<float>(right ? kPi / 2.0 : -kPi / 2.0);
        pivotX_ = right ? swivel : -swivel;
    }

    // Section 14 receives the pivot of the kinematics.
    void SetPivot() const {
        if (kinematics_ != kKinematicsXyzb && !IsXyzbc()) return;
        TNcParamBlock block{};
        ReadParamSection(kNcParamSection, &block, sizeof block);
        if (kinematics_ == kKinematicsXyzb) {
            block.StartX = block.StartY = block.EndX = block.EndY = 0.0f;
            block.SafeZ = safe_;
        } else {
            block.StartX = block.EndX = pivotX_;
            block.StartY = block.EndY = pivotY_;
        }
        WriteParamSection(kNcParamSection, &block, sizeof block);
    }

    void Put(const TVectorRecord& r, std::vector<TVectorRecord>& out) {
        if (kinematics_ == kKinematicsXyzb)
            PutXyzb(r, out);
        else if (IsXyzbc())
            PutXyzbc(r, out);
        else if (r.Op != op::RotaryAngles)
            out.push_back(r);
    }

    // A travel move reaches the cutting points: the largest travel X lies not below the
    // smallest cutting X, both seen along the side's X direction.
    [[nodiscard]] bool Collision() const { return IsXyzbc() && haveStart_ && haveCut_ && largestStart_ >= smallestCut_; }

private:
    [[nodiscard]] bool IsXyzbc() const {
        return kinematics_ == kKinematicsXyzbcLeft || kinematics_ == kKinematicsXyzbcRight;
    }

    void PutXyzb(TVectorRecord r, std::vector<TVectorRecord>& out) {
        switch (r.Op) {
            case op::Point:
            case op::Point3D: TurnXY(r, direction_); break;
            case op::RapidMove:
            case op::ContourStart:
                r.Op = op::ContourStart;
                TurnXY(r, direction_);
                r.Z = std::min(static_cast<float>(r.Z), -safe_);
                break;
            case op::RotaryAngles: {
                const double a = r.X, b = r.Y;
                const double s = -std::sin(direction_) * a + std::cos(direction_) * b;
                const double sa = std::sin(direction_) * a, cb = std::cos(direction_) * b;
                double v = std::sqrt(sa * sa + cb * cb);
                if (s < 0.0) v = -v;
                r = {op::RotaryAngles, 0.0f, Limit(static_cast<float>(v), lowerB_, upperB_), direction_};
                break;
            }
            default: break;
        }
        out.push_back(r);
    }

    void ConvertAxisPoint(const TVectorRecord& p, const TVectorRecord& angles, std::vector<TVectorRecord>& out) {
        out.push_back({op::RotaryAngles, 0.0f, Limit(sB_ * angles.X + offset_, lowerB_, upperB_), angles.Y});
        const TVectorRecord q{p.Op, sX_ * p.Z, sY_ * p.X, sZ_ * p.Y};
        out.push_back(q);
        Track(q);
    }

    void Pivot(std::vector<TVectorRecord>& out) {
        out.push_back({op::RotaryAngles, 0.0f, 0.0f, 0.0f});
        const TVectorRecord p{op::ContourStart, pivotX_, pivotY_, 0.0f};
        out.push_back(p);
        Track(p);
    }

    void Track(const TVectorRecord& q) {
        const float x = sX_ * q.X;
        if (q.Op == op::ContourStart) {
            largestStart_ = haveStart_ ? std::max(largestStart_, x) : x;
            haveStart_ = true;
        } else {
            smallestCut_ = haveCut_ ? std::min(smallestCut_, x) : x;
            haveCut_ = true;
        }
    }

    void PutXyzbc(const TVectorRecord& r, std::vector<TVectorRecord>& out) {
        switch (r.Op) {
            case op::RotaryAngles:
                current_ = r;
                current_.Y = Limit(current_.Y, lowerC_, upperC_);
                return;
            case op::ContourStart:
            case op::RapidMove:
                if (pathEnded_) Pivot(out);
                pathEnded_ = false;
                start_ = r;
                start_.Op = op::ContourStart;
                startAngles_ = current_;
                startPending_ = true;
                return;
            case op::Point:
            case op::Point3D: {
                TVectorRecord p = r;
                float x = p.X, z = p.Z;
                RotatePointAbout(x, z, kOrigin, -current_.Y);
                p.X = x, p.Z = z;
                if (startPending_) {
                    start_.X = p.X;
                    start_.Y = p.Y;
                    start_.Z = std::min(static_cast<float>(start_.Z), -safe_);
                    ConvertAxisPoint(start_, startAngles_, out);
                    ConvertAxisPoint(start_, current_, out);
                    startPending_ = false;
                }
                ConvertAxisPoint(p, current_, out);
                last_ = p;
                haveLast_ = true;
                return;
            }
            case op::PathEnd:
                if (haveLast_) {
                    TVectorRecord lift = last_;
                    lift.Op = op::ContourStart;
                    lift.Z = -safe_;
                    ConvertAxisPoint(lift, current_, out);
                }
                Pivot(out);
                out.push_back(r);
                pathEnded_ = true;
                return;
            default: out.push_back(r); return;
        }
    }

    int16_t kinematics_;
    float direction_ = 0.0f, safe_ = 0.0f;
    float upperB_ = 0.0f, lowerB_ = 0.0f, upperC_ = 0.0f, lowerC_ = 0.0f;
    float sX_ = 1.0f, sY_ = -1.0f, sZ_ = -1.0f, sB_ = -1.0f, offset_ = 0.0f;
    float pivotX_ = 0.0f, pivotY_ = 0.0f;
    TVectorRecord current_{0, 0.0f, 0.0f, 0.0f};
    TVectorRecord startAngles_{0, 0.0f, 0.0f, 0.0f};
    TVectorRecord start_{};
    TVectorRecord last_{};
    bool startPending_ = false, pathEnded_ = false, haveLast_ = false;
    bool haveStart_ = false, haveCut_ = false;
    float largestStart_ = 0.0f, smallestCut_ = 0.0f;
};

int16_t KinematicsMessage(int16_t kinematics) {
    switch (kinematics) {
        case kKinematicsXyzb: return kMsgXyzb;
        case kKinematicsXyzbcLeft: return kMsgXyzbcLeft;
        case kKinematicsXyzbcRight: return kMsgXyzbcRight;
        default: return kMsgXyz;
    }
}

TParamField AngleField(int16_t caption, float radians, float minimum, float maximum) {
    return MakeParamField(GetMessageText(caption, -39), 'S', 8, radians / kDegree, minimum, maximum, 3);
}
TParamField LengthField(int16_t caption, float value, float minimum, float maximum) {
    return MakeParamField(GetMessageText(caption, -39), 'S', 8, value, minimum, maximum, 3);
}

}  // namespace

void ConvertToMultiAxis(const std::string& source, const std::string& target, const TProjectionRecord& record) {
    TFileVar in;
    if (!OpenRecordsForReading(in, source)) return;
    CreateEmptyFile(target);
    TFileVar out;
    if (!OpenRecordsForAppending(out, target)) {
        CloseFile(in);
        TakeIOResult();
        return;
    }
    WriteStatusLine(1,
                    GetMessageText(kMsgExport, -39) + " " +
                        GetMessageText(KinematicsMessage(record.Kinematics), -39),
                    261, 274);
    TMultiAxisConverter converter(record);
    converter.SetPivot();
    std::vector<TVectorRecord> block(kBlock);
    std::vector<TVectorRecord> converted;
    TRecordWriter writer(out, kBlock);
    for (;;) {
        uint32_t read = 0;
        BlockRead(in, block.data(), kBlock, read);
        if (TakeIOResult() != 0) break;
        converted.clear();
        for (uint32_t i = 0; i < read; ++i) converter.Put(block[i], converted);
        for (const TVectorRecord& r : converted) writer.Put(r);
        if (read < kBlock) break;
    }
    writer.Flush();
    CloseFile(in);
    TakeIOResult();
    CloseFileChecked(out);
    if (converter.Collision())
        ShowWarning(GetMessageText(kMsgCollision1, -39) + "\r\n" + GetMessageText(kMsgCollision2, -39));
}

void EditLyingMachine(TProjectionRecord& record) {
    TParamForm form{};
    form[0] = AngleField(kMsgUpperB, record.AngleLimits[0], 0.0f, 90.0f);
    form[1] = AngleField(kMsgLowerB, record.AngleLimits[1], -90.0f, 0.0f);
    form[2] = AngleField(kMsgDirectionB, record.Values2808[0], -180.0f, 180.0f);
    form[3] = LengthField(kMsgSafeHeight, record.Values2808[2], 0.0f, 1000.0f);
    TiltFormTestSeam(GetMessageText(kMsgLyingCaption, -39), form, 4, "_MFORMLIEGEND", 180, 200);
    if (ExitCode(form) == kProjectionCancelled) return;
    record.AngleLimits[0] = form[0].Value * kDegree;
    record.AngleLimits[1] = form[1].Value * kDegree;
    record.Values2808[0] = form[2].Value * kDegree;
    record.Values2808[2] = form[3].Value;
}

void EditStandingMachine(int16_t side, TProjectionRecord& record) {
    TParamForm form{};
    form[0] = AngleField(kMsgUpperB, record.AngleLimits[0], 0.0f, 90.0f);
    form[1] = AngleField(kMsgLowerB, record.AngleLimits[1], -90.0f, 0.0f);
    form[2] = AngleField(kMsgUpperC, record.AngleLimits[2], 0.0f, 90.0f);
    form[3] = AngleField(kMsgLowerC, record.AngleLimits[3], -90.0f, 0.0f);
    form[4] = LengthField(kMsgSwivel, record.Values2808[1], 0.0f, 10000.0f);
    form[5] = LengthField(kMsgSafeHeight, record.Values2808[2], 0.0f, 1000.0f);
    TiltFormTestSeam(GetMessageText(kMsgStandingCaption, -39), form, 6, "_MFORMSTEHEND", 180, 160);
    if (ExitCode(form) == kProjectionCancelled) return;
    for (int i = 0; i < 4; ++i) record.AngleLimits[i] = form[static_cast<size_t>(i)].Value * kDegree;
    record.Values2808[1] = form[4].Value;
    record.Values2808[2] = form[5].Value;
    record.Value2840 = side;
}

void CopyMultiAxisIntoLayer() {
    uint16_t layer = CurrentLayer;
    if (!ChooseLayer(layer) || layer > MaxLayer) return;
    const std::string source = WorkFilePath(kOutputFile);
    const std::string file = LayerFileName(layer);
    const int32_t colour = GetPenColour(static_cast<int16_t>(layer));
    if (LayerRecordCount[layer] < 1) {
        TakeLayerUndoSnapshot(static_cast<uint8_t>(layer));
        CopyVectorFile(source, file, 0, colour);
    } else {
        int16_t choice = 0;
        AskButtonChoice(GetMessageText(kMsgLayerTitle, -39),
                        GetMessageText(kMsgLayerText1, -39) + "\r\n" + GetMessageText(kMsgLayerText2, -39),
                        GetMessageText(kMsgAppendButton, -39), "OK", GetMessageText(kMsgReplaceButton, -39),
                        "LOESCHEN", GetMessageText(kMsgCancelButton, -39), "Abbruch", 0, 0, choice);
        if (choice != 1 && choice != 2) return;
        TakeLayerUndoSnapshot(static_cast<uint8_t>(layer));
        CopyVectorFile(source, file, choice == 2 ? kCopyReplace : 0, colour);
    }
    LayerRecordCount[layer] = GetRecordCount(file);
}

void OpenMultiAxisHelpDoc() {
    const std::string path = ProgramFolder + kMultiAxisDocument;
    if (FileExistsPlain(path)) platform::OpenDocument(path);
}

void RunMultiAxisOutput(TProjectionRecord& record) {
    const std::string input = WorkFilePath(kInputFile);
    const std::string output = WorkFilePath(kOutputFile);
    if (AnyLayerFileUsed(kCollectPathFiles))
        CollectLayerWorkFiles(input, static_cast<uint16_t>(GetLayer10LastFlag() + kCollectPathFiles));
    else
        CreateEmptyFile(input);
    TChoiceMenuInfoLines info{};
    info[0] = GetMessageText(kMsgInfo1, -39);
    info[1] = GetMessageText(kMsgInfo2, -39);
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = CursorX;
        menu.Y = static_cast<int16_t>(CursorY - 32);
        menu.InfoLines = &info;
        const int16_t items[7] = {kMsgXyz, kMsgXyzb, kMsgXyzbcLeft, kMsgXyzbcRight, kMsgOutput, kMsgCopyToLayer, kMsgHelp};
        const char* pictures[7] = {"_MACHSXYZ", "_MACHS_XYZB_OBEN", "_MACHS_XYZBC_LI", "_MACHS_XYZBC_RE",
                                   "ExportFr",  "KopInLayer",       "KHilfe"};
        for (int i = 0; i < 7; ++i) {
            menu.Items[i] = GetMessageText(items[i], -39);
            menu.ItemPictures[i] = pictures[i];
        }
        for (int i = 0; i < 4; ++i) menu.ItemStates[i] = record.Kinematics == i + 1 ? kStateCurrent : kStateOther;
        menu.ItemStates[6] = FileExistsPlain(ProgramFolder + kMultiAxisDocument) ? kStateDocument : kStateNoDocument;
        MultiAxisMenuTestSeam(menu);
        switch (menu.Choice) {
            case 1:
                record.Kinematics = kKinematicsXyz;
                WriteParamSection(kProjectionSection, &record, sizeof record);
                break;
            case 2:
                record.Kinematics = kKinematicsXyzb;
                EditLyingMachine(record);
                WriteParamSection(kProjectionSection, &record, sizeof record);
                break;
            case 3:
            case 4:
                record.Kinematics = menu.Choice == 3 ? kKinematicsXyzbcLeft : kKinematicsXyzbcRight;
                EditStandingMachine(static_cast<int16_t>(menu.Choice - 2), record);
                WriteParamSection(kProjectionSection, &record, sizeof record);
                break;
            case 5:
            case 6: {
                if (GetFileSizeBytes(input) < kSmallestInput) {
                    ShowErrorMessage(kMsgNothingThere);
                    break;
                }
                // The conversion sets the pivots of section 14 for this output only.
                std::vector<uint8_t> settings(sizeof(TNcParamBlock));
                ReadParamSection(kNcParamSection, settings.data(), static_cast<uint16_t>(settings.size()));
                const TKeptProjectionSource keep;
                ConvertToMultiAxis(input, output, record);
                if (menu.Choice == 5)
                    ShowProjectExportMenu(output);
                else
                    CopyMultiAxisIntoLayer();
                WriteParamSection(kNcParamSection, settings.data(), static_cast<uint16_t>(settings.size()));
                ClearHeader();
                return;
            }
            case 7: OpenMultiAxisHelpDoc(); break;
            default: return;
        }
    }
}

}  // namespace zevo
