/*
 * Reads STL meshes, text or binary, into a file of vector records, three points per triangle, and
 * scales such a file. The first two lines decide which reader runs; both hand their triangles to
 * one writer, which widens the extents and buffers the records. The outcome has two parts: the
 * return value tells whether the mesh was whole, cut short or damaged, while ReliefStatus carries
 * file errors and a stop by Escape. A caller must look at both, because a failed open or a stop
 * also returns Whole.
 */
#include "reliefformats/StlFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

struct FileCloser {
    // unique_ptr calls this only for a pointer that is not null, so a failed fopen needs no test
    // here.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

constexpr size_t kMaxLine = 255;
constexpr size_t kTrianglesPerBlock = 10000;
constexpr size_t kTriangleBytes = 3 * sizeof(TVectorRecord);
constexpr size_t kBinaryHeader = 80;
constexpr size_t kFacetBytes = 50;

// One line without its line break; false at the end of the file. Lines longer than
// limit are cut (the rest is skipped).
bool ReadLine(std::FILE* f, std::string& line, size_t limit) {
    // A last line without a line break still counts as a line; false comes only when no character
    // is left. The limit bounds the memory for a binary file that may run far without a line
    // break.
    line.clear();
    int c = std::fgetc(f);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(f))
        if (line.size() < limit) line.push_back(static_cast<char>(c));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::string DropLeadingBlanks(const std::string& s) {
    size_t k = 0;
    while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) ++k;
    return s.substr(k);
}

// word must be given in capitals, because only the letters of s are raised.
bool StartsWithUpper(const std::string& s, const char* word) {
    const size_t n = std::strlen(word);
    if (s.size() < n) return false;
    for (size_t k = 0; k < n; ++k)
        if (std::toupper(static_cast<unsigned char>(s[k])) != word[k]) return false;
    return true;
}

bool IsNumberChar(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// X, Y and Z from the text after the keyword; a number that does not convert gives 0
// for it and the coordinates after it.
void ParseVertex(const std::string& text, float xyz[3]) {
    xyz[0] = xyz[1] = xyz[2] = 0.0f;
    size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        while (pos < text.size() && !IsNumberChar(text[pos])) ++pos;
        const size_t start = pos;
        while (pos < text.size() && IsNumberChar(text[pos])) ++pos;
        const std::string run = text.substr(start, pos - start);
        // Leaves this coordinate and the later ones at 0.
        if (run.empty()) return;
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(run.c_str(), &end);
        // Refuses runs such as "2-3" and values too large for a float: "1.5 1e99 3" gives 1.5, 0,
        // 0.
        if (end != run.c_str() + run.size() || errno == ERANGE || !std::isfinite(static_cast<float>(v))) return;
        xyz[k] = static_cast<float>(v);
        if (pos < text.size()) ++pos;
    }
}

// Collects triangles into blocks and keeps the caller's extents up to date. There is no flush on
// destruction: whoever uses it must call Flush after the last triangle, or the last block is lost.
// The file and the extents belong to the caller and must outlive the writer.
class TriangleWriter {
public:
    // The buffer grows to its block as triangles come: a small file does not pay for a
    // block's room (390 KB) it never fills.
    TriangleWriter(std::FILE* f, TExtentsPair& extents) : f_(f), extents_(extents) {}
    // Expects finite values: a NaN fails each comparison and would be stored without showing in
    // the extents.
    void Store(const float v[3][3]) {
        // The extents are packed records: compare by value, never bind references.
        for (int k = 0; k < 3; ++k) {
            if (v[k][0] < extents_.Min.X) extents_.Min.X = v[k][0];
            if (v[k][1] < extents_.Min.Y) extents_.Min.Y = v[k][1];
            if (v[k][2] < extents_.Min.Z) extents_.Min.Z = v[k][2];
            if (v[k][0] > extents_.Max.X) extents_.Max.X = v[k][0];
            if (v[k][1] > extents_.Max.Y) extents_.Max.Y = v[k][1];
            if (v[k][2] > extents_.Max.Z) extents_.Max.Z = v[k][2];
        }
        if (buffer_.size() >= kTrianglesPerBlock * kTriangleBytes) Flush();
        for (int k = 0; k < 3; ++k) {
            const TVectorRecord r{op::Point3D, v[k][0], v[k][1], v[k][2]};
            const auto* b = reinterpret_cast<const uint8_t*>(&r);
            buffer_.insert(buffer_.end(), b, b + sizeof r);
        }
    }
    // A short write is noted in ReliefStatus and the buffer is emptied all the same, so reading
    // goes on and the caller learns of it at the end.
    void Flush() {
        if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), f_) != buffer_.size())
            ReliefStatus = kReliefStatusBlock;
        buffer_.clear();
    }

private:
    std::FILE* f_;
    TExtentsPair& extents_;
    std::vector<uint8_t> buffer_;
};

StlRead ReadAscii(std::FILE* in, TriangleWriter& out, std::string& title) {
    std::string line;
    float v[3][3] = {};
    // From 0 to 2 this is the corner expected next, and 3 means the triangle is stored. Further
    // vertex lines are then ignored until the next "outer loop", and a loop with fewer than three
    // corners stores nothing.
    int vertex = -1;  // -1 outside a loop
    while (ReadLine(in, line, SIZE_MAX)) {
        const std::string s = DropLeadingBlanks(line);
        if (StartsWithUpper(s, "VERTEX")) {
            if (vertex >= 0 && vertex < 3) {
                ParseVertex(s.size() > 6 ? s.substr(6) : std::string(), v[vertex]);
                if (++vertex == 3) out.Store(v);
            }
        } else if (StartsWithUpper(s, "OUTER LOOP")) {
            vertex = 0;
        } else if (StartsWithUpper(s, "ENDLOOP")) {
            vertex = -1;
        } else if (StartsWithUpper(s, "ENDSOLID")) {
            // Reading ends with the first solid; anything after it in the file is not looked at.
            return StlRead::Whole;
        } else if (StartsWithUpper(s, "SOLID")) {
            title = kStlAsciiTitle + s;
        }
        if (EscapePressed()) {
            // A stop is no fault of the mesh, so it shows in ReliefStatus alone, and the triangles
            // read so far are kept.
            ReliefStatus = kReliefStatusStopped;
            return StlRead::Whole;
        }
    }
    // The file ended without "endsolid".
    return StlRead::Cut;
}

StlRead ReadBinary(std::FILE* in, TriangleWriter& out, std::string& title) {
    uint8_t header[kBinaryHeader + 4] = {};
    const size_t got = std::fread(header, 1, sizeof header, in);
    uint32_t count = 0;
    if (got == sizeof header) std::memcpy(&count, header + kBinaryHeader, 4);
    const size_t textLength = std::min(got, kBinaryHeader);
    // The header text ends at its first zero byte or, without one, after the 80 bytes, so it is
    // never taken for a terminated string.
    const auto* zero = static_cast<const uint8_t*>(std::memchr(header, 0, textLength));
    const std::string text(reinterpret_cast<const char*>(header), zero ? static_cast<size_t>(zero - header) : textLength);
    title = kStlBinaryTitle + std::to_string(count) + " Faces " + text;
    if (got < sizeof header) return StlRead::Cut;
    uint8_t facet[kFacetBytes];
    uint32_t facets = 0;
    // Reads to the end of the file and not to the declared count, so a wrong count neither
    // reserves memory nor drops facets. An incomplete facet at the end is left out.
    while (std::fread(facet, 1, kFacetBytes, in) == kFacetBytes) {
        float v[3][3];
        // A facet is 12 bytes of normal, 36 bytes for the three corners and 2 bytes of attributes;
        // only the corners are used.
        std::memcpy(v, facet + 12, sizeof v);
        for (const auto& vertex : v)
            for (const float c : vertex)
                if (!std::isfinite(c)) return StlRead::Damaged;
        out.Store(v);
        ++facets;
        if (EscapePressed()) {
            ReliefStatus = kReliefStatusStopped;
            return StlRead::Whole;
        }
    }
    // More facets than declared still count as whole; fewer mean that the file was cut.
    return facets < count ? StlRead::Cut : StlRead::Whole;
}

bool SpansFinite(const TExtentsPair& e) {
    // Finite coordinates can still lie too far apart: 3e38 - (-3e38) exceeds the float range and
    // gives infinity.
    return std::isfinite(e.Max.X - e.Min.X) && std::isfinite(e.Max.Y - e.Min.Y) && std::isfinite(e.Max.Z - e.Min.Z);
}

}  // namespace

bool IsAsciiStl(const std::string& stlFile) {
    FilePtr f(std::fopen(platform::MapPath(stlFile).c_str(), "rb"));
    if (!f) return false;
    std::string line;
    if (!ReadLine(f.get(), line, kMaxLine) || !StartsWithUpper(DropLeadingBlanks(line), "SOLID")) return false;
    // The second line is needed because the free text of a binary header may also begin with
    // "solid".
    return ReadLine(f.get(), line, kMaxLine) && StartsWithUpper(DropLeadingBlanks(line), "FACET NORMAL");
}

StlRead ReadStlFile(const std::string& stlFile, const std::string& vectorFile, TExtentsPair& extents,
                    std::string& title, uint8_t titleLength) {
    ReliefStatus = 0;
    const auto startExtents = [&] {
        // Minimum and maximum start reversed, so the first triangle pulls them together. As long
        // as Min.X is above Max.X, nothing has been stored, which is tested below.
        extents.Min = TVectorRecord{op::ExtentsMin, 100000.0f, 100000.0f, 1000000.0f};
        extents.Max = TVectorRecord{op::ExtentsMax, -100000.0f, -100000.0f, -1000000.0f};
    };
    startExtents();
    const bool ascii = IsAsciiStl(stlFile);
    FilePtr in(std::fopen(platform::MapPath(stlFile).c_str(), "rb"));
    if (!in) {
        ReliefStatus = kReliefStatusOpen;
        return StlRead::Whole;
    }
    // The target is created after the source has been opened, so a missing source leaves an
    // existing vector file alone.
    FilePtr out(std::fopen(platform::MapPath(vectorFile).c_str(), "wb"));
    if (!out) {
        ReliefStatus = kReliefStatusCreate;
        return StlRead::Whole;
    }
    std::string text;
    StlRead read = StlRead::Whole;
    {
        TriangleWriter writer(out.get(), extents);
        read = ascii ? ReadAscii(in.get(), writer, text) : ReadBinary(in.get(), writer, text);
        if (read != StlRead::Damaged && !SpansFinite(extents)) read = StlRead::Damaged;
        // A file that ended before its first facet (an empty one) holds nothing to keep.
        if (read == StlRead::Cut && extents.Min.X > extents.Max.X) read = StlRead::Damaged;
        // Writes the last, partly filled block. For a damaged mesh it is dropped, though earlier
        // blocks may already be in the file, which is why the file is emptied below.
        if (read != StlRead::Damaged) writer.Flush();
    }
    // Closed by hand because the last bytes may fail only here, and the deleter would swallow that
    // result. release keeps the pointer from closing it again, and the file must be closed before
    // it can be emptied.
    if (std::fclose(out.release()) != 0) ReliefStatus = kReliefStatusClose;
    if (text.size() > titleLength) text.resize(titleLength);
    title = text;
    if (read == StlRead::Damaged) {
        // Nothing of a damaged mesh is kept: an empty vector file and empty extents.
        CreateEmptyFileQuiet(vectorFile);
        startExtents();
    }
    return read;
}

void ScaleVectorFileXYZ(const std::string& vectorFile, float factor) {
    TVectorArray array;
    LoadVectorArrayQuiet(vectorFile, array);
    // Nothing was loaded, so the file stays as it is.
    if (array.Records == nullptr) return;
    for (int32_t k = 0; k < array.Count; ++k) {
        // Scales about the origin, whatever kind of record it is: with a factor of 25.4 a
        // coordinate of 2 becomes 50.8. Extents obtained before the call are not adjusted.
        array.Records[k].X *= factor;
        array.Records[k].Y *= factor;
        array.Records[k].Z *= factor;
    }
    int32_t written = 0;
    SaveVectorArrayQuiet(vectorFile, array, written);
    FreeVectorArrayQuiet(array);
}

}  // namespace zevo
