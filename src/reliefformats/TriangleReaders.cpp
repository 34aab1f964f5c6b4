#include "reliefformats/TriangleReaders.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ReliefWorkFiles.h"
#include "core/VectorChannels.h"
#include "relief/TriangleRaster.h"
#include "reliefformats/StlFiles.h"
#include "reliefformats/TriangleReliefs.h"
#include "toolpath/ContourSorting.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr size_t kDxfLineLength = 255;

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// The line reader of the DXF text: leading characters below "!" or above "z" dropped,
// trailing ones kept; an empty line counts as not read. Each line read adds its length
// and 2 to the progress position.
struct DxfText {
    TFileVar File;
    int64_t Position = 0;

    bool AtEnd() { return TextEof(File); }

    bool ReadLine(std::string& line) {
        if (TextEof(File)) {
            line.clear();
            return false;
        }
        std::string raw = TextReadLine(File, kDxfLineLength);
        Position += static_cast<int64_t>(raw.size()) + 2;
        UpdateProgress(static_cast<int32_t>(std::min<int64_t>(Position, INT32_MAX)));
        size_t first = 0;
        while (first < raw.size() &&
               !(static_cast<unsigned char>(raw[first]) >= 33 && static_cast<unsigned char>(raw[first]) <= 122))
            ++first;
        line = raw.substr(first);
        return !line.empty();
    }
};

struct FaceWriter {
    uint8_t Channel = 0;
    int32_t Waiting = 0;
    TExtentsPair& Extents;

    void Flush() {
        if (Waiting > 0 && Channel != 0) {
            uint16_t written = 0;
            WriteChannel(Channel, static_cast<uint16_t>(Waiting), written);
        }
        Waiting = 0;
    }

    // The face layout is fixed by position: a corner whose X group never came still gets
    // its op, so that the five records of every face read back as one face.
    void StoreFace(TVectorRecord* corner) {
        if (Waiting >= kFaceFlushRecords) Flush();
        corner[0].Op = op::ContourStart;
        for (int i = 1; i < 4; ++i) corner[i].Op = op::Point3D;
        for (int i = 0; i < 4; ++i) WidenExtentsXYZ(Extents, corner[i]);
        for (int i = 0; i < 4; ++i) RecordBuffer[Waiting++] = corner[i];
        TVectorRecord closing = corner[0];
        closing.Op = op::Point3D;
        RecordBuffer[Waiting++] = closing;
    }
};

// The group code of a code line: its first run of number characters as an integer; a
// run that is not an integer gives -1 (a code no entity uses).
int32_t GroupCode(const std::string& line) {
    double value = 0;
    if (!ParseDxfNumber(line, value) || value != std::trunc(value) || std::fabs(value) > 1e9) return -1;
    return static_cast<int32_t>(value);
}

// One 3DFACE entity, group by group, until group 33 stores it or a bad line ends it.
void ReadDxf3DFaceEntity(DxfText& text, FaceWriter& writer) {
    TVectorRecord corner[4]{};
    std::string line;
    for (;;) {
        bool read = false;
        while (!read) {
            if (text.AtEnd()) return;
            read = text.ReadLine(line);
        }
        const int32_t code = GroupCode(line);
        if (code == 8) {
            if (!text.ReadLine(line)) return;
            continue;
        }
        const bool cornerValue = (code >= 10 && code <= 13) || (code >= 20 && code <= 23) || (code >= 30 && code <= 32);
        if (cornerValue) {
            double value = 0;
            if (!text.ReadLine(line) || !ParseDxfNumber(line, value)) return;
            TVectorRecord& v = corner[code % 10];
            const float f = static_cast<float>(value);
            if (code < 20) {
                v.X = f;
                v.Op = code == 10 ? op::ContourStart : op::Point3D;
            } else if (code < 30) {
                v.Y = f;
            } else {
                v.Z = f;
            }
            continue;
        }
        if (code == 33) {
            double value = 0;
            text.ReadLine(line);
            corner[3].Z = ParseDxfNumber(line, value) ? static_cast<float>(value) : 0.0f;
            writer.StoreFace(corner);
            return;
        }
        text.ReadLine(line);
    }
}

}  // namespace

bool ParseDxfNumber(const std::string& line, double& value) {
    size_t first = 0;
    while (first < line.size() && !IsNumberChar(line[first])) ++first;
    size_t last = first;
    while (last < line.size() && IsNumberChar(line[last])) ++last;
    if (first == last) return false;
    const char* begin = line.data() + first;
    const char* end = line.data() + last;
    if (*begin == '+') ++begin;
    double v = 0;
    const auto result = std::from_chars(begin, end, v);
    // A value beyond the 32-bit float range is no coordinate a face can hold.
    if (result.ec != std::errc() || result.ptr != end || !(std::fabs(v) <= FLT_MAX)) return false;
    value = v;
    return true;
}

bool ReadDxf3DFaceFile(const std::string& sourceFile, const std::string& targetFile, TExtentsPair& extents) {
    InitBounds3D(extents);
    // Z starts empty as X and Y do: an empty pair holding Z 0 would stretch the relief of
    // an object lying above or below 0 down or up to 0.
    extents.Min.Z = kEmptyFaceZ;
    extents.Max.Z = -kEmptyFaceZ;
    // A refused source leaves an empty target, never the faces of an earlier import.
    if (GetFileSizeBytes(sourceFile) < 2) {
        CreateEmptyFile(targetFile);
        return false;
    }
    RecordBufferHold hold;
    FaceWriter writer{0, 0, extents};
    OpenChannel(targetFile, 2, writer.Channel, 2);
    DxfText text;
    AssignFile(text.File, sourceFile);
    if (!ResetTextChecked(text.File)) {
        if (writer.Channel != 0) CloseChannel(writer.Channel);
        return false;
    }
    StartProgress(GetFileSizeBytes(sourceFile));
    std::string line;
    bool finished = false;
    while (!finished && !text.AtEnd() && !EscapePressed()) {
        if (!text.ReadLine(line)) continue;
        if (line == "0") {
            text.ReadLine(line);
            if (line == "3DFACE") {
                ReadDxf3DFaceEntity(text, writer);
            } else if (line == "SECTION") {
                text.ReadLine(line);
                text.ReadLine(line);
            } else if (line == "EOF") {
                finished = true;
            }
        } else if (line == "999") {
            text.ReadLine(line);
            WriteStatusLine(-1, line, kTriangleStatusBackground, kTriangleStatusText);
        }
    }
    writer.Flush();
    CloseFileChecked(text.File);
    if (writer.Channel != 0) CloseChannel(writer.Channel);
    return finished;
}

void ChooseStlFile(TObjectImport& object) {
    if (object.Mode != 0 || !object.FileName.empty()) return;
    object.FileName = SelectFileInStoredFolder(kImportExportFolderSection, ".STL", 0, 0);
}

void ReadStlIntoTriangleFile(const std::string& sourceFile, const std::string& targetFile, TExtentsPair& extents) {
    std::string title;
    const StlRead read = ReadStlFile(sourceFile, targetFile, extents, title, 255);
    CalcErrorCode = static_cast<int16_t>(ReadReliefStatus());
    if (CalcErrorCode != 0) return;
    if (read == StlRead::Damaged) {
        ShowFileMessage(kMsgNothingReadFrom, sourceFile);
        return;
    }
    // A mesh that ended early gives the facets before: the user decides (no: CalcErrorCode 1).
    if (read == StlRead::Cut && !AskYesNo(GetMessageText(kMsgReadInPart, -39) + "\r\n" + sourceFile + "\r\n" +
                                          GetMessageText(kMsgKeepPartRead, -39))) {
        CalcErrorCode = 1;
        return;
    }
    WriteStatusLine(0, title, kTriangleStatusBackground, kTriangleStatusText);
}

}  // namespace zevo
