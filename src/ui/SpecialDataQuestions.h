// The questions asked before 2D geometry is edited in a file that holds more than 2D
// geometry (the tests themselves are in core/VectorFileChecks.h): cancel, go on, or delete
// the special data first.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Message numbers of the questions.
inline constexpr int16_t kMsgSpecialDataTitle = 1505;
inline constexpr int16_t kMsgHasToolRecords = 1632;
inline constexpr int16_t kMsgHas3DPoints = 1633;
inline constexpr int16_t kMsgHasToolRecordsAnd3D = 1634;
inline constexpr int16_t kMsgSpecialDataChoice = 1083;
// Help topic of the special-data question (CommandCode while it is shown).
inline constexpr uint16_t kSpecialDataHelpCode = 8501;

// Parts of ConfirmEditSpecialData.
inline constexpr uint8_t kConfirmToolRecords = 1;
inline constexpr uint8_t kConfirm3DPoints = 2;
inline constexpr uint8_t kConfirmStartMarks = 4;

// Answers of the special-data question.
inline constexpr int16_t kSpecialDataCancel = 1;
inline constexpr int16_t kSpecialDataGoOn = 2;
inline constexpr int16_t kSpecialDataDelete = 3;

// ---- Questions ---------------------------------------------------------------------------
// A cancelled question sets MouseButtons to 4, so that the calling command's loops end.

// Before an edit of the file; parts 1 tool records, 2 3D points, 4 start marks. Parts
// whose data the file does not hold (or whose warning is off) are dropped; the marks are
// handled by ResetContourStartMarks; for what remains the special-data question is asked.
// OK: true. LOESCHEN: the tool and header records are stripped (part 1), the 3D points
// flattened (part 2); true. Abbruch or none: false.
bool ConfirmEditSpecialData(const std::string& name, uint16_t penColour, uint8_t parts);
// 4 when WarnOnToolRecords is off or the file has no tool records; otherwise the
// tool-record question: Abbruch (or none) 1, OK 2, LOESCHEN (StripHeaderRecords) 3.
int16_t AskDeleteToolRecordsOfFile(const std::string& name);
// 3 when WarnOn3DPoints is off or FindSpecialRecords (name, 11) finds nothing; otherwise
// the 3D-point question: Abbruch (or none) 1, OK 2, LOESCHEN (FlattenToPlane) 3.
int16_t AskDeleteToolRecords(const std::string& name);

// ---- Edit source ---------------------------------------------------------------------------

// Puts the active objects back into the current layer (appended, drawn in the layer's
// pen colour), empties kActiveObjectsFile, clears ActiveBufferInUse and recounts the layer.
// When the layer then holds records: ConfirmEditSpecialData (layer file, its pen colour,
// parts); otherwise error message 42 and false. When the objects could not be appended
// whole, the layer file is cut back to its former size, the objects stay active, error
// message 8 has been shown and the answer is false.
bool ReturnActiveObjects(uint8_t parts);

}  // namespace zevo
