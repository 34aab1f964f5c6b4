/*
 * Runs both record conversions through one helper that turns the shared ReliefStatus into a yes or
 * no answer.
 */
#include "toolpath/RecordConversion.h"

#include "core/QuietFiles.h"

namespace zevo {

namespace {

bool Converted(void (*convert)(const std::string&, const std::string&, bool), const std::string& source,
               const std::string& destination, bool append) {
    // Cleared for the run so that an older code is not taken for a failure of this one: with 1001
    // left over, a good conversion answers true and puts 1001 back.
    const int16_t before = ReliefStatus;
    ReliefStatus = 0;
    convert(source, destination, append);
    if (ReliefStatus != 0) return false;
    ReliefStatus = before;
    return true;
}

}  // namespace

bool ConvertH2RToVector(const std::string& source, const std::string& destination, bool append) {
    return Converted(&ConvertFile9To13, source, destination, append);
}

bool ConvertVectorToH2R(const std::string& source, const std::string& destination, bool append) {
    return Converted(&ConvertFile13To9, source, destination, append);
}

}  // namespace zevo
