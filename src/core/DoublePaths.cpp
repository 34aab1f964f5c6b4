#include "core/DoublePaths.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ServiceDisplay.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"

namespace zevo {

Hook<void(const std::string&, int32_t)> ShowDoublePathsResultHook;

namespace {

constexpr uint16_t kCompareColour = 13;
constexpr int kCompareBlock = 500;

struct PathEntry {
    int32_t first = 0;
    int32_t last = 0;
    uint8_t duplicate = 0;  // 0 kept, 2 duplicate
    float bounds[4] = {};   // min x, min y, max x, max y; rounded to two decimals
    uint64_t hash = 0;      // of the x and y of all its records
};

constexpr uint8_t kDuplicate = 2;

// FNV-1a over the bits of x and y; -0 counts as 0, as the comparison takes them equal.
uint64_t HashOf(uint64_t hash, float v) {
    uint32_t bits = v == 0.0f ? 0u : std::bit_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
        hash ^= bits & 0xFFu;
        hash *= 0x100000001B3ull;
        bits >>= 8;
    }
    return hash;
}
constexpr uint64_t kHashStart = 0xCBF29CE484222325ull;

uint32_t KeyBits(float v) { return v == 0.0f ? 0u : std::bit_cast<uint32_t>(v); }

// Builds the path table from the file. False when a read failed; tooLarge when the file
// holds more paths than the table.
bool BuildPathTable(TFileVar& file, std::vector<PathEntry>& paths, bool& tooLarge) {
    tooLarge = false;
    std::vector<TVectorRecord> block(kBlockRecords);
    PathEntry open;
    bool hasPoints = false;
    open.hash = kHashStart;
    const float inf = std::numeric_limits<float>::infinity();
    auto resetBounds = [&](PathEntry& e) {
        e.bounds[0] = e.bounds[1] = inf;
        e.bounds[2] = e.bounds[3] = -inf;
    };
    auto widen = [](PathEntry& e, const TVectorRecord& r) {
        const float x = r.X, y = r.Y;
        e.bounds[0] = std::min(e.bounds[0], x);
        e.bounds[1] = std::min(e.bounds[1], y);
        e.bounds[2] = std::max(e.bounds[2], x);
        e.bounds[3] = std::max(e.bounds[3], y);
    };
    resetBounds(open);
    int32_t index = 0;
    uint16_t read = 0;
    do {
        BlockReadChecked(file, block.data(), kBlockRecords, read);
        if (CalcErrorCode != 0) return false;
        for (uint16_t k = 0; k < read; ++k, ++index) {
            const TVectorRecord& r = block[k];
            if (r.Op == op::ContourStart) {
                if (hasPoints) {
                    open.last = index - 1;
                    if (static_cast<int32_t>(paths.size()) == kMostDoublePaths) {
                        tooLarge = true;
                        return true;
                    }
                    paths.push_back(open);
                }
                open = PathEntry{};
                open.first = index;
                open.hash = kHashStart;
                resetBounds(open);
                widen(open, r);
                hasPoints = false;
            } else if (r.Op == op::Point || r.Op == op::Point3D) {
                hasPoints = true;
                widen(open, r);
            }
            open.hash = HashOf(HashOf(open.hash, r.X), r.Y);
        }
    } while (read == kBlockRecords);
    // The last path runs to the end of the file.
    if (index > open.first) {
        open.last = index - 1;
        if (static_cast<int32_t>(paths.size()) == kMostDoublePaths) {
            tooLarge = true;
            return true;
        }
        paths.push_back(open);
    }
    return true;
}

float RoundBound(float v) { return static_cast<float>(std::nearbyint(static_cast<double>(v) * 100.0) / 100.0); }

// Reads count records at the position; false when they do not all arrive.
bool ReadAt(TFileVar& file, int32_t position, TVectorRecord* records, uint16_t count) {
    SeekFile(file, position);
    uint16_t read = 0;
    BlockReadChecked(file, records, count, read);
    return read == count;
}

// True when the two paths (of the same record count) have the same x and y record by
// record. Each record of a is drawn as it is compared. ok is false after a failed read.
bool SamePath(TFileVar& file, const PathEntry& a, const PathEntry& b, bool& ok) {
    TVectorRecord ra[kCompareBlock], rb[kCompareBlock];
    const int32_t count = a.last - a.first + 1;
    for (int32_t at = 0; at < count; at += kCompareBlock) {
        const auto n = static_cast<uint16_t>(std::min<int32_t>(kCompareBlock, count - at));
        if (!ReadAt(file, a.first + at, ra, n) || !ReadAt(file, b.first + at, rb, n)) {
            ok = false;
            return false;
        }
        for (uint16_t k = 0; k < n; ++k) {
            DrawRecordHook(ra[k]);
            if (ra[k].X != rb[k].X || ra[k].Y != rb[k].Y) return false;
        }
    }
    return true;
}

// Marks the later copies; gives their number, -1 after a failed read. Paths are grouped
// by rounded bounds, record count and coordinate hash: only paths of one group can be
// equal, and within a group each path is compared with the later ones in file order.
int32_t MarkDuplicates(TFileVar& file, std::vector<PathEntry>& paths) {
    struct Candidate {
        uint32_t key[4];
        int32_t count;
        uint64_t hash;
        int32_t index;
        auto Tie() const { return std::tie(key[0], key[1], key[2], key[3], count, hash, index); }
    };
    std::vector<Candidate> candidates;
    candidates.reserve(paths.size());
    for (int32_t i = 0; i < static_cast<int32_t>(paths.size()); ++i) {
        const PathEntry& p = paths[i];
        if (std::isnan(p.bounds[0]) || std::isnan(p.bounds[1]) || std::isnan(p.bounds[2]) || std::isnan(p.bounds[3]))
            continue;  // never equal to anything
        candidates.push_back(Candidate{{KeyBits(p.bounds[0]), KeyBits(p.bounds[1]), KeyBits(p.bounds[2]),
                                        KeyBits(p.bounds[3])},
                                       p.last - p.first + 1, p.hash, i});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.Tie() < b.Tie(); });
    int32_t removed = 0;
    auto sameGroup = [](const Candidate& a, const Candidate& b) {
        return std::equal(a.key, a.key + 4, b.key) && a.count == b.count && a.hash == b.hash;
    };
    for (size_t g = 0; g < candidates.size();) {
        size_t end = g + 1;
        while (end < candidates.size() && sameGroup(candidates[g], candidates[end])) ++end;
        for (size_t i = g; i < end; ++i) {
            PathEntry& a = paths[candidates[i].index];
            if (a.duplicate == kDuplicate) continue;
            for (size_t j = i + 1; j < end; ++j) {
                PathEntry& b = paths[candidates[j].index];
                if (b.duplicate == kDuplicate) continue;
                bool ok = true;
                if (SamePath(file, a, b, ok)) {
                    b.duplicate = kDuplicate;
                    ++removed;
                }
                if (!ok) return -1;
            }
        }
        g = end;
    }
    return removed;
}

// Copies the kept paths in file order; false when a read or a write fell short.
bool CopyKeptPaths(TFileVar& source, TFileVar& target, const std::vector<PathEntry>& paths) {
    std::vector<TVectorRecord> block(kBlockRecords);
    auto copyRange = [&](int32_t first, int32_t last) {
        SeekFile(source, first);
        for (int32_t at = first; at <= last;) {
            const auto n = static_cast<uint16_t>(std::min<int32_t>(kBlockRecords, last - at + 1));
            uint16_t read = 0, written = 0;
            BlockReadChecked(source, block.data(), n, read);
            if (read != n) return false;
            BlockWriteChecked(target, block.data(), n, written);
            if (written != n) return false;
            at += n;
        }
        return true;
    };
    // Kept paths that follow each other directly are copied as one range.
    int32_t first = -1, last = -1;
    for (const PathEntry& p : paths) {
        if (p.duplicate == kDuplicate) continue;
        if (first >= 0 && p.first == last + 1) {
            last = p.last;
            continue;
        }
        if (first >= 0 && !copyRange(first, last)) return false;
        first = p.first;
        last = p.last;
    }
    return first < 0 || copyRange(first, last);
}

}  // namespace

int32_t RemoveDoublePaths(const std::string& name) {
    if (GetRecordCount(name) <= 0) return 0;
    const std::string backup = WorkFilePath(kDoublePathsSourceFile);
    CalcErrorCode = 0;
    RenameFileTo(name, backup);
    if (CalcErrorCode != 0) return -1;

    TFileVar source, target;
    auto putBack = [&] {
        if (source.IsOpen()) CloseFileChecked(source);
        if (target.IsOpen()) CloseFileChecked(target);
        const int32_t error = CalcErrorCode;
        RenameFileTo(backup, name);
        if (error != 0) CalcErrorCode = error;
    };
    AssignFileChecked(source, backup);
    ResetFileChecked(source, sizeof(TVectorRecord), 0);
    AssignFileChecked(target, name);
    RewriteFileChecked(target, sizeof(TVectorRecord));
    if (!source.IsOpen() || !target.IsOpen()) {
        putBack();
        return -1;
    }
    SetDrawMode(platform::R2_COPYPEN, kCompareColour);

    std::vector<PathEntry> paths;
    bool tooLarge = false;
    if (!BuildPathTable(source, paths, tooLarge)) {
        putBack();
        return -1;
    }
    int32_t removed = 0;
    if (tooLarge || paths.size() < 2) {
        putBack();
        if (CalcErrorCode != 0) return -1;
    } else {
        for (PathEntry& p : paths)
            for (float& b : p.bounds) b = RoundBound(b);
        removed = MarkDuplicates(source, paths);
        if (removed < 0 || !CopyKeptPaths(source, target, paths)) {
            putBack();
            return -1;
        }
        CloseFileChecked(source);
        CloseFileChecked(target);
        if (CalcErrorCode != 0) {
            RenameFileTo(backup, name);
            return -1;
        }
        DeleteFileIfExists(backup);
    }
    ShowDoublePathsResultHook(name, removed);
    return removed;
}

}  // namespace zevo
