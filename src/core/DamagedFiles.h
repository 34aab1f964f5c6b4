// The error box of a file that was refused, taken only in part or not saved: the message,
// then the file's name on its own line, so that the user knows which file it was.
//
// An import also leaves its verdict here (ImportVerdict), which the import command reads
// when the reader returns: a refused file, or a part the user chose not to keep, is taken
// back from the layers (TakeLayerSizes before the reader, PutLayersBack after it), so that
// the layer files are byte for byte what they were.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zevo {

// "Nichts eingelesen aus der Datei:": the file was refused and nothing changed.
inline constexpr int16_t kMsgNothingReadFrom = 4966;
// "Datei endet vorzeitig, Teil gelesen:": the file was cut short; what it held was taken.
inline constexpr int16_t kMsgReadInPart = 4967;
// The reasons and the question below the file's name.
inline constexpr int16_t kMsgKeepReadPart = 5490;     // "Das Gelesene behalten?"
inline constexpr int16_t kMsgFileIsEmpty = 5491;      // "Die Datei ist leer."
inline constexpr int16_t kMsgNothingUsable = 5492;    // "Nichts Verwertbares darin gefunden."
inline constexpr int16_t kMsgNotThisFormat = 5493;    // "Kopf passt nicht zu diesem Format."
inline constexpr int16_t kMsgFileEndsEarly = 5494;    // "Die Datei endet vorzeitig."
inline constexpr int16_t kMsgCannotOpenFile = 5495;   // "Die Datei lässt sich nicht öffnen."
inline constexpr int16_t kMsgUnreadableNumber = 5496; // "Eine Zahl darin ist nicht lesbar."
inline constexpr int16_t kMsgPictureCut = 5497;       // "Bild unvollständig, Datei endet vorzeitig:"
inline constexpr int16_t kMsgWriteFailedLayer = 5498; // "Schreiben in den Layer misslang."
inline constexpr int16_t kMsgPartReadFrom = 5499;     // "Nur ein Teil gelesen aus der Datei:"

// The error box with the message (at most 39 characters) and the file's name below it.
// Message 4966 notes the refusal in ImportVerdict, 4967 a part that was kept.
void ShowFileMessage(int16_t message, const std::string& file);
// The same with a line below the name that says why (message `reason`, at most 39
// characters; 0 for none).
void ShowFileMessage(int16_t message, const std::string& file, int16_t reason);

// ---- The verdict of an import ---------------------------------------------------------

enum class ImportEnd : uint8_t {
    Unsaid,       // the reader said nothing: taken when it appended, else refused by the command
    Refused,      // nothing of the file is to stay
    PartKept,     // cut short; the user keeps what was read
    PartDropped,  // cut short; the user does not keep it
    Cancelled,    // the user stopped the import before anything was taken
};
struct TImportVerdict {
    ImportEnd End = ImportEnd::Unsaid;
    std::string File;
};
extern TImportVerdict ImportVerdict;
void ResetImportVerdict();

// The box "Nichts eingelesen aus der Datei:", the name and the reason's text; the verdict
// becomes Refused.
void RefuseImportFile(const std::string& file, int16_t reason);
// The verdict Cancelled: the user stopped the import of the file (a question cancelled).
void NoteImportCancelled(const std::string& file);
// The verdict Refused for a file whose refusal a reader told in a box of its own that names it.
void NoteImportRefused(const std::string& file);
// The question "Nur ein Teil gelesen aus der Datei:", the name, the reason and "Das
// Gelesene behalten?" (Yes/No); the verdict becomes PartKept or PartDropped. True to keep.
bool AskKeepImportPart(const std::string& file, int16_t reason);
// The same with the reason's lines given (a reader's own account of what it left out).
bool AskKeepImportPartText(const std::string& file, const std::string& reasonText);

// The end of a reader in one call: with nothing taken the file is refused (reason, or
// kMsgNothingUsable when 0); with something taken and a reason the user is asked whether to
// keep it; else nothing is said.
void TellImportEnd(const std::string& file, bool anyTaken, int16_t reason);

// The size of a file in bytes, -1 when it is missing or cannot be opened.
int64_t FileBytesOnDisk(const std::string& name);

// True when a text file ends inside a line: its last byte is no line end (nor the end-of-text
// mark 26); a text file cut short almost always does. False for an empty or missing file.
bool EndsInsideLine(const std::string& name);
// True for a line of text: no control character but tab, CR, LF and 26, no byte above 126.
bool IsTextLine(std::string_view line);

// The sizes of the layer files 0 ... MaxLayer (-1 for a missing one), in WorkFolder, and the
// sign text file whole (imports append text lines to it, and the redraw after an import
// gives an empty one its header).
struct TLayerSizes {
    std::vector<int64_t> Bytes;
    bool SignTextFound = false;
    std::vector<uint8_t> SignText;
};
TLayerSizes TakeLayerSizes();
// True when a layer file differs in size from the record (or came or went), or the sign text
// file from its copy.
bool LayersChangedSince(const TLayerSizes& before);
// Cuts each layer file back to its recorded size and deletes the ones that were missing;
// the imports only append, so the files are what they were. The sign text file is written
// back as it was. Recounts the layers.
void PutLayersBack(const TLayerSizes& before);

// The name as a box line of at most width characters: whole when it fits, else its end with
// "..." in front, cut at a folder separator where possible so that the file's name stays
// whole.
std::string ShownFileName(const std::string& file, size_t width);

}  // namespace zevo
