/*
 * Opens a projector's input and output files of vector records and writes the output in blocks:
 * the projector calls OpenProjectionFiles, puts its records through a TRecordWriter and must call
 * Flush before it closes the target.
 */
#include "projection/ProjectionRecordFiles.h"

#include "core/VectorChannels.h"

namespace zevo {

bool OpenRecordsForReading(TFileVar& f, const std::string& name) {
    AssignFile(f, name);
    const uint8_t saved = FileMode;
    FileMode = 0;
    ResetFile(f, sizeof(TVectorRecord));
    // FileMode is shared with other opens, so it goes back before the result is looked at, on
    // failure too.
    FileMode = saved;
    return TakeIOResult() == 0;
}

bool OpenRecordsForAppending(TFileVar& f, const std::string& name) {
    AssignFileChecked(f, name);
    if (FileOrMatchExists(name))
        ResetFileChecked(f, sizeof(TVectorRecord), 2);
    else
        RewriteFileChecked(f, sizeof(TVectorRecord));
    if (!f.IsOpen()) return false;
    SeekFile(f, FileSizeOf(f));
    return true;
}

void TRecordWriter::Flush() {
    // The writer has no destructor that flushes, so records still in the buffer are lost unless
    // the caller ends with this.
    if (buffer_.empty()) return;
    uint16_t done = 0;
    BlockWriteChecked(file_, buffer_.data(), static_cast<uint16_t>(buffer_.size()), done);
    buffer_.clear();
}

TProjectionFiles OpenProjectionFiles(TFileVar& in, const std::string& source, TFileVar& out,
                                     const std::string& target) {
    if (!OpenRecordsForReading(in, source)) return TProjectionFiles::NoSource;
    if (!OpenRecordsForAppending(out, target)) {
        CloseFile(in);
        TakeIOResult();
        return TProjectionFiles::NoTarget;
    }
    return TProjectionFiles::Opened;
}

}  // namespace zevo
