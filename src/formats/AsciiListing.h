// The ASCII vector listing: a vector file as readable text, one record per line, a
// two-letter code for the record's op and its three values, each line ended by CR LF.
//
//   op   code   values            op   code   values
//   0    F0     X Y Z (not read)  17   ST     X Y Z
//   1    R0     X Y Z             18   SP     X Y Z
//   5    R1     X Y Z             128  BT     X Y Z
//   10   PE     X Y Z             129  W7     X Y Z (written only; "W7" reads as op 156)
//   11   PA     X Y Z             150  W1     X Y Z
//   12   P3     X Y Z             151  W2     X Y and the colour number (0..15)
//   13   KR     X Y Z             152  W3     with the op-153 record: the tool name
//   14   B1     X Y Z             155  W6     X Y Z
//   15   B2     X Y Z             156  W7     X Y Z
//   16   BE     X Y Z             157  W8     X Y Z
//
// Other ops (154, 130 to 149 ...) are not written. Numbers have three decimals with the
// trailing zeros dropped (FormatListingNumber). Ops 152 and 153 hold a counted string of
// at most 11 characters in their 12 value bytes; a "W3" name is the first ten characters
// of both, and reads back as op 152 (characters 1 to 10 and a character 0), op 153
// (characters 11 to 20 and a character 0) and an op-154 record of zeros.
//
// Errors: a short write of the export shows message 8 and leaves CalcErrorCode at the
// file layer's code; an import line whose value is missing or no number shows message 28
// (the lines before it are kept).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// The line of one record (without CR LF); empty for ops that are not written. name
// carries the tool name from an op-152 record to its op-153 record.
std::string AsciiVectorLine(const TVectorRecord& record, std::string& name);

// The outcome of one line of a listing.
enum class ListingLine : uint8_t { Ignored, Records, Failed };

// Parses one line (at most 80 characters, CR dropped) into records appended to out:
// none for op 0 and ignored lines, three for "W3".
ListingLine ParseAsciiVectorLine(std::string_view line, std::vector<TVectorRecord>& out);

// The 32-bit colour value (red in the low byte) of a colour number of a "W2" line.
uint32_t ListingColourValue(long long number);

// Writes the records of source as a listing into target (through a temporary that
// replaces target at the end). False after a short write or when target could not be
// created; message 8 is then shown.
bool WriteAsciiVectors(const std::string& source, const std::string& target);

// What a reading of a listing met.
struct TListingRead {
    bool Opened = false;
    bool LineFailed = false;   // a line could not be read (the records before it were taken)
    bool WriteFailed = false;
    bool EndsInLine = false;   // the last line has no line end: the file was cut
    int64_t Records = 0;       // records written
    int64_t Bytes = 0;
};

// Reads the listing into workFile (written anew). False when a line failed (message 28
// shown, the records before it are in workFile) or the text could not be read. With
// outcome the boxes are left to the caller and outcome says what happened.
bool ReadAsciiVectors(const std::string& textFile, const std::string& workFile, TListingRead* outcome = nullptr);

// 3105: asks for the target file and writes the vector file as a listing; arcs are fitted
// first when the arc tolerance of the general settings is above 0.
void ExportAsciiVectors(const std::string& sourceFile);
// 3016: asks for a listing and appends its records to the current layer file, curves as
// points and without header records. A listing that gives no record is refused with its
// name (core/DamagedFiles.h) and writes nothing; one that stops at an unreadable line or
// ends inside a line is appended and the user asked whether to keep it.
void ImportAsciiVectors(const std::string& targetFile);

}  // namespace zevo
