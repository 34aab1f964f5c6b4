/*
 * Writes factory values into the folder, list and reserved sections of the parameter store. A
 * routine builds the section as a counted string, a packed record or a block of zeros and hands it
 * to WriteParamSection in one piece. WorkFolder must be set before the folder defaults and section
 * 77 are written, because its value at that moment is what gets stored.
 */
#include "core/FolderSections.h"

#include <memory>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"

namespace zevo {

// Default routines of sections with bytes that have no factory value read their section
// first, so that those bytes keep what the store holds.

void WriteWorkFolderSection(int16_t section) {
    ShortString<255> folder;
    folder = CutTo255(WorkFolder);
    WriteParamSection(section, &folder, sizeof folder);
}

void WriteEmptyFolderSection(int16_t section) {
    const ShortString<255> empty;
    WriteParamSection(section, &empty, sizeof empty);
}

void WriteZeroSection(int16_t section) {
    // The check must come before the table lookup below, which section indexes directly.
    if (section < 0 || section >= kParamSectionCount) return;
    const std::vector<uint8_t> zeros(ParamSectionSize[section], 0);
    WriteParamSection(section, zeros.data(), static_cast<uint16_t>(zeros.size()));
}

void DefaultFolderSections() {
    for (int16_t n : {kDrawingImportFolderSection, kReliefFolderSection, kExportFolderSection, kProfileFolderSection,
                      kReliefCopyFolderSection, kProjectNameSection, kProjectFolderSection})
        WriteWorkFolderSection(n);
    for (int16_t n : {kScannerProgramSection, kConverterProgramSection, kImportExportFolderSection,
                      kFurtherExportFolderSection, kToolLibraryFolderSection, kReservedFolderSection})
        WriteEmptyFolderSection(n);
}

void DefaultSection19() {
    TOutputLayers s{};
    for (uint8_t& b : s.Output) b = 1;
    WriteParamSection(kOutputLayerSection, &s, sizeof s);
}

void DefaultSection21() {
    // In the order of CommandCodes: 3006, 3008 and 3026 fall on the import codes at 285, 3107,
    // 3106 and 3193 on the export codes at 291, and the last 3006 on the spare at 297.
    static constexpr int16_t kCommandCodes[7] = {3006, 3008, 3026, 3107, 3106, 3193, 3006};
    auto record = std::make_unique<TExportSettings>();
    TExportSettings& s = *record;
    // Must precede the assignments: Reserved299 and Bytes281[2] get no value below and go back as
    // they were read.
    ReadParamSection(kExportProgramSection, &s, sizeof s);
    s.Extension = "TXT";
    s.Value4 = -1;
    s.Chars6[0] = 'J';
    s.Chars6[1] = 'L';
    s.TileWidth = 300.0f;
    s.TileHeight = 300.0f;
    s.TileOverlapX = 10.0f;
    s.TileOverlapY = 10.0f;
    s.TileStartCorner = 1;
    s.TypedLayerList = "";
    s.Bytes281[0] = 4;
    s.Bytes281[1] = 1;  // byte 283 is not set
    s.Bytes281[3] = 1;
    for (int i = 0; i < 7; ++i) s.CommandCodes[i] = kCommandCodes[i];
    for (uint8_t& b : s.Bytes555) b = 1;
    WriteParamSection(kExportProgramSection, &s, sizeof s);
}

void DefaultSection30() {
    // Both arrays are given in full and the record is packed, so its 22 bytes are fully defined
    // without reading the section first.
    const TReservedSection30 s = {{0, 1, 2}, {0.0f, 0.5f, 0.1f, 0.5f}};
    WriteParamSection(30, &s, sizeof s);
}

void DefaultSection34() {
    // The path of a text editor: the Windows folder's "NOTEPAD.EXE" when it is there.
    // This platform has no Windows folder, so the path is empty.
    WriteEmptyFolderSection(kTextEditorPathSection);
}

void DefaultSections40And41() {
    WriteZeroSection(40);
    WriteZeroSection(41);
}

void DefaultSection64() {
    auto record = std::make_unique<TRecentProjects>();
    TRecentProjects& s = *record;
    ReadParamSection(kRecentProjectSection, &s, sizeof s);
    // A length of 0 empties the name, while the 255 character bytes behind it go back as read
    // above.
    for (ShortString<255>& name : s.Names) name.len = 0;  // the characters are not set
    WriteParamSection(kRecentProjectSection, &s, sizeof s);
}

void DefaultSection65() {
    TReservedSection65 s{};
    // Supplies the characters behind the 4 of "leer" in each Text, which the loop leaves alone.
    ReadParamSection(65, &s, sizeof s);
    for (TReservedRecord65& r : s.Records) {
        r.Values[0] = r.Values[1] = r.Values[2] = 0;
        r.Text = "leer";  // the rest of the record is not set
    }
    WriteParamSection(65, &s, sizeof s);
}

void DefaultSection76() {
    const TReservedSection76 s = {16911, {2, 1, 1}, 10000, 30.0f};
    WriteParamSection(76, &s, sizeof s);
}

void DefaultSection77() {
    TReservedSection77 s{};
    // Needed for Reserved257, the 64 bytes from 257 to 320 that get no value here.
    ReadParamSection(77, &s, sizeof s);
    s.Folder = CutTo255(WorkFolder);
    s.Byte256 = 0;
    s.Byte321 = 50;
    s.Values322[0] = 80;
    s.Values322[1] = 280;
    s.Values322[2] = 1579;
    s.Values322[3] = 1119;
    s.Extension = "GIF";
    s.Value342 = 90;
    WriteParamSection(77, &s, sizeof s);
}

}  // namespace zevo
