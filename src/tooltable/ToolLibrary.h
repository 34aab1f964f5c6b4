// Tool libraries and the tools of path files.
//
// A tool library (".WZB") is the 204-byte file note of the drawing (four counted strings
// of 50 characters at 0, 51, 102, 153) followed either by the whole tool table (200
// records of 140 bytes, 28,204 bytes in all) or by a set of ten tools (1,604 bytes). The
// file selection for libraries starts in the folder of parameter-store section 61; every
// chosen file stores its folder back.
//
// A path in a vector file begins with a tool header (tooltable/ToolHeader.h); its tool part
// is the run of records with ops 150 ... 157, the op-150 record four records after the
// header's start. A tool block is one header and everything after it up to the next
// header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ToolRecord.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int32_t kToolLibraryBytes = 204 + kToolCount * 140;  // 28,204
inline constexpr int kToolSetCount = 10;
inline constexpr int32_t kToolSetBytes = 204 + kToolSetCount * 140;  // 1,604
inline constexpr int kMostFileTools = 199;  // tools counted from the headers of one file

// 3095: saves the whole table as a library (the note typed in the file selection goes
// into the file; the drawing's note is put back afterwards).
void SaveToolLibrary();
// 3096: loads a library into the table; every record is upgraded. An empty file, or one
// with more implausible records than tools, is refused with its name and leaves the table
// as it was. A short file replaces only the records it holds (the one it cuts off in part)
// when the user says to keep what was read.
void LoadToolLibrary();
// Tools first ... first + 9 (first 50 ... 190, else nothing) as a set file, with the
// drawing's note as it was before the file selection.
void SaveToolSet(int16_t first);
// A set file into tools first ... first + 9 (as many as it holds); not upgraded.
void LoadToolSet(int16_t first);

// The start tool library of the program folder: the first start and the relief
// navigator load it into an empty tool table.
inline constexpr const char* kStartToolLibrary = "StartWerkz.WZB";
// Only when none of tools 0..49 is defined and the start library exists in the current
// folder: its records (after the 204-byte note) go into the table slots 0, 1, 2 ... as
// long as the file has whole records and the slot holds a default tool; each is upgraded
// and its name cut to 40; a record with implausible values (a tool number above 10,000,
// for instance) leaves its slot as it was. A starter tool that comes with the name the
// shipped library gives it (its message in the German message file) takes its name in
// the language of the message file in use (StarterToolNames), so a fill while English is
// active gives English names; a name of a library of the user's own stays. The table is
// stored back when a slot changed.
void LoadStartTools();
// The names of the start library's first tools in the language of the message file
// (messages 5283 ...); empty for a slot whose message has no text (the library's name
// stays).
inline constexpr int kStarterToolNames = 9;
std::vector<std::string> StarterToolNames();
// After the message file was replaced by another language's: each of the first tools
// whose name is still before[i] (the starter's name in the language left; a name the user
// typed or changed differs) takes the starter's name of the new language. The table is
// stored back when a name changed.
void RenameStarterTools(const std::vector<std::string>& before);
// The program start's part: only when no tool of the whole table is defined (a fresh
// program folder, or a store rebuilt from the factory defaults) LoadStartTools fills the
// table; a table that holds any tool, in any slot, is left as it is. True when tools
// were taken into the table.
bool LoadStartToolsIntoEmptyTable();

// Applies one record of ops 150 ... 157 to the tool: its fields by ApplyToolHeaderRecord
// (core/ToolRecordDecode.h), and further the colour number of the pen colour of op 151
// (GetColourRecordColour), SourceKind and SourceFlags from X and Y of op 155 and the tool
// number of op 157 as whole numbers rounded halves away from zero (0 when outside 0..255
// or 0..65535), RadiusClamped := 0 at op 157. Other ops change nothing.
void ReadToolHeaderRecord(const TVectorRecord& record, TToolRecord& tool);
// The tool of the first tool header of a vector file; the default record of colour 0
// when it has none.
void ReadFirstToolOfFile(const std::string& fileName, TToolRecord& tool);
// The same over records in memory: from the default record of colour 0, ops 150 ... 156
// applied up to and with the first op 157, no more than 13 records looked at; the name
// cut before its first character of code 0.
void ReadToolFromRecords(const TVectorRecord* records, size_t count, TToolRecord& tool);
// Every tool header of the open channel into tools (200 records) with the record number
// of its op-150 record; count: the headers read, at most 199 (headers after the 199th go
// into slot 199 uncounted; moreHeaders says whether there were such). Values out of
// range (IsToolRecordOutOfRange) make a tool the default record of its slot.
void ReadToolHeadersOfChannel(std::vector<TToolRecord>& tools, std::vector<int32_t>& positions, int16_t& count,
                              uint8_t channel, bool* moreHeaders = nullptr);
// tools := 200 default records of their slots, then the headers of the file.
void ReadToolsOfFile(const std::string& fileName, std::vector<TToolRecord>& tools, int16_t& count);
// Rewrites the eight tool records at record n (its op-150 record) from the tool.
void WriteToolHeaderAt(const std::string& fileName, int32_t n, const TToolRecord& tool);
void WriteToolHeaderAtChannel(uint8_t channel, int32_t n, const TToolRecord& tool);

// 3099: the tools of a path file in the tool list; confirmed edits go back into their
// headers. No header: message 42.
void EditToolsOfFile(const std::string& fileName);
// One tool in the tool list; true and the edited tool when confirmed.
bool EditOneTool(TToolRecord& tool);
// 945: EditToolsOfFile on the current layer's file when it holds tool records, else the
// tool table on tool CurrentLayer in mode 2.
void EditToolOfCurrentLayer();

// Rewrites the path file with its tool blocks ordered by the key (1 WSt ascending, 2 WSt
// descending, 3 Name, 4 SnR, 5 FrS, 6 FrK, 7 FWi, 8 Off, 9 FEt, 10 VXY, 11 EVZ, 12 Spd,
// 13 StZ, 14 reversed); of equal keys the later block first. Records before the first
// block stay in front. Fewer than two blocks (warnings 2625, 2626) or more than 199
// (message) leave the file alone. True when the file was rewritten.
bool SortToolBlocksOfFile(const std::string& fileName, int16_t key);
// The key from ChooseToolSortKey, then SortToolBlocksOfFile; cancelled: nothing.
void SortToolBlocksByChoice(const std::string& fileName);
// The sort menu; 0 when cancelled.
void ChooseToolSortKey(int16_t& key);
// The order SortToolBlocksOfFile writes blocks in, for the tools of the blocks.
std::vector<int> ToolBlockOrder(const std::vector<TToolRecord>& tools, int16_t key);

}  // namespace zevo
