/*
 * Brings a DXF drawing into the layers through a chain of work files. ReadDxfFile splits the
 * drawing into vectors, texts and line types; a refused drawing stops there, before the layers
 * change. Then the curves are flattened, ApplyLineTypes cuts the lines into dashes, and
 * CloseImportedContours joins contours if the user agrees. Each of these steps leaves its result
 * in the flat file for the next one, so their order matters. At the end the pens are distributed
 * to layers and the texts are appended to the sign text file.
 */
#include "formats/DxfImport.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/DamagedFiles.h"
#include "core/CurveFlattening.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ShortString.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "formats/DxfReader.h"
#include "text/SignText.h"
#include "toolpath/ContourJoining.h"
#include "ui/FileDlg.h"
#include "ui/StatusLine.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr int kMsgCannotRead = 28;
constexpr int kMsgWriteFailed = 8;
// "Funktion abgebrochen." (message 58 of the message file speaks of nested contours).
constexpr int kMsgCancelled = 3214;

// The box of status 5: a binary drawing is named as such, any other the line whose group
// code is no number.
void ShowDamagedDxf(const TDxfReadReport& report, const std::string& name) {
    std::string text;
    if (report.Binary) {
        text = GetMessageText(kMsgDxfBinary, -39) + "\r\n" + GetMessageText(kMsgDxfSaveAsAscii, -39);
    } else {
        text = GetMessageText(kMsgDxfDamaged, -39) + "\r\n" + GetMessageText(kMsgDxfNoGroupCode, -39) + " " +
               std::to_string(report.Import.FirstLine) + ":\r\n\"" + report.Import.FirstText + "\"";
    }
    ShowError(text + "\r\n" + ShownFileName(name, 60));
    // This box is not shown through RefuseImportFile, so the refusal is noted separately.
    NoteImportRefused(name);
}

// The dash pattern being drawn: the element index runs 1 ... count and wraps.
struct Pattern {
    bool solid = true;
    // Points into the types vector of ApplyLineTypes, which must not be resized while a pattern is
    // in use.
    const TLineTypeRecord* record = nullptr;
    int count = 0;
    // The element to load next, not the one being drawn.
    int index = 1;
    double remaining = 0;
    bool dash = true;

    // The sign tells dash from gap. With elements 5 and -2 it gives a dash of 5, a gap of 2, then
    // the dash of 5 again. A zero element counts as a dash without length, a dot.
    void LoadElement() {
        if (index > count) index = 1;
        const float element = record->Elements[index - 1];
        remaining = std::fabs(static_cast<double>(element));
        dash = element >= 0;
        ++index;
    }
};

}  // namespace

// Rewrites the flat file with its lines cut into dashes. Op Reserved22 carries the line type
// number for the records after it and is consumed here, while other records that are not points
// pass through unchanged. The line type file is deleted on both ways out.
void ApplyLineTypes() {
    const std::string lineTypeName = WorkFilePath(kDxfLineTypeFile);
    const std::string flatName = WorkFilePath(kDxfFlatFile);
    std::vector<TLineTypeRecord> types;
    {
        TFileVar f;
        AssignFile(f, lineTypeName);
        // FileMode is shared by later opens: 0 asks for read-only access for this one reset, and 2
        // is restored at once.
        FileMode = 0;
        ResetFile(f, sizeof(TLineTypeRecord));
        FileMode = 2;
        if (TakeIOResult() == 0) {
            const int64_t n = FileSizeOf(f);
            if (n > 0 && n < 65536) {
                types.resize(static_cast<size_t>(n));
                uint32_t done = 0;
                BlockRead(f, types.data(), static_cast<uint32_t>(n), done);
                // After a short read only the entries that really arrived remain.
                types.resize(done);
            }
            CloseFile(f);
        }
        TakeIOResult();
    }
    if (types.size() < 2) {
        DeleteFileIfExists(lineTypeName);
        return;
    }

    const std::vector<TVectorRecord> source = LoadVectorRecords(flatName);
    std::vector<TVectorRecord> out;
    out.reserve(source.size());
    Pattern pattern;
    int current = -1;
    double cx = 0, cy = 0;
    for (const TVectorRecord& r : source) {
        if (r.Op == op::Reserved22) {
            // A number that is not finite or is too large becomes -1, which stands for solid; the
            // limit also keeps the cast to int defined.
            const int n = std::isfinite(r.X) && std::fabs(r.X) < 1e6f ? static_cast<int>(std::nearbyint(r.X)) : -1;
            // Naming the same line type again does not restart the pattern, so the dashes run on.
            if (n == current) continue;
            current = n;
            pattern.solid = true;
            if (n >= 0 && static_cast<size_t>(n) < types.size() && types[static_cast<size_t>(n)].PatternLength > 0.0001f) {
                const TLineTypeRecord& t = types[static_cast<size_t>(n)];
                // Only twelve elements are stored; a pattern of nothing but dots never ends
                // a stretch, so it is drawn solid.
                const int count = std::min<int>(t.ElementCount, 12);
                double sum = 0;
                for (int i = 0; i < count; ++i) sum += std::fabs(static_cast<double>(t.Elements[i]));
                if (count >= 2 && sum > 0.0001) {
                    pattern.solid = false;
                    pattern.record = &t;
                    pattern.count = count;
                    pattern.index = 1;
                    // The pattern begins anew only here, on a change of line type. Contour starts
                    // do not reset it, so a dash or gap can carry over into the next contour.
                    pattern.LoadElement();
                }
            }
            continue;
        }
        const bool point = r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::Point3D;
        if (pattern.solid || !point) {
            out.push_back(r);
        } else if (r.Op == op::ContourStart) {
            // Inside a gap the next dash begins with a start of its own.
            if (pattern.dash) out.push_back(r);
        } else {
            // The length still to be covered from (cx, cy). A segment from 0 to 9 with the pattern
            // 4, -2 gives a point at 4, a contour start at 6 and a point at 9, leaving 1 of the
            // second dash for the next segment.
            double d = std::hypot(static_cast<double>(r.X) - cx, static_cast<double>(r.Y) - cy);
            const double px = r.X, py = r.Y;
            if (d < pattern.remaining) {
                if (pattern.dash) out.push_back(r);
                pattern.remaining -= d;
            } else {
                // The 0.001 limit ends the loop on a rounding remainder instead of cutting it once
                // more.
                while (d > 0.001 && d >= pattern.remaining) {
                    const double f = pattern.remaining / d;
                    const double qx = cx + (px - cx) * f, qy = cy + (py - cy) * f;
                    // The end of a dash is drawn to; the end of a gap becomes the contour start of
                    // the next dash.
                    if (pattern.dash) out.push_back({r.Op, static_cast<float>(qx), static_cast<float>(qy), r.Z});
                    else out.push_back({op::ContourStart, static_cast<float>(qx), static_cast<float>(qy), 0});
                    cx = qx;
                    cy = qy;
                    d -= pattern.remaining;
                    pattern.LoadElement();
                }
                if (d > 0) {
                    if (pattern.dash) out.push_back(r);
                    pattern.remaining -= d;
                }
            }
        }
        // The position comes from the source record in solid stretches and gaps too, so rounding
        // in the cut points does not add up along a contour.
        if (point) {
            cx = r.X;
            cy = r.Y;
        }
    }
    // The vector file has already been flattened, so its name can serve for the new content. If
    // writing fails, the flat file keeps its undashed lines.
    const std::string dashedName = WorkFilePath(kDxfVectorFile);
    if (WriteVectorRecords(dashedName, out, false)) ReplaceFileWith(dashedName, flatName);
    DeleteFileIfExists(lineTypeName);
}

// Closes the contours separately for each run between pen changes, so contours of different pens
// are not joined. The text file is moved aside meanwhile and gets its name back at the end, so any
// new early return would have to rename it too.
void CloseImportedContours() {
    const std::string textName = WorkFilePath(kDxfTextFile);
    const std::string parkedName = WorkFilePath(kDxfTextParkingFile);
    const std::string flatName = WorkFilePath(kDxfFlatFile);
    const std::string groupName = WorkFilePath(kDxfGroupFile);
    const bool parked = FileOrMatchExists(textName);
    if (parked) RenameFileReplace(textName, parkedName);

    const std::vector<TVectorRecord> source = LoadVectorRecords(flatName);
    // The flat file is emptied only after its records are in memory; the groups are then appended
    // to it one after another.
    WriteVectorRecords(flatName, {}, false);
    std::vector<TVectorRecord> pending, group;
    // Writes the waiting records ahead of the contours they apply to. For pen 1, points A, pen 2,
    // points B, the second pen change writes pen 1 and A, and the last call writes pen 2 and B.
    // With an empty group nothing is written and the waiting records stay for a later call.
    auto endGroup = [&]() {
        if (group.empty()) return;
        WriteVectorRecords(flatName, pending, true);
        pending.clear();
        WriteVectorRecords(groupName, group, false);
        group.clear();
        CloseAndOrientContours(groupName);
        CopyFileBytesAppend(groupName, flatName, true);
        WriteVectorRecords(groupName, {}, false);
    };
    WriteVectorRecords(groupName, {}, false);
    for (const TVectorRecord& r : source) {
        if (r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::Point3D) {
            group.push_back(r);
        } else {
            // The group must end before this record joins pending, or the new pen would be written
            // ahead of the old pen's points.
            if (r.Op == op::PenChange) endGroup();
            pending.push_back(r);
        }
    }
    endGroup();
    // Records after the last points belong to no group and are added here.
    WriteVectorRecords(flatName, pending, true);
    if (parked) RenameFileReplace(parkedName, textName);
}

void AppendImportedTextLines() {
    ReadSignParams(SignParams);
    TFileVar out;
    if (!OpenSignTextFile(out)) return;
    TFileVar in;
    AssignFile(in, WorkFilePath(kDxfTextFile));
    FileMode = 0;
    ResetFile(in, sizeof(TTextLine));
    FileMode = 2;
    if (TakeIOResult() != 0) {
        CloseFile(out);
        TakeIOResult();
        return;
    }
    const int16_t before = SignParams.LineCount;
    // New lines go behind the existing ones; a negative stored count is treated as 0.
    SeekFile(out, kSignParamsSize + static_cast<int64_t>(kTextLineRecordSize) * std::max<int16_t>(before, 0));
    TakeIOResult();
    const int layers = MaxLayer + 1;
    bool full = false;
    TTextLine line;
    uint32_t got = 0;
    for (;;) {
        BlockRead(in, &line, 1, got);
        if (got != 1) break;
        if (SignParams.LineCount >= kMaxTextLines) {
            full = true;
            break;
        }
        // Layers beyond the last one wrap round: with 8 layers, layer 9 becomes 1.
        line.Layer = static_cast<uint16_t>(line.Layer % layers);
        if (std::fabs(line.Width) < 0.01f && line.Kind == 'V' && std::fabs(line.WidthFactor) >= 0.01f) line.Width = 1.0f;
        // The imported file holds bare text lines, while the sign text file stores each line
        // followed by its frame, so a cleared frame is added.
        TTextLineFrame frame;
        ClearTextLineFrame(frame);
        uint8_t record[kTextLineRecordSize];
        std::memcpy(record, &line, kTextLineSize);
        std::memcpy(record + kTextLineSize, &frame, kTextLineFrameSize);
        int32_t written = 0;
        BlockWriteLong(out, record, kTextLineRecordSize, written);
        // The count rises only after a complete record, so a short write leaves it at the number
        // of whole lines.
        if (written != kTextLineRecordSize) break;
        ++SignParams.LineCount;
    }
    TakeIOResult();
    CloseFile(in);
    CloseFileChecked(out);
    // Stored only after the lines are written and the file is closed.
    if (SignParams.LineCount > 0) PutSignParams(SignParams, SignParams.LineCount);
    if (full) ShowWarning(GetMessageText(kMsgOnly4000TextLinesTaken, -40));
}

void ImportDxfFile(const std::string& name, bool askClose) {
    if (name.empty()) return;
    uint8_t status = 0, flags = 0;
    TDxfReadReport report;
    ReadDxfFile(name, WorkFilePath(kDxfVectorFile), WorkFilePath(kDxfTextFile), WorkFilePath(kDxfLineTypeFile), status,
                flags, report);
    // Each status other than kDxfOk returns here, before any layer has been touched.
    switch (status) {
        case kDxfOk: break;
        case kDxfCannotOpen: RefuseImportFile(name, kMsgCannotRead); return;
        case kDxfCannotCreate:
        case kDxfWriteFailed: RefuseImportFile(name, kMsgWriteFailed); return;
        case kDxfCancelled: ShowErrorMessage(kMsgCancelled); return;
        case kDxfTooLarge: RefuseImportFile(name, kMsgDxfTooLarge); return;
        case kDxfBadGroupCode: ShowDamagedDxf(report, name); return;
        default: RefuseImportFile(name, kMsgDxfDamaged); return;
    }
    // A drawing of more unreadable values than readable ones reaches no layer.
    if (report.Import.MostlyJunk()) {
        ShowImportReport(report.Import, name);
        NoteImportRefused(name);
        return;
    }
    if (FileBytesOnDisk(name) == 0) {
        RefuseImportFile(name, kMsgFileIsEmpty);
        return;
    }
    // Must be taken before the pens are distributed; the comparison further down shows whether the
    // drawing changed a layer.
    const TLayerSizes before = TakeLayerSizes();
    HideSoftwareCursor();
    // Flattening comes first because ApplyLineTypes cuts only the straight steps between points.
    FlattenCurvesFile(WorkFilePath(kDxfVectorFile), WorkFilePath(kDxfFlatFile), CurrentLayerPen(), 0);
    ApplyLineTypes();
    if (askClose && AskYesNoMessage(kMsgCloseImportedContours)) CloseImportedContours();
    DistributePensToLayers(WorkFilePath(kDxfFlatFile));
    UpdateTitleLine(kProgramVersion);
    if (GetRecordCount(WorkFilePath(kDxfTextFile)) > 0) AppendImportedTextLines();
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
    // A drawing cut short keeps what was read only when the user says so (the question gives
    // the account of the report); one that gave nothing was refused.
    const bool taken = LayersChangedSince(before);
    if (taken && report.Import.EndedEarly) AskKeepImportPartText(name, report.Import.Text());
    else if (ShowImportReport(report.Import, name) && !taken) NoteImportRefused(name);
    if (flags & kDxf3DEntities) WriteStatusLine(1, GetMessageText(kMsgDxf3DEntities, -40), kColourWhite, kColourBlack);
}

void ImportDxf() {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".DXF", 0, 0);
    if (name.empty()) return;
    ImportDxfFile(name, true);
}

}  // namespace zevo
