#include "formats/WmfImport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/FolderSections.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/DrawnImport.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr uint16_t kWmfEnd = 0x0000;
constexpr uint16_t kWmfPolygon = 0x0324;
constexpr uint16_t kWmfPolyline = 0x0325;
constexpr uint16_t kWmfPolyPolygon = 0x0538;
constexpr int64_t kPlaceableHeaderSize = 22;
constexpr int kDrawRasterOp = 13;

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int16_t Coordinate(const uint8_t* p) { return static_cast<int16_t>(Word(p)); }

// The records of the metafile behind the shared record buffer: each is drawn and written
// to the channel in blocks of 5000.
class WmfSink : public DrawnRecordSink {
public:
    using DrawnRecordSink::DrawnRecordSink;

    void Point(uint8_t opCode, const uint8_t* xy) {
        Add(TVectorRecord{opCode, static_cast<float>(Coordinate(xy) * kWmfUnit),
                          static_cast<float>(Coordinate(xy + 2) * kWmfUnit), 0.0f});
    }

    // One contour of n points starting at `points`.
    void Contour(const uint8_t* points, size_t n) {
        for (size_t i = 0; i < n; ++i) Point(i == 0 ? op::ContourStart : op::Point, points + 4 * i);
    }
};

// Polygon and polyline: a count and the points.
void ReadPolygon(const std::vector<uint8_t>& body, WmfSink& sink) {
    if (body.size() < 2) return;
    const size_t held = (body.size() - 2) / 4;
    const size_t n = std::min<size_t>(std::max<int16_t>(static_cast<int16_t>(Word(body.data())), 0), held);
    sink.Contour(body.data() + 2, n);
}

// Poly-polygon: a polygon count, the point count of each polygon, then their points.
void ReadPolyPolygon(const std::vector<uint8_t>& body, WmfSink& sink) {
    if (body.size() < 2) return;
    const size_t polygons =
        std::min<size_t>(std::max<int16_t>(static_cast<int16_t>(Word(body.data())), 0), (body.size() - 2) / 2);
    size_t at = 2 + 2 * polygons;
    for (size_t k = 0; k < polygons; ++k) {
        const size_t held = (body.size() - at) / 4;
        const size_t n =
            std::min<size_t>(std::max<int16_t>(static_cast<int16_t>(Word(body.data() + 2 + 2 * k)), 0), held);
        sink.Contour(body.data() + at, n);
        at += 4 * n;
    }
}

// Reads count bytes at the current position; false when fewer were there.
bool ReadBytes(TFileVar& file, void* buffer, uint32_t count) {
    uint32_t done = 0;
    BlockRead(file, buffer, count, done);
    return done == count;
}

}  // namespace

int32_t ReadWmfFile(const std::string& name, const std::string& targetFile) {
    RecordBufferHold hold;
    TFileVar file;
    const uint8_t channel = OpenDrawnImport(name, targetFile, file);
    if (channel == 0) return 0;
    const int64_t size = FileSizeOf(file);
    StartProgress(static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX)));
    SetDrawMode(kDrawRasterOp, CurrentLayerPen());
    WmfSink sink(channel);

    // The header: a first word of 2 or more starts the placeable header, after which the
    // metafile header follows at byte 22 (a disk metafile's own header, type 2 and 9
    // words, is no placeable header). The metafile header's second word is its size.
    uint8_t head[4] = {};
    bool going = ReadBytes(file, head, sizeof head);
    if (going && Word(head) >= 2 && !(Word(head) == 2 && Word(head + 2) == 9)) {
        SeekFile(file, kPlaceableHeaderSize);
        going = ReadBytes(file, head, sizeof head);
    }
    // A metafile header is of type 1 (memory) or 2 (disk) and 9 words long.
    const bool metafile = going && (Word(head) == 1 || Word(head) == 2) && Word(head + 2) == 9;
    going = metafile;
    if (going) SeekFile(file, FilePos(file) - 4 + 2 * static_cast<int64_t>(Word(head + 2)));
    bool ended = false;  // the end record was read

    std::vector<uint8_t> body;
    while (going) {
        uint8_t record[6];
        if (!ReadBytes(file, record, sizeof record)) break;
        uint32_t words = 0;
        std::memcpy(&words, record, sizeof words);
        const uint16_t function = Word(record + 4);
        if (function == kWmfEnd) ended = true;
        if (function == kWmfEnd || words < 3) break;
        // The body as far as the file holds it.
        const int64_t wanted = 2 * (static_cast<int64_t>(words) - 3);
        const int64_t left = std::max<int64_t>(size - FilePos(file), 0);
        body.resize(static_cast<size_t>(std::min(wanted, left)));
        uint32_t done = 0;
        if (!body.empty()) BlockRead(file, body.data(), static_cast<uint32_t>(body.size()), done);
        body.resize(done);
        switch (function) {
            case kWmfPolygon:
            case kWmfPolyline: ReadPolygon(body, sink); break;
            case kWmfPolyPolygon: ReadPolyPolygon(body, sink); break;
            default: break;
        }
        if (wanted > left) break;
        StepProgressBar(static_cast<int32_t>(std::min<int64_t>(FilePos(file), INT32_MAX)));
        if (EscapePressed()) {
            ended = true;  // the user's own stop, no cut
            break;
        }
    }
    const int32_t count = FinishDrawnImport(sink, channel, file);
    const int16_t reason = size == 0 ? kMsgFileIsEmpty : !metafile ? kMsgNotThisFormat : !ended ? kMsgFileEndsEarly : 0;
    TellImportEnd(name, count > 0, reason);
    return count;
}

void ImportWmf(const std::string& targetFile) {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".WMF", 0, 0);
    if (name.empty()) return;
    ReadWmfFile(name, targetFile);
}

}  // namespace zevo
