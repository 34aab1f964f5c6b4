#include "core/LevelBands.h"

#include "core/MachiningSections.h"
#include "core/ParamStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"

namespace zevo {

int SplitSegmentByLevels(const TVectorRecord& a, const TVectorRecord& b, float level1, float level2,
                         TLevelPiece (&pieces)[3]) {
    TVectorRecord lo = a.Z < b.Z ? a : b;
    const TVectorRecord hi = a.Z < b.Z ? b : a;
    int count = 0;
    // One band up to the level: the part from lo to the crossing (lo moves there), or the
    // whole rest of the line when hi does not rise above the level. True when lo moved.
    auto band = [&](float level, uint8_t kind) {
        TLevelPiece& p = pieces[count++];
        p.Band = kind;
        p.X1 = lo.X;
        p.Y1 = lo.Y;
        if (hi.Z > level) {
            const double t = (static_cast<double>(level) - lo.Z) / (static_cast<double>(hi.Z) - lo.Z);
            lo.X = static_cast<float>(lo.X + (static_cast<double>(hi.X) - lo.X) * t);
            lo.Y = static_cast<float>(lo.Y + (static_cast<double>(hi.Y) - lo.Y) * t);
            lo.Z = level;
            p.X2 = lo.X;
            p.Y2 = lo.Y;
            return true;
        }
        p.X2 = hi.X;
        p.Y2 = hi.Y;
        return false;
    };
    if (lo.Z < level1 && !band(level1, kBandBelow)) return count;
    if (lo.Z < level2 && !band(level2, kBandBetween)) return count;
    TLevelPiece& p = pieces[count++];
    p = TLevelPiece{lo.X, lo.Y, hi.X, hi.Y, kBandAbove};
    return count;
}

int WorkLayerInOrder(uint8_t orderByte, int i) { return orderByte == 0 ? i : kWorkLayerCount - 1 - i; }

void CollectWLayerBounds(TExtentsPair& pair) {
    InitBounds3D(pair);
    TSpecialCuttingParams s{};
    ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
    RecordBufferHold buffer;
    for (int n = 0; n < kWorkLayerCount; ++n) {
        if (s.Bytes54[n] == 0 || !FileOrMatchExists(WLayerFileName(n))) continue;
        TExtentsPair file{};
        ScanFileBounds(WLayerFileName(n), file);
        UnionBounds3D(pair, file, pair);
    }
}

}  // namespace zevo
