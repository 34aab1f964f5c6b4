/*
 * Moves whole sets of records between files, record lists and vector arrays. A rewritten file is
 * built under a temporary name first, and its write and close must both succeed before it is
 * offered as the replacement.
 */
#include "toolpath/PathFiles.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "platform/Files.h"

namespace zevo {

bool LoadRecordList(const std::string& fileName, RecordList& records) {
    // ReadWholeFile may change ReliefStatus, so the caller's value is put back whether the read
    // worked or not.
    const int16_t status = ReliefStatus;
    const bool ok = ReadWholeFile(fileName, records);
    ReliefStatus = status;
    return ok;
}

bool WriteRecordList(const std::string& fileName, const TVectorRecord* records, size_t count) {
    platform::FileHandle f = platform::kNoHandle;
    if (platform::CreateFile(fileName, platform::Access::ReadWrite, f) != 0) return false;
    const size_t bytes = count * sizeof(TVectorRecord);
    size_t done = 0;
    bool ok = bytes == 0 || (platform::WriteFile(f, records, bytes, done) == 0 && done == bytes);
    // CloseFile stands before ok in the test so that the handle is closed even after a failed
    // write.
    ok = platform::CloseFile(f) == 0 && ok;
    return ok;
}

bool ReplaceFileWithRecords(const std::string& fileName, const TVectorRecord* records, size_t count) {
    const std::string temporary = SaveTemporaryName(fileName);
    if (!WriteRecordList(temporary, records, count)) {
        platform::DeleteFile(temporary);
        ShowErrorMessage(kMsgWriteError);
        return false;
    }
    return ReplaceFileWith(temporary, fileName);
}

RecordList ToRecordList(const TVectorArray& array) {
    RecordList list;
    // Count is limited by Capacity, and a negative Count ends as an empty list.
    const int32_t count = array.Records ? std::min(array.Count, array.Capacity) : 0;
    if (count > 0) list.assign(array.Records, array.Records + count);
    return list;
}

void AssignVectorArray(TVectorArray& array, const RecordList& records) {
    FreeVectorArray(array);
    if (records.empty()) return;
    const size_t count = std::min(records.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max()));
    // Count is set before the allocation because AllocVectorArray is given no other size.
    array.Count = static_cast<int32_t>(count);
    AllocVectorArray(array);
    if (!array.Records) {
        FreeVectorArray(array);
        return;
    }
    std::memcpy(array.Records, records.data(), count * sizeof(TVectorRecord));
}

}  // namespace zevo
