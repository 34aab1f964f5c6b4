/*
 * Plays a path file on the screen as a moving tool outline, paced by the feed and optionally
 * leaving a track. ShowMillingTrack lets the user set the options and passes them to
 * PlayMillingTrack, which may run the milling simulation first and then reads the file block by
 * block. PlayRecord turns each record into a jump, a timed segment or a change of tool, feed or
 * colour. All of these steps share the one Play state: pen position, tool, speed, stop flag and
 * the place of the outline. The outline is drawn in XOR, so it has to be taken away before
 * anything is painted beneath it.
 */
#include "image/MillingTrack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ReliefBackup.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorRecords.h"
#include "image/MillingSimulation.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "platform/Window.h"
#include "relief/ReliefRender.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolProfile.h"
#include "tooltable/ToolTable.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"
#include "ui/WideLines.h"

namespace zevo {

// Stands between filling the menu and reading its Choice, so a test can pick an item without a
// screen dialog.
TestSeam<void(TChoiceMenu& menu)> RunTrackMenuTestSeam{RunChoiceMenu};

namespace {

// The whole section is read, altered at the option offsets and written back, so its other bytes
// survive.
constexpr uint16_t kScreenSectionLength = 120;
constexpr int16_t kMsgTrackTitle = 3360;
constexpr int16_t kMsgTrackOff = 3354;
constexpr int16_t kMsgTrackOn = 3355;
constexpr int16_t kMsgRapidsOff = 3356;
constexpr int16_t kMsgRapidsOn = 3357;
constexpr int16_t kMsgSpeedFactor = 3353;
constexpr int16_t kMsgFactorLabel = 5603;  // before the speed factor under the tool picture
constexpr int16_t kMsgRelief = 697;
constexpr int16_t kMsgRasterLevel = 1901;
constexpr int16_t kMsgRendered = 1037;
constexpr int16_t kMsgPalette = 1087;
constexpr int16_t kMsgOk = 2040;
constexpr int16_t kMsgPanelCaption = 1257;
constexpr int16_t kMsgPanelCaptionLayerTool = 1782;
constexpr uint16_t kMsgToolNotUsable = 508;
constexpr int32_t kErrOpen = 4;
constexpr int16_t kSidePanelRows = 14;

constexpr float kMinSpeedFactor = 0.1f;
constexpr float kMaxSpeedFactor = 10.0f;
// In m/min, like the feeds of the tools, but not multiplied by the speed factor.
constexpr float kRapidFeed = 5.0f;
constexpr uint16_t kRapidColour = 7;
constexpr uint16_t kOutlineColour = 14;
constexpr int kOutlinePoints = 19;  // 0 to 360 degrees in steps of 20
constexpr uint8_t kCrossHatch = 8;

// The texts of the raster levels 0 to 6.
constexpr int16_t kRasterTexts[] = {1051, 1043, 270, 1052, 1053, 1054, 3149};

// The value is copied bytewise because the offset need not be aligned. The offset is not checked,
// so it must leave two bytes within the section.
int16_t ReadOption(const uint8_t* s3, uint16_t offset) {
    int16_t v = 0;
    std::memcpy(&v, s3 + offset, sizeof v);
    return v;
}

void WriteOption(uint8_t* s3, uint16_t offset, int16_t v) { std::memcpy(s3 + offset, &v, sizeof v); }

std::string FactorText(float factor) { return TrimLeading(FormatNumber(8, 3, factor)); }

std::string YesNoWord(bool on) { return GetMessageText(on ? kMsgYes : kMsgNo, 5); }

std::string RasterLevelText(int16_t level) {
    // A stored level outside 0 to 6 is shown as level 0; the stored value itself is not changed.
    if (level < 0 || level > 6) level = 0;
    return GetMessageText(kRasterTexts[level], -39);
}

// Asks the speed factor with its step dialog; a cancel keeps the old value.
void AskSpeedFactor(float& factor) {
    uint8_t exitCode = 0;
    InputValueWithSteps(GetMessageText(kMsgSpeedFactor, -29), 1, 1, true, factor, kMinSpeedFactor, kMaxSpeedFactor,
                        0.1f, 3, exitCode);
    // Limits the factor whatever the dialog returns, since it later multiplies the feed.
    factor = std::clamp(factor, kMinSpeedFactor, kMaxSpeedFactor);
}

// ---- The play ------------------------------------------------------------------------------

struct TTrackPlay {
    float x = 0, y = 0, z = 0;
    // The op of the last move; a contour start here tells the next op-10 point that the tool still
    // has to go down.
    uint8_t op = op::PathEnd;
    bool firstStart = true;  // the next contour start is a plain jump
    TToolRecord tool{};
    float feed = 0;     // VXY of the last op-156 record, m/min
    float depth = 0;    // its Y: the depth of 2D points
    float speed = 1;    // the speed factor
    uint16_t colour = 12;
    bool track = false, rapids = false;
    // Set by a confirmed Escape and tested by the segment loop and both reading loops, so the play
    // ends after the current part.
    bool stopped = false;
    // Whether an outline is on the screen, and its centre. The erasing draw needs that centre, as
    // the pen may have moved on.
    bool outlineShown = false;
    float outlineX = 0, outlineY = 0;
    float radiusSnR = 0, cutRadius = 0;  // the two circles of the outline, mm
    TPopupPanel panel;
};

TTrackPlay Play;

// The outline: circles of the cutting radius (when it differs from the cutting width) and
// of the cutting width, 19 points each, drawn in XOR. Drawn twice it is gone.
void DrawOutline(float cx, float cy) {
    SetDrawMode(platform::R2_XORPEN, kOutlineColour);
    SetLineStyle(0, 0xFFFF, 1);
    auto circle = [&](float r) {
        if (!(r > 0)) return;
        for (int k = 0; k < kOutlinePoints; ++k) {
            // The last of the 19 points is at 360 degrees and closes the circle.
            const double a = k * 20.0 * M_PI / 180.0;
            const float px = cx + static_cast<float>(r * std::cos(a));
            const float py = cy + static_cast<float>(r * std::sin(a));
            if (k == 0)
                MoveToWorld(px, py);
            else
                LineToWorld(px, py);
        }
    };
    // With equal radii the circle would be drawn twice in XOR and vanish, so it is then drawn
    // once.
    if (Play.radiusSnR != Play.cutRadius) circle(Play.radiusSnR);
    circle(Play.cutRadius);
}

// Erases the outline at its remembered centre before drawing the new one; the flag keeps the first
// call from erasing something that was never drawn.
void MoveOutline(float x, float y) {
    if (Play.outlineShown) DrawOutline(Play.outlineX, Play.outlineY);
    Play.outlineX = x;
    Play.outlineY = y;
    DrawOutline(x, y);
    Play.outlineShown = true;
}

// Clearing the flag makes a second call harmless, where another XOR draw would bring the outline
// back.
void HideOutline() {
    if (Play.outlineShown) DrawOutline(Play.outlineX, Play.outlineY);
    Play.outlineShown = false;
}

void DrawSidePanel() {
    const TPopupPanel& p = Play.panel;
    // Without an open panel there is nothing to draw on; a fresh Play has no rows.
    if (p.Rows <= 0) return;
    DrawToolPicture(static_cast<int16_t>(p.X1 + 8), static_cast<int16_t>(p.Y1 + 40), static_cast<int16_t>(p.X2 - 8),
                    static_cast<int16_t>(p.Y1 + 40 + 140), Play.tool, kProfileStandard);
    SetCopyMode();
    DrawTextOpaqueSmall(p.X1 + 8, p.Y1 + 40 + 150, GetMessageText(kMsgFactorLabel, -5) + FormatNumber(8, 3, Play.speed));
}

// The outline and the band width follow the playback tool.
void TakeToolShape() {
    TToolRecord copy = Play.tool;
    Play.cutRadius = GetToolCutWidth(copy);
    Play.radiusSnR = Play.tool.SnR;
    if (Play.outlineShown) {
        HideOutline();
        MoveOutline(Play.x, Play.y);
    }
    DrawSidePanel();
}

// Escape (question 29, CalcErrorCode 1 on yes) and "<" (the speed factor again).
void PollPlayKeys() {
    // The test comes first so that the play does not stand still waiting for a key.
    if (!KeyPressed()) return;
    const uint8_t key = ReadKey();
    if (key == 27) {
        if (ConfirmEscAbort()) {
            Play.stopped = true;
            // Raises the code to 1 but leaves a higher error code in place.
            CalcErrorCode = std::max<int32_t>(CalcErrorCode, 1);
        }
    } else if (key == '<') {
        AskSpeedFactor(Play.speed);
        DrawSidePanel();
    }
}

// The track of one part, from the pen to (x, y).
void DrawTrackTo(float fromX, float fromY, float x, float y, uint16_t colour, bool band) {
    if (band) {
        TThickLineState& s = ThickLine;
        UseGraphicArea(s);
        SetThickClipWindow(s);
        SetDrawMode(platform::R2_COPYPEN, colour);
        SetFillStyle(1, colour);
        TToolRecord t = Play.tool;
        // The band is as wide as the tool cuts at the pen's present depth, not at its nominal
        // depth. PlaySegment updates Play.z after drawing, so each part uses the depth at which it
        // begins.
        t.FEt = std::max(Play.z, 0.0f);
        const float r = GetToolCutWidth(t) * ViewScaleX;
        // The radius in pixels, limited to 1000 so that it fits 16 bits at a strong zoom; 2.5 mm
        // at 4 pixels per mm gives 10.
        s.StartRadius = s.EndRadius = static_cast<int16_t>(std::clamp(std::nearbyint(r), 0.0f, 1000.0f));
        MoveToWorld(fromX, fromY);
        s.TargetX = x;
        s.TargetY = y;
        ThickLineToWorld(s);
        ResetClipWindow();
    } else {
        SetDrawMode(platform::R2_COPYPEN, colour);
        SetLineStyle(0, 0xFFFF, 1);
        MoveToWorld(fromX, fromY);
        LineToWorld(x, y);
    }
}

// Plays the segment from the current point to (qx, qy, qz) at the feed (m/min).
void PlaySegment(float qx, float qy, float qz, float feed, uint8_t op, uint16_t colour, bool band) {
    if (qz < 0) qz = 0;
    const float px = Play.x, py = Play.y, pz = Play.z;
    const float dx = qx - px, dy = qy - py, dz = qz - pz;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const TTrackSegmentPlan plan = PlanTrackSegment(length, feed);
    for (int32_t k = 1; k <= plan.parts && !Play.stopped; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(plan.parts);
        // The last part takes the target itself, so rounding in the interpolation does not add up
        // over many segments.
        const float nx = k == plan.parts ? qx : px + dx * t;
        const float ny = k == plan.parts ? qy : py + dy * t;
        const float nz = k == plan.parts ? qz : pz + dz * t;
        // The outline must go before the track is painted: copy-mode pixels over it would make the
        // later XOR erase leave marks.
        HideOutline();
        DrawTrackTo(Play.x, Play.y, nx, ny, colour, band);
        Play.x = nx;
        Play.y = ny;
        Play.z = nz;
        MoveOutline(nx, ny);
        if (plan.pauseMs > 0) platform::SleepMs(plan.pauseMs);
        // The key check after the last part is left to the reading loop, which polls after each
        // record.
        if (k < plan.parts) PollPlayKeys();
    }
    // Set once more for a plan without parts or a stopped play, so the pen ends at the target in
    // each case.
    Play.x = qx;
    Play.y = qy;
    Play.z = qz;
    Play.op = op;
}

// Moves the pen and the outline at once, with no track and no pause.
void JumpTo(float x, float y, float z, uint8_t op) {
    Play.x = x;
    Play.y = y;
    Play.z = z < 0 ? 0 : z;
    Play.op = op;
    MoveOutline(x, y);
}

bool Finite(const TVectorRecord& r) { return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z); }

void PlayRecord(const TVectorRecord& r) {
    switch (r.Op) {
        case op::PathEnd:
            // A path end carries no depth for the pen, so the present one is kept. The next
            // contour start is then a plain jump again, even when rapid moves are shown.
            JumpTo(r.X, r.Y, Play.z, r.Op);
            Play.firstStart = true;
            return;
        case op::Point: {
            const float v = Play.feed * Play.speed;
            // After a contour start the pen is at height 0, so the tool first goes down on the
            // spot at working feed and then moves on. Play.op is passed on unchanged for this
            // first step.
            if (Play.op == op::ContourStart) PlaySegment(Play.x, Play.y, Play.depth, v, Play.op, Play.colour, Play.track);
            PlaySegment(r.X, r.Y, Play.depth, v, r.Op, Play.colour, Play.track);
            return;
        }
        case op::Point3D: PlaySegment(r.X, r.Y, r.Z, Play.feed * Play.speed, r.Op, Play.colour, Play.track); return;
        case op::ContourStart:
        case op::Arc:
        case 27:
            // Arcs and rapid moves are handled like contour starts and are stored as such, so an
            // op-10 point after them lowers the tool again.
            if (Play.firstStart || !Play.rapids) {
                JumpTo(r.X, r.Y, 0, op::ContourStart);
            } else {
                // The tool is lifted without taking time; the travel itself then runs at height 0
                // with the rapid feed and no band.
                Play.z = 0;
                PlaySegment(r.X, r.Y, 0, kRapidFeed, op::ContourStart, kRapidColour, false);
            }
            Play.firstStart = false;
            return;
        case 128:
            // The range is tested before the conversion to an integer. Fractions are cut off and
            // the number is limited to MaxLayer: 12.7 selects pen 12.
            if (r.X >= 0 && r.X <= 50) {
                const int pen = std::min(static_cast<int>(r.X), static_cast<int>(MaxLayer));
                Play.colour = GetPenColour(static_cast<uint8_t>(pen));
            }
            return;
        case 150:
        case 152:
        case 153:
        case 154:
        case 155: ReadToolHeaderRecord(r, Play.tool); return;
        case 151:
            ReadToolHeaderRecord(r, Play.tool);
            // Record 151 carries the colour as well as tool data, so the track changes colour with
            // the tool.
            Play.colour = GetColourRecordColour(r);
            return;
        case 156:
            ReadToolHeaderRecord(r, Play.tool);
            Play.feed = r.X;
            Play.depth = r.Y;
            return;
        case 157:
            ReadToolHeaderRecord(r, Play.tool);
            // The outline and the tool picture are renewed here, once record 157 has been read
            // into the tool.
            TakeToolShape();
            return;
        default: return;
    }
}

}  // namespace

void ResetMillingTrack() { Play = TTrackPlay{}; }

uint32_t TrackPauseMs(float length, float feed) {
    // A feed that is zero, negative or NaN is replaced, which also avoids a division by zero.
    if (!(feed > 0)) feed = kTrackSlowestFeed;
    // One m/min is 1 mm in 0.06 s, so 4 mm at 3 m/min take 80 ms. Times below half a millisecond
    // give no pause, and long ones are cut at the upper limit.
    const double t = static_cast<double>(length) / feed * 0.06 * 1000.0;
    if (!(t >= 0.5)) return 0;
    return static_cast<uint32_t>(std::min(std::nearbyint(t), static_cast<double>(kTrackLongestPauseMs)));
}

TTrackSegmentPlan PlanTrackSegment(float length, float feed) {
    if (!(feed > 0)) feed = kTrackSlowestFeed;
    TTrackSegmentPlan plan;
    if (!(length > 0) || !std::isfinite(length)) return plan;
    // The way covered in a tenth of a second. Example: at 3 m/min this is 5 mm, so 12 mm gives n =
    // 2 and thus 3 parts of 4 mm with 80 ms each.
    const double step = static_cast<double>(feed) * 0.1 / 0.06;
    const double n = std::floor(length / step);
    // The limit is applied before the conversion, as a huge length at a tiny feed would overflow
    // the integer. Adding 1 keeps each part at or below a tenth of a second.
    plan.parts = static_cast<int32_t>(std::min(n, 1.0e7)) + 1;
    plan.partLength = static_cast<float>(length / plan.parts);
    plan.pauseMs = TrackPauseMs(plan.partLength, feed);
    return plan;
}

void PlayMillingTrack(const std::string& file, uint16_t colour, bool track, bool rapids, bool render,
                      int16_t rasterLevel, bool relief, float speedFactor) {
    if (file.empty()) return;
    // A file without tool records is played with the tool of the current layer, which must then be
    // usable; otherwise nothing is drawn.
    const bool layerTool = !HasToolRecords(file);
    if (layerTool && !IsCurrentToolUsable()) {
        ShowErrorMessage(kMsgToolNotUsable);
        return;
    }
    if (relief) {
        TProjectionRecord projection{};
        ReadParamSection(kProjectionSection, &projection, sizeof projection);
        uint8_t tooSmall = 0;
        RunMillingSimulation(file, projection.Value127, rasterLevel, tooSmall);
        // The block is rendered only if the simulation reports 0, and the relief is saved for undo
        // before that. The track is played in either case.
        if (tooSmall == 0 && render) {
            SaveReliefUndo();
            RenderReliefView(2, 1, 3, 0, TVectorRecord{12, -5000.0f, 5000.0f, 9999.0f}, 0.0f, 0.0f);
        }
    } else {
        ClearGraphicArea();
    }
    uint8_t channel = 0;
    RecordBufferHold buffer;
    // A file that does not exist is never opened; the channel then stays 0 and ends in the same
    // error as a failed opening.
    if (platform::FileExists(file)) OpenChannel(file, 1, channel, 0);
    if (channel == 0) {
        CalcErrorCode = kErrOpen;
        return;
    }
    // The reset also drops a stop left by an earlier play, which would otherwise end this one at
    // its first record.
    Play = TTrackPlay{};
    Play.colour = colour;
    Play.track = track;
    Play.rapids = rapids;
    Play.speed = std::clamp(speedFactor, kMinSpeedFactor, kMaxSpeedFactor);
    SetDrawColour(colour);
    SetFillStyle(kCrossHatch, colour);
    Play.panel.Rows = kSidePanelRows;
    OpenSidePanel(Play.panel, GetMessageText(layerTool ? kMsgPanelCaptionLayerTool : kMsgPanelCaption, -29));
    // No record will bring the feed, the depth and the tool shape here, so they are set in advance
    // as records 156 and 157 would do.
    if (layerTool) {
        GetToolRecord(Play.tool, CurrentLayer);
        Play.feed = Play.tool.VXY;
        Play.depth = Play.tool.FEt;
        TakeToolShape();
    }
    uint16_t read = 0;
    do {
        ReadChannel(channel, kBlockRecords, read);
        for (uint16_t i = 0; i < read && !Play.stopped; ++i) {
            const TVectorRecord r = RecordBuffer[i];
            if (!Finite(r)) continue;  // a damaged value is never played or converted
            PlayRecord(r);
            if (!Play.stopped) PollPlayKeys();
        }
    } while (read == kBlockRecords && !Play.stopped);
    CloseChannel(channel);
    // The last outline is erased, so only the track remains on the view.
    HideOutline();
    ClosePanel(Play.panel);
    SetCopyMode();
}

// Shows the menu again after each change. The options are altered in the local copy of the section
// and stored only by the OK item; leaving the menu otherwise drops them. The speed factor is not
// stored and starts at 1 on each call.
void ShowMillingTrack(const std::string& file) {
    uint8_t s3[kScreenSectionLength] = {};
    ReadParamSection(kScreenSection, s3, sizeof s3);
    float factor = 1.0f;
    for (;;) {
        const bool track = ReadOption(s3, kTrackOptionTrack) != 0;
        const bool rapids = ReadOption(s3, kTrackOptionRapids) != 0;
        const bool relief = ReadOption(s3, kTrackOptionRelief) != 0;
        int16_t level = ReadOption(s3, kTrackOptionRaster);
        const bool render = ReadOption(s3, kTrackOptionRender) != 0;
        const uint8_t reliefState = relief ? 0x11 : 0x13;
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = static_cast<int16_t>(CursorY - 32);
        menu.Title = GetMessageText(kMsgTrackTitle, -29);
        menu.Items[0] = GetMessageText(track ? kMsgTrackOn : kMsgTrackOff, -29);
        menu.Items[1] = GetMessageText(rapids ? kMsgRapidsOn : kMsgRapidsOff, -29);
        menu.Items[2] = GetMessageText(kMsgSpeedFactor, -29) + ": " + FactorText(factor);
        menu.Items[3] = GetMessageText(kMsgRelief, -29) + ": " + YesNoWord(relief);
        menu.Items[4] = GetMessageText(kMsgRasterLevel, -29) + ": " + RasterLevelText(level);
        menu.Items[5] = GetMessageText(kMsgRendered, -29) + ": " + YesNoWord(render);
        menu.Items[6] = GetMessageText(kMsgPalette, 10);
        menu.Items[7] = GetMessageText(kMsgOk, -29);
        const char* pictures[] = {"FrSpur", "_FSLEERWEGE", "_FSVORSCHUB", "Relief", "RasterCut", "RenderLicht",
                                  "PaletteAusw", "OK"};
        for (int i = 0; i < 8; ++i) menu.ItemPictures[i] = pictures[i];
        // Raster level and rendering matter only with the relief switched on; their state follows
        // it, and the choices below ignore both items without it.
        menu.ItemStates[4] = reliefState;
        menu.ItemStates[5] = reliefState;
        menu.ItemStates[7] = '!';
        RunTrackMenuTestSeam(menu);
        switch (menu.Choice) {
            case 1: WriteOption(s3, kTrackOptionTrack, track ? 0 : 1); break;
            case 2: WriteOption(s3, kTrackOptionRapids, rapids ? 0 : 1); break;
            case 3: AskSpeedFactor(factor); break;
            case 4: WriteOption(s3, kTrackOptionRelief, relief ? 0 : 1); break;
            case 5:
                if (!relief) break;
                // Steps one level finer and wraps round: 3 becomes 2, 0 becomes 5, and 6 or more
                // becomes 5.
                level = static_cast<int16_t>(level <= 0 ? 5 : std::min<int16_t>(level, 6) - 1);
                WriteOption(s3, kTrackOptionRaster, level);
                break;
            case 6:
                if (relief) WriteOption(s3, kTrackOptionRender, render ? 0 : 1);
                break;
            case 7: ChooseReliefPalette(RedrawView); break;
            case 8:
                WriteParamSection(kScreenSection, s3, sizeof s3);
                PlayMillingTrack(file, 12, track, rapids, render, level, relief, factor);
                return;
            default: return;
        }
    }
}

}  // namespace zevo
