#include "formats/IselOut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/SaveErrors.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/CrLfTextWriter.h"
#include "formats/SaveTemporary.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr int32_t kBufferSize = 5000;
constexpr double kCoordinateLimit = 200000;
constexpr int kDrawRasterOp = 13;
constexpr uint16_t kDrawColour = 13;

// The program behind a 5000-byte buffer, and the pen selected (-1 none).
class IselWriter : public CrLfTextWriter<kBufferSize, 0, true> {
public:
    using CrLfTextWriter::CrLfTextWriter;

    void SelectPen(float value) {
        const float rounded = std::isfinite(value) ? std::nearbyint(value) : 0.0f;
        // At most five characters.
        const int n = static_cast<int>(std::clamp(rounded, -9999.0f, 32767.0f));
        if (n == pen_) return;
        Line("5," + std::to_string(n) + ",0");
        pen_ = n;
    }
    void Point(const char* code, const TVectorRecord& r) {
        if (pen_ < 0) SelectPen(1);
        Line(std::string(code) + std::to_string(IselCoordinate(r.X)) + "," + std::to_string(IselCoordinate(r.Y)));
    }

private:
    int pen_ = -1;
};

}  // namespace

int32_t IselCoordinate(float value) {
    if (std::isnan(value)) return 0;
    const double v = std::nearbyint(static_cast<double>(value) / 0.01);
    return static_cast<int32_t>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
}

bool WriteIselOut(const std::string& source, const std::string& target) {
    TFileVar file;
    const std::string temporary = CreateSaveTemporary(target, file);
    if (!file.IsOpen()) return false;
    auto writer = std::make_unique<IselWriter>(file);
    writer->Line("3072,0,0");
    bool escaped = false;
    {
        RecordBufferHold hold;
        uint8_t channel = 0;
        OpenChannel(source, 1, channel, 0);
        if (channel != 0) {
            StartProgress(GetRecordCount(source));
            SetDrawMode(kDrawRasterOp, kDrawColour);
            int32_t done = 0;
            uint16_t read = 0;
            do {
                ReadChannel(channel, kBlockRecords, read);
                for (uint16_t i = 0; i < read; ++i) {
                    const TVectorRecord r = RecordBuffer[i];
                    switch (r.Op) {
                        case op::Point:
                        case op::Point3D:
                            writer->Point("4,", r);
                            LineToWorldMarked(r.X, r.Y);
                            break;
                        case op::ContourStart:
                            writer->Point("3,", r);
                            MoveToWorld(r.X, r.Y);
                            break;
                        case op::PenChange: writer->SelectPen(std::nearbyint(r.X) + 1); break;
                        case op::ToolSpeed: writer->SelectPen(r.Z); break;
                        default: break;
                    }
                }
                done += read;
                StepProgressBar(done);
                if (EscapePressed()) escaped = true;
            } while (read == kBlockRecords && !escaped && !writer->Failed());
            CloseChannel(channel);
        }
    }
    if (escaped)
        ShowErrorMessage(kMsgWriteError);
    else
        writer->Line("2,0,0");
    writer->Flush();
    CloseFileChecked(file);
    if (escaped || writer->Failed()) {
        DeleteFileIfExists(temporary);
        if (!escaped) ShowWriteErrorOf(target);
        return false;
    }
    return ReplaceUserFileWith(temporary, target);
}

void ExportIselOut(const std::string& sourceFile) {
    const std::string target = SelectFileInStoredFolder(kExportFolderSection, ".OUT", 0, 1);
    if (target.empty()) return;
    WriteIselOut(sourceFile, target);
}

}  // namespace zevo
