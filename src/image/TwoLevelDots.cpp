/*
 * Turns the bright cells of a relief into dot records, using settings that travel through the
 * stored photo settings and not through parameters. RunDitherPicture loads the relief, warns about
 * too many grey values, runs the dialog and then the generator. The dialog has to store its
 * settings before GenerateTwoLevelDots starts, because the generator reads them again. DotWriter
 * hides the difference between the two kinds of dots from the scan loops.
 */
#include "image/TwoLevelDots.h"

#include <algorithm>
#include <vector>

#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/NumberFormat.h"
#include "core/RecordFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "image/PhotoDialogs.h"
#include "image/PhotoDots.h"
#include "image/PhotoTools.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/RedrawModes.h"

namespace zevo {

namespace {

constexpr float kDotLift = 0.1f;
constexpr int kSeenValues = 256;
constexpr uint16_t kDitherPictureCode = 1793;
constexpr uint16_t kStoneBlasterCode = 1792;
constexpr int16_t kMsgTool = 501;
constexpr int16_t kMsgDirection = 687;
constexpr int16_t kMsgInvert = 3929;
constexpr int16_t kMsgHelp = 1154;
constexpr int16_t kMsgOk = 2040;
constexpr int16_t kMsgDitherPicture = 5601;
constexpr int16_t kMsgVertical = 5602;

// Kind 0 writes two records per dot, each pair opening its own contour. The other kind opens one
// contour at the first dot and then adds two points per dot, so the path links the dots. Three
// dots give 6 records for kind 0 and 1 + 6 = 7 for the other, plus one from Close.
class DotWriter {
public:
    DotWriter(RecordWriter& out, int kind) : out_(out), kind_(kind) {}
    void Dot(float x, float y) {
        if (kind_ == kDitherPictureDots) {
            Put(op::ContourStart, x, y, 0);
            Put(op::Point, x, y, kDotLift);
        } else {
            if (first_) Put(op::ContourStart3D, x, y, -kDotLift);
            Put(op::Point3D, x, y, -kDotLift);
            Put(op::Point3D, x, y, kDotLift);
        }
        first_ = false;
        lastX_ = x;
        lastY_ = y;
    }
    // Uses the place of the last dot; when no dot was written this is still 0, 0.
    void Close() { Put(op::ContourStart3D, lastX_, lastY_, 0); }

private:
    void Put(uint8_t opCode, float x, float y, float z) {
        TVectorRecord r{opCode, x, y, z};
        out_.Put(&r);
    }
    RecordWriter& out_;
    int kind_;
    bool first_ = true;
    float lastX_ = 0, lastY_ = 0;
};

}  // namespace

// Stops at the first value beyond the limit, so the list holds at most limit + 1 entries. With
// limit 2, the cells 10, 200, 10, 11 warn at the fourth cell. The warning does not stop the
// caller.
void CheckColourDepth(const TMemoryRelief& relief, int limit) {
    std::vector<int16_t> seen;
    seen.reserve(kSeenValues);
    for (const int16_t v : relief.Raw) {
        if (std::find(seen.begin(), seen.end(), v) != seen.end()) continue;
        seen.push_back(v);
        if (static_cast<int>(seen.size()) > limit) {
            ShowWarning(GetMessageText(kMsgWrongColourDepth, -39));
            return;
        }
    }
}

bool GenerateTwoLevelDots(TMemoryRelief& relief, int kind) {
    const TPhotoSettings s = ReadPhotoSettings();
    TToolRecord tool{};
    if (!LoadPhotoTool(s.LineTool, tool) || !CheckPhotoTool(tool)) return false;
    ReliefStatus = 0;
    TReliefHeader& h = relief.Header;
    const size_t cells = static_cast<size_t>(h.Rows) * h.Columns;
    // Protects the scan below, which reads every cell of Rows x Columns through RawRow.
    if (relief.Raw.size() < cells) return false;
    if (s.Invert != 0) {
        const int32_t range = static_cast<int32_t>(h.MaxRaw) - h.MinRaw;
        for (int16_t& v : relief.Raw) {
            // Below a range of 32768 the values are mirrored within MinRaw ... MaxRaw: with 10 and
            // 200, a cell of 10 becomes 200 and one of 60 becomes 150. The two limits only swap
            // places, so the header and the threshold stay valid.
            v = static_cast<int16_t>(range < 32768 ? h.MaxRaw + h.MinRaw - v : -v);
        }
    }
    const std::string target = WLayerFileName(0);
    // The header has to be in the target before the writer opens it for appending the dots.
    WriteToolHeaderFile(tool, 0, target);
    RecordWriter out(sizeof(TVectorRecord), kBlockRecords);
    if (!out.OpenAppend(target)) return false;
    // The comparison in visit is strict: with 0 and 255 the threshold is 127, so 128 gives a dot
    // and 127 none. A picture with MinRaw equal to MaxRaw gives no dots.
    const int32_t threshold = (static_cast<int32_t>(h.MinRaw) + h.MaxRaw) / 2;
    // Row 0 is the top of the picture, while Y grows upward. With 100 rows of 0.5 and an origin of
    // 10, row 0 lies at 59.5 and row 99 at 10.
    const float topY = static_cast<float>(h.Rows - 1) * h.CellSizeY + h.OriginY;
    DotWriter dots(out, kind);
    auto visit = [&](int32_t i, int32_t j) {
        if (relief.RawRow(i)[j] > threshold) {
            dots.Dot(h.OriginX + static_cast<float>(j) * h.CellSizeX, topY - static_cast<float>(i) * h.CellSizeY);
        }
    };
    const int32_t rows = h.Rows, columns = h.Columns;
    if (s.DotDirection == 0) {
        for (int32_t i = 0; i < rows; ++i) {
            // Odd rows run backward, so the next row begins at the side where the last one ended:
            // with 5 columns, row 1 visits 4, 3, 2, 1, 0.
            for (int32_t k = 0; k < columns; ++k) visit(i, i % 2 == 0 ? k : columns - 1 - k);
        }
        dots.Close();
    } else if (s.DotDirection == 1) {
        for (int32_t j = 0; j < columns; ++j) {
            for (int32_t k = 0; k < rows; ++k) visit(j % 2 == 0 ? k : rows - 1 - k, j);
        }
        dots.Close();
    }
    return out.Close();
}

// Edits a local copy of the settings; only OK stores it, so a cancel drops every change. The menu
// is built anew on each pass to show the changed values.
void RunTwoLevelDotsDialog(int kind, uint8_t& exitCode) {
    exitCode = 0;
    TPhotoSettings s = ReadPhotoSettings();
    s.LineTool = kind == kDitherPictureDots ? 0 : kStoneBlasterTool;
    PhotoDialogPicture picture("", "_BildDat1.gif");
    const int first = kind == kDitherPictureDots ? 1 : 0;  // the stone blaster has no tool item
    while (exitCode == 0) {
        TChoiceMenu menu;
        InitPhotoDialogMenu(menu, kind == kDitherPictureDots ? GetMessageText(kMsgDitherPicture, -39) : "StoneBlaster", picture);
        if (first == 1) {
            SetPhotoMenuItem(menu, 1, GetMessageText(kMsgTool, -30) + ":  " + FormatSmallInt(s.LineTool, 3),
                             "Werkzeug");
        }
        SetPhotoMenuItem(menu, first + 1,
                         GetMessageText(kMsgDirection, -30) + ":  " + (s.DotDirection == 0 ? "horizontal" : GetMessageText(kMsgVertical, -30)),
                         s.DotDirection == 0 ? "_PunkteHoriz" : "_PunkteVertik");
        SetPhotoMenuItem(menu, first + 2,
                         GetMessageText(kMsgInvert, -30) + ":  " + GetMessageText(s.Invert != 0 ? 100 : 101, -8),
                         "_GRAFINVERS");
        SetPhotoMenuItem(menu, first + 3, GetMessageText(kMsgHelp, -30), "HILFE_W", kPhotoItemHelp);
        SetPhotoMenuItem(menu, first + 4, GetMessageText(kMsgOk, -30), "OK", kPhotoItemOk);
        RunPhotoDialogMenu(menu);
        // Maps the item number to one numbering for both kinds. Without the tool item everything
        // moves up by one, so OK is item 4 and becomes choice 5; a result of 0 or less means
        // cancel.
        const int choice = menu.Choice <= 0 ? 0 : menu.Choice + (1 - first);
        switch (choice) {
            case 0: exitCode = 3; break;
            case 1: {
                int16_t number = s.LineTool;
                if (ChooseTool(number, 199, 0) && number >= 0 && number <= 199) {
                    s.LineTool = number;
                    TToolRecord tool{};
                    // The results are not used here: the number stays chosen, and
                    // GenerateTwoLevelDots loads and checks the tool again and refuses one that
                    // fails.
                    LoadPhotoTool(number, tool);
                    CheckPhotoTool(tool);
                }
                break;
            }
            case 2: s.DotDirection = s.DotDirection == 0 ? 1 : 0; break;
            case 3: s.Invert = s.Invert != 0 ? 0 : 1; break;
            case 4: ShowPhotoHelp(kind == kDitherPictureDots ? kDitherPictureCode : kStoneBlasterCode); break;
            case 5:
                WritePhotoSettings(s);
                exitCode = 2;
                break;
            default: break;
        }
    }
}

bool RunDitherPicture() {
    if (!ReliefFilePresent(ReliefFileName)) {
        ShowErrorMessage(kMsgNoReliefData);
        return false;
    }
    RedrawInRect("", PlateRect, 7);
    TMemoryRelief relief;
    LoadReliefRaw(ReliefFileName, relief);
    CheckColourDepth(relief, 2);
    uint8_t exitCode = 0;
    RunTwoLevelDotsDialog(kDitherPictureDots, exitCode);
    if (exitCode != 2) return false;
    return GenerateTwoLevelDots(relief, kDitherPictureDots);
}

}  // namespace zevo
