#include "toolpath/LayerWorkFiles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Drawing.h"
#include "core/EventLog.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileTests.h"
#include "core/VectorRecords.h"
#include "text/LayerChoicePanel.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"

namespace zevo {

uint8_t LayerTransferKind = 0;
uint8_t LayerTransferLayer = 0;

namespace {

// Message numbers.
constexpr int16_t kMsgReplaceOrAppendTitle = 2080;
constexpr int16_t kMsgReplaceOrAppend1 = 2081;
constexpr int16_t kMsgReplaceOrAppend2 = 2082;
constexpr int16_t kMsgCancelButton = 2083;
constexpr int16_t kMsgAppendButton = 2084;
constexpr int16_t kMsgReplaceButton = 609;
constexpr int16_t kMsgAutoCorrectionCaption = 514;
constexpr int16_t kMsgNotForOutsideCorrection[5] = {1505, 2450, 2451, 2452, 2453};
constexpr int16_t kMsgByte29Warning[3] = {3877, 3878, 2452};

constexpr uint16_t kLogAutoCorrection1 = 9803;
constexpr uint16_t kLogAutoCorrection2 = 9804;
constexpr size_t kLogLineLength = 80;
constexpr uint8_t kFormCancelled = 3;
constexpr int kAutoCorrectionFields = 14;
constexpr size_t kCollectBlock = 5000;
constexpr const char* kCrLf = "\r\n";

std::string Joined(std::initializer_list<int16_t> numbers) {
    std::string text;
    for (int16_t n : numbers) {
        if (!text.empty()) text += kCrLf;
        text += GetMessageText(n, -39);
    }
    return text;
}

// Draws a record of a work file: op 11 and 28 move, op 10 and 12 draw; op 151 takes its
// pen colour.
void DrawWorkRecord(const TVectorRecord& r) {
    switch (r.Op) {
        case op::ContourStart:
        case op::ContourStart3D: MoveToWorld(r.X, r.Y); break;
        case op::Point:
        case op::Point3D: LineToWorld(r.X, r.Y); break;
        case op::ColourRecord: SetDrawColour(GetColourRecordColour(r)); break;
        default: break;
    }
}

bool WidensExtents(uint8_t o) {
    return o == op::Point || o == op::ContourStart || o == op::Point3D || o == op::ContourStart3D;
}

// The order of the visited layers: last ... 0 (or 0 ... last ascending), with kCollectLayer10Last
// the layer 10 taken out of the loop and visited after it.
std::vector<int> VisitOrder(int last, uint16_t flags) {
    std::vector<int> order;
    const bool tenLast = (flags & kCollectLayer10Last) != 0;
    for (int i = 0; i <= last; ++i) {
        const int n = (flags & kCollectAscending) != 0 ? i : last - i;
        if (tenLast && n == 10) continue;
        order.push_back(n);
    }
    if (tenLast && last >= 10) order.push_back(10);
    return order;
}

// Appends one work file to the open target as a block, with its header patched.
void AppendWorkFileBlock(TFileVar& target, const std::string& name, int layer) {
    TFileVar source;
    AssignFile(source, name);
    const uint8_t mode = FileMode;
    FileMode = 0;
    ResetFile(source, sizeof(TVectorRecord));
    FileMode = mode;
    if (TakeIOResult() != 0 || !source.IsOpen()) return;
    if (FileSizeOf(source) <= kEmptyWorkFileRecords) {
        CloseFile(source);
        return;
    }
    const int64_t start = FileSizeOf(target);
    float minX = 10000.0f, minY = 10000.0f, maxX = -10000.0f, maxY = -10000.0f;
    SetDrawColour(GetPenColour(static_cast<int16_t>(layer)));
    std::vector<TVectorRecord> block(kCollectBlock);
    TVectorRecord last{};
    bool any = false;
    for (;;) {
        uint32_t got = 0;
        BlockRead(source, block.data(), kCollectBlock, got);
        if (TakeIOResult() != 0 || got == 0) break;
        uint32_t written = 0;
        BlockWrite(target, block.data(), got, written);
        if (CheckIOResult() != 0 || written != got) break;
        for (uint32_t i = 0; i < got; ++i) {
            const TVectorRecord& r = block[i];
            if (WidensExtents(r.Op)) {
                const float x = r.X, y = r.Y;  // copies: the records are packed
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
            DrawWorkRecord(r);
        }
        last = block[got - 1];
        any = true;
        if (got < kCollectBlock) break;
    }
    CloseFile(source);
    if (!any) return;

    int64_t end = FileSizeOf(target);
    if (last.Op == op::PathEnd) --end;  // that end record is written again below
    TVectorRecord header[4] = {};
    uint32_t done = 0;
    SeekFile(target, start);
    BlockRead(target, header, 4, done);
    if (TakeIOResult() != 0 || done != 4) return;
    header[0].X = minX;
    header[0].Y = minY;
    header[0].Z = IntToFloatBits(static_cast<int32_t>(end - start + 1));
    header[1].X = maxX;
    header[1].Y = maxY;
    header[1].Z = minX;
    header[3].Y = minY;
    SeekFile(target, start);
    BlockWrite(target, header, 4, done);
    const TVectorRecord endRecord{op::PathEnd, 0.0f, 0.0f, 0.0f};
    SeekFile(target, end);
    BlockWrite(target, &endRecord, 1, done);
    SeekFile(target, FileSizeOf(target));
    CheckIOResult();
}

TParamField NumberField(int16_t caption, float value, float minimum, float maximum, uint8_t decimals) {
    TParamField f;
    f.Caption = GetMessageText(caption, -39);
    f.Kind = 'S';
    f.Width = 8;
    f.Decimals = decimals;
    f.Minimum = minimum;
    f.Maximum = maximum;
    f.Value = value;
    return f;
}

TParamField YesNoField(int16_t caption, uint8_t value) {
    TParamField f;
    f.Caption = GetMessageText(caption, -39);
    f.Kind = 'B';
    f.Width = 8;
    f.Minimum = 0;
    f.Maximum = 1;
    f.Value = value != 0 ? 1.0f : 0.0f;
    return f;
}

TParamField ChoiceField(int16_t caption, uint8_t value, const std::vector<std::string>& items) {
    TParamField f;
    f.Caption = GetMessageText(caption, -39);
    f.Kind = 'A';
    f.Width = 8;
    f.Minimum = 1;
    f.Maximum = static_cast<float>(items.size());
    f.Value = static_cast<float>(std::clamp<int>(value, 1, static_cast<int>(items.size())));
    TChoiceList* list = NewChoiceList();
    for (size_t i = 0; i < items.size() && i < 11; ++i) list->Items[i] = items[i];
    list->Width = 8;
    list->Selected = static_cast<int16_t>(f.Value);
    f.ChoiceList = list;
    return f;
}

void FillAutoCorrectionForm(TParamForm& form, TAutoCorrectionView& v) {
    const std::vector<std::string> pn = {PadLeft("50", 8), PadLeft("100", 8), PadLeft("200", 8), PadLeft("500", 8),
                                         PadLeft(GetMessageText(269, -8), 8), PadLeft("999999", 8)};
    const std::vector<std::string> bl = {"   " + GetMessageText(kMsgNo, -39), GetMessageText(2482, -39),
                                         GetMessageText(2483, -39)};
    const std::vector<std::string> si = {GetMessageText(2783, -39), GetMessageText(2784, -39),
                                         GetMessageText(2785, -39)};
    form = TParamForm{};
    form[0] = NumberField(515, v.A2(), 5.0f, 180.0f, 3);
    form[1] = NumberField(516, v.A3(), 5.0f, 180.0f, 3);
    form[2] = YesNoField(517, v.GL());
    form[3] = NumberField(518, v.OverlapZ(), 0.0f, 90.0f, 2);
    form[4] = NumberField(519, v.OverlapO(), 0.0f, 90.0f, 2);
    form[5] = ChoiceField(2839, v.PN(), pn);
    form[6] = YesNoField(1521, v.DC());
    form[7] = ChoiceField(2225, v.BL(), bl);
    form[8] = ChoiceField(2484, v.SI(), si);
    form[9] = YesNoField(1522, v.AZ());
    form[10] = YesNoField(1929, v.AV());
    form[11] = YesNoField(1866, v.AN());
    form[12] = YesNoField(2449, v.Byte28());
    form[13] = YesNoField(2618, v.Byte29());
}

uint8_t YesNoOf(const TParamField& f) { return f.Value == 1.0f ? 1 : 0; }
uint8_t ChoiceOf(const TParamField& f) {
    const double v = std::nearbyint(static_cast<double>(f.Value));
    return static_cast<uint8_t>(std::clamp(std::isnan(v) ? 1.0 : v, 0.0, 255.0));
}

void TakeAutoCorrectionForm(const TParamForm& form, TAutoCorrectionView& v) {
    v.A2() = form[0].Value;
    v.A3() = form[1].Value;
    v.GL() = YesNoOf(form[2]);
    v.OverlapZ() = form[3].Value;
    v.OverlapO() = form[4].Value;
    v.PN() = ChoiceOf(form[5]);
    v.DC() = YesNoOf(form[6]);
    v.BL() = ChoiceOf(form[7]);
    v.SI() = ChoiceOf(form[8]);
    v.AZ() = YesNoOf(form[9]);
    v.AV() = YesNoOf(form[10]);
    v.AN() = YesNoOf(form[11]);
    v.Byte28() = YesNoOf(form[12]);
    v.Byte29() = YesNoOf(form[13]);
}

std::string Flag(uint8_t value) { return value != 0 ? "1" : "0"; }
std::string Number3(float value) { return FormatNumber(0, 3, value); }

}  // namespace

// ---- Collecting ---------------------------------------------------------------------------

void CollectLayerWorkFiles(const std::string& targetName, uint16_t flags) {
    const uint16_t kind = flags & kCollectKindMask;
    if (kind != kCollectWorkFiles && kind != kCollectPathFiles) return;
    TFileVar target;
    AssignFileChecked(target, targetName);
    if ((flags & kCollectAppend) != 0) {
        ResetFileChecked(target, sizeof(TVectorRecord), 2);
        if (target.IsOpen()) SeekFile(target, FileSizeOf(target));
    } else {
        RewriteFileChecked(target, sizeof(TVectorRecord));
    }
    if (!target.IsOpen()) return;
    if ((flags & kCollectKeepView) == 0) ClearGraphicArea();
    for (int n : VisitOrder(kLastCollectedWorkLayer, flags))
        AppendWorkFileBlock(target, kind == kCollectWorkFiles ? WLayerFileName(n) : PLayerFileName(n), n);
    CloseFileChecked(target);
}

uint16_t GetLayer10LastFlag() {
    TSpecialCuttingParams s{};
    ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
    return TAutoCorrectionView(s).AZ() == 0 ? kCollectLayer10Last : 0;
}

// ---- The transfer -----------------------------------------------------------------------------

void TransferLayerWorkFiles(uint8_t kind) {
    if (!AnyLayerFileUsed(kind)) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    uint16_t layer = CurrentLayer;
    if (!ChooseLayer(layer) || layer > MaxLayer) return;
    LayerTransferKind = kind;
    LayerTransferLayer = static_cast<uint8_t>(layer);
    if (LayerRecordCount[layer] <= 0) {
        CopyLayerWorkFilesToLayer(kCollectAppend);
        return;
    }
    int16_t choice = 0;
    AskButtonChoice(GetMessageText(kMsgReplaceOrAppendTitle, -39),
                    GetMessageText(kMsgReplaceOrAppend1, -39) + kCrLf + GetMessageText(kMsgReplaceOrAppend2, -39),
                    GetMessageText(kMsgAppendButton, -39), "OK", GetMessageText(kMsgReplaceButton, -39), "LOESCHEN",
                    GetMessageText(kMsgCancelButton, -39), "Abbruch", 0, 0, choice);
    if (choice == 1)
        CopyLayerWorkFilesToLayer(kCollectAppend);
    else if (choice == 2)
        CopyLayerWorkFilesToLayer(0);
}

void CopyLayerWorkFilesToLayer(uint16_t appendFlag) {
    const uint8_t layer = LayerTransferLayer;
    TakeLayerUndoSnapshot(layer);
    const std::string file = LayerFileName(layer);
    if (LayerTransferKind == kCollectWorkFiles)
        CollectLayerWorkFiles(file, static_cast<uint16_t>(GetLayer10LastFlag() + appendFlag + kCollectWorkFiles));
    else if (LayerTransferKind == kCollectPathFiles)
        CollectLayerWorkFiles(file, static_cast<uint16_t>(appendFlag + kCollectPathFiles));
    LayerRecordCount[layer] = GetRecordCount(file);
}

// ---- Automatic correction ---------------------------------------------------------------

void EditAutoCorrectionParams(uint8_t mode, int16_t formMode) {
    TSpecialCuttingParams s{};
    ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
    TAutoCorrectionView v(s);
    const std::string caption = GetMessageText(kMsgAutoCorrectionCaption, -39);
    for (;;) {
        TParamForm form;
        FillAutoCorrectionForm(form, v);
        uint8_t exitCode = 0;
        RunParameterForm(caption, form, static_cast<int16_t>(kAutoCorrectionFields + mode), formMode, 0, exitCode);
        if (ExitCode(form) == kFormCancelled) return;
        TakeAutoCorrectionForm(form, v);
        if (v.AN() == 0 || v.Byte28() == 0) break;
        const auto& m = kMsgNotForOutsideCorrection;
        if (AskYesNo(Joined({m[0], m[1], m[2], m[3], m[4]}))) {
            v.AN() = 0;
            break;
        }
    }
    if (v.Byte28() != 0 && v.Byte29() != 0) {
        ShowWarning(Joined({kMsgByte29Warning[0], kMsgByte29Warning[1], kMsgByte29Warning[2]}));
        v.Byte29() = 0;
    }
    WriteParamSection(kSpecialCuttingSection, &s, sizeof s);
    LogAutoCorrectionParams();
}

void LogAutoCorrectionParams() {
    TSpecialCuttingParams s{};
    ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
    TAutoCorrectionView v(s);
    std::string line1 = "AKor A2=" + Number3(v.A2()) + " A3=" + Number3(v.A3()) + " GL=" + Flag(v.GL()) +
                        " \x9A" "Z=" + Number3(v.OverlapZ()) + " \x9A" "O=" + Number3(v.OverlapO());
    std::string line2 = "AKor DC=" + Flag(v.DC()) + " AZ=" + Flag(v.AZ()) + " AV=" + Flag(v.AV()) +
                        " AN=" + Flag(v.AN()) + " PN=" + FormatSmallInt(v.PN(), 0) +
                        " BL=" + FormatSmallInt(v.BL(), 0) + " SI=" + FormatSmallInt(v.SI(), 0);
    if (line1.size() > kLogLineLength) line1.resize(kLogLineLength);
    if (line2.size() > kLogLineLength) line2.resize(kLogLineLength);
    WriteEventLog(kLogAutoCorrection1, line1);
    WriteEventLog(kLogAutoCorrection2, line2);
}

// ---- P work files -------------------------------------------------------------------------

void MakePLayerFileName(int n, std::string& name) { name = "PLayer" + std::to_string(n) + ".TMP"; }

// The files are taken in WorkFolder, where the passes write them: a name relative to the
// current folder could delete a file of the same name in a folder of the user's.
void DeletePLayerFiles(int16_t first) {
    for (int n = std::max<int>(first, 0); n <= kLastPLayerFile; ++n) {
        std::string name;
        MakePLayerFileName(n, name);
        DeleteFileIfExists(WorkFolder + name);
    }
}

void ResetLayerWorkFiles() {
    LayerTransferKind = 0;
    LayerTransferLayer = 0;
}

}  // namespace zevo
