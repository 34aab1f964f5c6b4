#include "drawing/ContourEditSupport.h"

#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/Messages.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "ui/PointInput.h"

namespace zevo {

std::string ActiveBufferPath() { return WorkFilePath(kActiveObjectsFile); }

bool PickEditPoint(uint16_t message, TVectorRecord2D& point) {
    point = TVectorRecord2D{};
    InputPoint(ReadMessageRaw(message), point);
    return point.Op != 0 && MouseButtons == kMouseLeft;
}

bool PutActiveBufferBack() {
    return CopyVectorFile(ActiveBufferPath(), CurrentLayerFileName(), kCopyDraw, CurrentLayerPen());
}

TVectorRecord AsContourStart(TVectorRecord record, float z) {
    record.Op = op::ContourStart;
    record.Z = z;
    return record;
}

}  // namespace zevo
