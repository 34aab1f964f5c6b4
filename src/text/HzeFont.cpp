#include "text/HzeFont.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CharacterSetFile.h"
#include "core/CheckedFiles.h"
#include "core/SaveErrors.h"
#include "core/TextSections.h"
#include "text/PairSpacing.h"

namespace zevo {

THzeFontHeader CurrentFontHeader;
std::unique_ptr<uint8_t[]> GlyphBuffer;
int32_t GlyphDataLength = 0;

namespace {

// The two 6-byte reals every header this program writes carries: 180900000.0 and the
// nearest value to its inverse.
constexpr uint8_t kFormatValue[6] = {0x9C, 0x00, 0x00, 0x0A, 0x85, 0x2C};
constexpr uint8_t kFormatCheck[6] = {0x65, 0x02, 0x2A, 0x10, 0xF0, 0x3D};

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// A missing font of this name is made as a new empty font.
bool MayCreateFont(const std::string& name) {
    if (name.size() > kNewFontNameMax || HasWildcard(name)) return false;
    const std::string extension = GetFileNamePart(name, 'E');
    return extension == ".HZE";
}

// A file of this name that is too short for a header is a damaged font.
bool IsFontName(const std::string& name) {
    std::string extension = GetFileNamePart(name, 'E');
    for (char& ch : extension) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return extension == ".HZE";
}

// Reads the header of the open file; false when the file holds less than a header.
bool ReadHeader(TFileVar& f, THzeFontHeader& header) {
    int32_t done = 0;
    BlockReadLong(f, &header, kHzeHeaderSize, done);
    return done == kHzeHeaderSize;
}

}  // namespace

void ResetFontEngine() {
    std::memset(static_cast<void*>(&CurrentFontHeader), 0, sizeof CurrentFontHeader);
    GlyphBuffer.reset();
    GlyphDataLength = 0;
}

int32_t GlyphOffset(uint16_t c) {
    if (c < kFirstGlyphCode || c > kGlyphEndMark) return 0;
    return CurrentFontHeader.Glyphs[c - kFirstGlyphCode].Offset;
}

int32_t GlyphDataSize() { return GlyphOffset(kGlyphEndMark); }

bool GlyphRange(uint16_t c, int32_t& start, int32_t& length) {
    start = 0;
    length = 0;
    if (c < kFirstGlyphCode || c > kLastGlyphCode) return false;
    const int32_t from = GlyphOffset(c), to = GlyphOffset(static_cast<uint16_t>(c + 1));
    if (from < 0 || to <= from || to > GlyphDataSize() || to > GlyphDataLength) return false;
    start = from;
    length = to - from;
    return true;
}

void InitFontEngine() {
    GlyphBuffer.reset();
    KerningTable.reset();
    CurrentFontFile = "";
}

void ReleaseFont() {
    GlyphBuffer.reset();
    KerningTable.reset();
    CurrentFontFile = "";
}

void ResetFontHeader() {
    THzeFontHeader& h = CurrentFontHeader;
    h.Maker = "ZV-Soft";
    std::memcpy(h.FormatValue, kFormatValue, sizeof kFormatValue);
    h.FormatFlag = 1;
    h.Name = "KeinName";  // bytes behind the name (24..47) stay as they were
    std::memset(h.Glyphs, 0, sizeof h.Glyphs);
    std::memset(h.PairValues, 0, sizeof h.PairValues);
    h.AutoSpacingGap = 0;
    std::memcpy(h.FormatCheck, kFormatCheck, sizeof kFormatCheck);
}

void NewEmptyFont() {
    CurrentFontFile = "";
    ResetFontHeader();
}

void LoadGlyphData(TFileVar& file) {
    const int32_t dataSize = GlyphDataSize();
    const int64_t inFile = std::max<int64_t>(0, static_cast<int64_t>(FileSizeChecked(file)) - kHzeHeaderSize);
    GlyphDataLength = static_cast<int32_t>(std::clamp<int64_t>(dataSize, 0, inFile));
    if (dataSize > kGlyphBufferSize) {
        GlyphBuffer.reset();
    } else {
        if (!GlyphBuffer) GlyphBuffer = std::make_unique<uint8_t[]>(kGlyphBufferSize);
        SeekFile(file, kHzeHeaderSize);
        CheckIOResult();
        int32_t done = 0;
        if (dataSize > 0) BlockReadLong(file, GlyphBuffer.get(), dataSize, done);
        GlyphDataLength = std::min(GlyphDataLength, done);
    }
    LoadKerningTable(file);
}

void CreateEmptyFontFile(const std::string& file) {
    ResetFontHeader();
    GlyphDataLength = 0;
    TFileVar f;
    AssignFileChecked(f, file);
    RewriteFileChecked(f, 1);
    if (f.IsOpen()) {
        int32_t done = 0;
        BlockWriteLong(f, &CurrentFontHeader, kHzeHeaderSize, done);
        CloseFileChecked(f);
    }
    MarkKerningTableAbsent();
}

void WriteEmptyFont(const std::string& name) {
    if (name.empty()) return;
    // Beside a font of that name, which it replaces only when whole.
    const auto* header = reinterpret_cast<const uint8_t*>(&CurrentFontHeader);
    if (!WriteFileThroughTemporary(name, std::vector<uint8_t>(header, header + kHzeHeaderSize), true))
        ShowWriteErrorOf(name);
}

void LoadFont(const std::string& name) {
    std::string folder, base, extension;
    SplitFileName(name, folder, 255, base, 255, extension, 255);
    const std::string wanted = base.empty() ? std::string(kDefaultFontFile) : base + extension;
    if (wanted == CurrentFontFile.str()) return;
    CurrentFontFile = wanted;  // cut to 24 characters
    const std::string file = CurrentFontFile.str();

    if (HasWildcard(file) || !FileExistsPlain(file)) {
        if (MayCreateFont(file)) {
            CreateEmptyFontFile(file);
        } else {
            CurrentFontFile = "";
        }
        return;
    }
    TFileVar f;
    AssignFileChecked(f, file);
    ResetFileChecked(f, 1, 0);
    if (!f.IsOpen()) {
        CurrentFontFile = "";
        return;
    }
    // Read into a copy first: a file too short for a header must not leave part of it in
    // the header that the glyph data in memory belongs to.
    THzeFontHeader header;
    if (!ReadHeader(f, header)) {
        CloseFileChecked(f);
        // A damaged font file becomes a new empty font; a file of any other kind that was
        // named by mistake is left alone.
        if (IsFontName(file)) {
            CreateEmptyFontFile(file);
        } else {
            CurrentFontFile = "";
        }
        return;
    }
    CurrentFontHeader = header;
    LoadGlyphData(f);
    CloseFileChecked(f);
}

void ReloadCurrentFont() {
    if (CurrentFontFile.empty()) return;
    TFileVar f;
    AssignFileChecked(f, CurrentFontFile.str());
    ResetFileChecked(f, 1, 0);
    if (!f.IsOpen()) return;
    THzeFontHeader header;
    if (ReadHeader(f, header)) {
        CurrentFontHeader = header;
        LoadGlyphData(f);
    }
    CloseFileChecked(f);
}

bool HasGlyph(uint16_t c) {
    int32_t start = 0, length = 0;
    return GlyphRange(c, start, length);
}

float GetGlyphWidth(uint16_t c) {
    if (c < kFirstGlyphCode || c > kGlyphEndMark) return 0.0f;
    return static_cast<float>(CurrentFontHeader.Glyphs[c - kFirstGlyphCode].Width) / 100.0f;
}

bool WriteCurrentFontHeader() {
    if (CurrentFontFile.empty()) return false;
    TFileVar f;
    AssignFileChecked(f, CurrentFontFile.str());
    ResetFileChecked(f, 1, 2);
    if (!f.IsOpen()) return false;
    int32_t done = 0;
    BlockWriteLong(f, &CurrentFontHeader, kHzeHeaderSize, done);
    CloseFileChecked(f);
    return done == kHzeHeaderSize;
}

void SetGlyphWidth(uint16_t c, float width) {
    if (c < kFirstGlyphCode || c > kLastGlyphCode || CurrentFontFile.empty()) return;
    const double hundredths = std::nearbyint(static_cast<double>(width * 100.0f));
    const double held = std::isnan(hundredths) ? 0.0 : std::clamp(hundredths, 0.0, 65535.0);
    CurrentFontHeader.Glyphs[c - kFirstGlyphCode].Width = static_cast<uint16_t>(held);
    WriteCurrentFontHeader();
}

}  // namespace zevo
