// Drawings as ZEI files: the whole drawing becomes character 33 of one or more ZEI files
// (text/ZeiFont.h). A drawing larger than one file is cut into numbered parts (the base
// name, the part number in two digits, ".ZEI"), each opening with a move to the point
// where the previous one stopped; at most 99 parts.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Writes the vector file as ZEI parts. partNumber ends as the number of the last part;
// aborted is set when a part could not be written (a full disk left full, a hundredth
// part, a file of a part's name the user would not have replaced). The name of each part is
// shown at character row 2 + row. The ZEI image is its own and freed at the end.
// askedAbout is the file the save dialog asked about already.
void WriteVectorFileAsZei(const std::string& vectorFile, const std::string& baseName, int16_t& partNumber,
                          uint8_t& aborted, int16_t row, const std::string& askedAbout = "");
// Writes the current image as part partNumber (character 33 owning every record), beside a
// file of the part's name, which it replaces when whole (a failure keeps that file and
// shows the write error with its name). An existing file of that name other than
// askedAbout is asked about first (messages 5302 and 5303); "no" keeps it and aborts.
void WriteZeiPart(const std::string& baseName, int16_t partNumber, uint8_t& aborted, int16_t row = 0,
                  const std::string& askedAbout = "");
// True when the folder of the target file has room for the bytes; while it has not, the
// user is asked (messages 59 and 15) whether to try again; "no" gives false.
bool CheckZeiDiskSpace(const std::string& target, int64_t bytes);

// The write position of a drawing written as ZEI back to 0.
void ResetZeiExport();

}  // namespace zevo
