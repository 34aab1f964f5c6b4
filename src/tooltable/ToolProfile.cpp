#include "tooltable/ToolProfile.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "ui/PanelFaces.h"

namespace zevo {

namespace {

constexpr uint16_t kWorkColour = 7;
constexpr uint16_t kPassLineColour = 9;
constexpr uint16_t kToolFillColour = 11;
constexpr uint16_t kToolOutlineColour = 1;
constexpr uint16_t kAxisColour = 12;
constexpr uint16_t kDashDot = 0xF18F;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr int kLineHeight = 16;
constexpr int kLabelHeight = 14;  // the label font's cell
constexpr int kValueEnd = 74;  // a value ends this far right of its label's start

using TProfilePoint = std::pair<double, double>;  // x to the side, y up from the tip, mm

// The outline of a tool with the half width and the height the picture must show.
struct TProfile {
    std::vector<TProfilePoint> points;
    double halfWidth = 0.01;
    double height = 0;
};

// A geometry value that is not a number is drawn as 0.
double Finite(float v) { return std::isfinite(v) ? static_cast<double>(v) : 0.0; }

// A pixel offset, rounded, limited to +-30000 (a value that is not a number gives 0).
int Pixels(double v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -30000.0, 30000.0)));
}

// The right half of the profile from the tip up to the shank, then the left half in
// reverse order. The half width is SnR for a tool with a flank or a corner, else the
// radius it cuts with (res); at least 0.01.
TProfile BuildProfile(const TToolRecord& tool, double res) {
    const double snr = Finite(tool.SnR), fwi = Finite(tool.FWi), frk = Finite(tool.FrK), fet = Finite(tool.FEt);
    const double frs = std::min(Finite(tool.FrS), snr);
    double r = (fwi > 0 || frk > 0) ? snr : res;
    if (!(r >= 0.01)) r = 0.01;
    TProfile profile;
    profile.halfWidth = r;

    std::vector<TProfilePoint> half;
    half.emplace_back(0.0, 0.0);
    if (frs > 0) half.emplace_back(frs, 0.0);
    if (frk > 0) {
        // The corner arc about (x, FrK), from straight below its centre.
        const double cx = half.back().first;
        double h = (90.0 - fwi) * kDegree;
        const double q = (r - frs) / frk;
        if (q < 1) h = std::min(h, std::asin(std::max(q, -1.0)));
        auto arcPoint = [&](double t) { half.emplace_back(cx + frk * std::sin(t), frk - frk * std::cos(t)); };
        if (10 * h > 2) {
            const int steps = static_cast<int>(std::nearbyint(10 * h)) - 1;
            for (int i = 1; i <= steps; ++i) arcPoint(0.1 * i);
        } else {
            arcPoint(h / 2);
        }
        arcPoint(h);
    }
    const double drawnHeight = std::max(5 * r, fet);
    const auto [x, y] = half.back();
    const double sine = std::max(std::sin(fwi * kDegree), 0.0001);
    const double gain = (r - x) * std::cos(fwi * kDegree) / sine;
    if (y + gain > drawnHeight) {
        half.emplace_back(x + (r - x) * drawnHeight / (y + gain), drawnHeight);
        profile.height = drawnHeight;
    } else {
        half.emplace_back(r, y + gain);
        profile.height = std::max(2 * r + y + gain, drawnHeight);
    }
    half.emplace_back(r, 1000.0);

    profile.points = half;
    for (auto it = half.rbegin(); it != half.rend(); ++it) profile.points.emplace_back(-it->first, it->second);
    return profile;
}

void DrawValueLine(int x, int y, const char* label, float value) {
    SetTextAlignment(0, 2);
    DrawLabelText(x, y, label);
    SetTextAlignment(2, 2);
    DrawLabelText(x + kValueEnd, y, FixedPointText(value, 6, 3));
    SetTextAlignment(0, 2);
}

// The name in lines of at most `room` pixels in the label font, broken at the last blank
// that fits (a word wider than the room where it reaches the edge): the whole name, also in
// a narrow box. An empty name is one empty line.
std::vector<std::string> NameLines(const std::string& name, int room) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : name) {
        line += c;
        if (line.size() == 1 || GetLabelTextWidth(line) <= room) continue;
        const size_t blank = line.rfind(' ');
        if (blank != std::string::npos && blank > 0) {
            lines.push_back(line.substr(0, blank));
            line.erase(0, blank + 1);
        }
        if (line.size() > 1 && GetLabelTextWidth(line) > room) {
            lines.push_back(line.substr(0, line.size() - 1));
            line.erase(0, line.size() - 1);
        }
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

// The name and the values, one a line from the top of the box, as many lines as the box
// holds: a small box (the pass columns of the relief dialog) shows the first ones only
// rather than writing over what lies below it. A name too wide for the box takes more lines.
void DrawLabels(int x1, int y1, int x2, int y2, const TToolRecord& tool, float res, uint8_t mode) {
    SetDrawColour(kColourBlack);
    const int x = x1 + 6;
    int y = y1 + 4;
    const auto fits = [&] { return y + kLabelHeight <= y2 - 2; };
    SetTextAlignment(0, 2);
    const std::vector<std::string> name = NameLines(tool.Name.str(), x2 - x1 - 12);
    for (size_t i = 0; i < name.size(); ++i) {
        if (i > 0) y += kLineHeight;
        if (fits()) DrawLabelText(x, y, name[i]);
    }
    auto line = [&](const char* label, float value) {
        y += kLineHeight;
        if (fits()) DrawValueLine(x, y, label, value);
    };
    line("FrS:", tool.FrS);
    line("FWi:", tool.FWi);
    line("FrK:", tool.FrK);
    line("FEt:", tool.FEt);
    if (mode == kProfileWithFeed) line("VXY:", tool.VXY);
    if (mode == kProfileGeometry) return;
    line("Off:", tool.Off);
    line("Res:", res);
    if (mode == kProfilePasses) {
        y += kLineHeight;
        line("STi:", tool.STi);
        line("BrZ:", tool.BrZ);
        line("Sof:", tool.Sof);
    }
}

}  // namespace

void DrawToolProfile(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const TToolRecord& tool, uint8_t mode) {
    TToolRecord copy = tool;
    DrawFieldFrame(x1, y1, x2, y2, 0);
    const int cx = (x1 + x2) / 2;
    const int bottom = y2 - 10, right = x2 - 10, top = y1 + 10;
    const float res = GetToolCutWidth(copy);
    if (!(copy.SnR > 0)) return;

    const TProfile profile = BuildProfile(copy, Finite(res));
    const double scale = std::min((right - cx) / profile.halfWidth, (bottom - top) / profile.height);
    const double fet = Finite(copy.FEt);

    // The work, from the surface FEt above the tip down to the bottom of the box.
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(1, kWorkColour);
    SetPenColourNumber(kColourBlack);
    DrawRectangle(x1 + 2, std::max(bottom - Pixels(fet * scale), top), x2 - 2, y2 - 2);

    // The depth of each pass, while it lies above the tip.
    const double sti = Finite(copy.STi);
    if (mode == kProfilePasses && sti > 0 && sti < fet && Pixels(sti * scale) > 0) {
        SetDrawColour(kPassLineColour);
        for (double depth = fet - sti; depth > 0; depth -= sti) {
            const int y = bottom - Pixels(depth * scale);
            if (y < y1 + 2) continue;
            DrawLine(x1 + 2, y, x2 - 2, y);
        }
    }

    // The tool, closed and filled.
    std::vector<platform::Point> points;
    points.reserve(profile.points.size());
    for (const auto& [x, y] : profile.points)
        points.push_back({cx + Pixels(x * scale), std::max(bottom - Pixels(y * scale), top)});
    SetFillStyle(1, kToolFillColour);
    SetPenColourNumber(kToolOutlineColour);
    DrawPolygon(static_cast<int>(points.size()), points.data());

    // The axis.
    SetDrawColour(kAxisColour);
    SetLineStyle(4, kDashDot, 1);
    DrawLine(cx, y2, cx, y1);
    SetLineStyle(0, 0xFFFF, 1);

    DrawLabels(x1, y1, x2, y2, copy, res, mode);
    SetCopyMode();
}

void DrawToolPicture(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const TToolRecord& tool, uint8_t mode) {
    const TToolRecord copy = tool;
    DrawToolProfile(x1, y1, x2, y2, copy, mode);
}

void DrawToolSlot(uint16_t number, const TScreenRect& rect, TToolRecord& tool) {
    if (number & 0x8000) {
        SetLineStyle(0, 0xFFFF, 1);
        SetFillStyle(1, kColourGrey);
        DrawRectangle(rect.X1, rect.Y1, rect.X2, rect.Y2);
        SetCopyMode();
        InitToolRecord(tool, 0);
        return;
    }
    GetToolRecord(tool, static_cast<int16_t>(number));
    DrawToolPicture(rect.X1, rect.Y1, rect.X2, rect.Y2, tool, kProfileStandard);
}

}  // namespace zevo
