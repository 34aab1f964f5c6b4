/*
 * Sums a relief's volume and surface in one pass over its rows and shows both figures in a box.
 * Two row buffers are enough, since the volume needs the current row alone and the surface also
 * the row before it. The volume stays an integer sum of raw heights until the end, while each quad
 * is scaled as it is added. A file that cannot be opened yields zeros, not an error.
 */
#include "relief/ReliefVolume.h"

#include <cmath>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "relief/ReliefRasterRows.h"
#include "relief/ReliefRowRewrite.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

double QuadAreaAboveFloor(const TReliefHeader& header, int16_t a, int16_t b, int16_t c, int16_t d) {
    const int32_t level = header.MinRaw;
    // A corner exactly at MinRaw is not above the floor, so a relief flat at that height has area
    // 0.
    const int k = (a > level) + (b > level) + (c > level) + (d > level);
    if (k < 3) return 0.0;
    const double z = header.ZStep, cx = header.CellSizeX, cy = header.CellSizeY;
    // Length along the slope: a rise of 3 over a run of 4 gives 5.
    const auto edge = [z](int32_t from, int32_t to, double run) {
        const double rise = static_cast<double>(to - from) * z;
        return std::sqrt(rise * rise + run * run);
    };
    const double ab = edge(a, b, cx), cd = edge(c, d, cx), ac = edge(c, a, cy), bd = edge(b, d, cy);
    if (k == 4) return (ab * ac + cd * bd) / 2.0;
    // With a low, triangle b, c, d remains; its edges cd and bd meet at d.
    if (a <= level) return cd * bd / 2.0;
    if (b <= level) return cd * ac / 2.0;
    if (c <= level) return ab * bd / 2.0;
    return ab * ac / 2.0;
}

void ComputeReliefVolume(const std::string& file, double& volume, double& area) {
    volume = 0.0;
    area = 0.0;
    ReliefRows relief(file);
    if (!relief.Ok()) return;
    const TReliefHeader& h = relief.Header();
    const int32_t columns = h.Columns;
    if (columns <= 0 || h.Rows == 0) return;
    std::vector<int16_t> previous(static_cast<size_t>(columns)), current(static_cast<size_t>(columns));
    int64_t sum = 0;
    double surface = 0.0;
    ReliefProgressStart(h.Rows);
    for (int32_t r = 0; r < h.Rows; ++r) {
        // After a failed read the rows already summed still count.
        if (!relief.Read(r, 0, columns, current.data())) break;
        for (const int16_t v : current)
            if (!IsEmptyReliefCell(v)) sum += static_cast<int32_t>(v) - h.MinRaw;
        if (r > 0)
            for (int32_t j = 0; j + 1 < columns; ++j)
                surface += QuadAreaAboveFloor(h, previous[static_cast<size_t>(j)], previous[static_cast<size_t>(j + 1)],
                                              current[static_cast<size_t>(j)], current[static_cast<size_t>(j + 1)]);
        // The row just read becomes the upper one; the next read overwrites the older buffer.
        previous.swap(current);
        ReliefProgressStep(r);
    }
    volume = static_cast<double>(sum) * h.CellSizeX * h.CellSizeY * h.ZStep;
    area = surface;
}

std::string ReliefVolumeText(double volume, double area) {
    // The units stay outside the conversion because \xB3 and \xB2 are already Windows characters.
    return DosTextToAnsi(GetMessageText(kMsgReliefVolume, -39) + " = " +
                         FormatNumber(10, 3, static_cast<float>(volume))) +
           " mm\xB3\r\n" +
           DosTextToAnsi(GetMessageText(kMsgReliefArea, -39) + " = " + FormatNumber(10, 3, static_cast<float>(area))) +
           " mm\xB2";
}

void ShowReliefVolume() {
    if (!CurrentReliefPresent()) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    double volume = 0.0, area = 0.0;
    ComputeReliefVolume(ReliefFileName, volume, area);
    ShowWarningPChar(ReliefVolumeText(volume, area));
}

}  // namespace zevo
