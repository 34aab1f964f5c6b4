/*
 * Turns a vector file into a Baublys command stream and lets the user pick its dialect and target.
 * The export function runs the menu and the file dialog, then calls the writer, which reads the
 * source block by block through the shared RecordBuffer and collects the stream in one string. The
 * output file is created after the source channel is closed: the string goes into a temporary in
 * one write, and the temporary replaces the target when no byte is missing.
 */
#include "formats/BaublysDot3.h"

#include <cstring>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/SaveErrors.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/SaveTemporary.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"

namespace zevo {

TestSeam<void(TChoiceMenu& menu)> RunBaublysMenuTestSeam{RunChoiceMenu};

namespace {

constexpr uint16_t kMsgCannotRead = 28;
constexpr int16_t kMsgDialectTitle = 1891;
constexpr char kCommand[] = "\x1C\xC7";
// The literal is split because a hex escape takes in the hex digits after it: \xA30 would be read
// as one character. The header's \xC2 stands apart from its "3 " for the same reason.
constexpr char kEnd[] = "\x1C\xA3"
                        "0\x1C\xFF\x1A\r\n";

std::string Number(float value) { return FormatNumber(0, 3, value); }

}  // namespace

bool WriteBaublysDot3(const std::string& source, const std::string& target, BaublysDialect dialect) {
    RecordBufferHold hold;
    uint8_t channel = 0;
    OpenChannel(source, 1, channel, 0);
    if (channel == 0) {
        ShowErrorMessage(kMsgCannotRead);
        return false;
    }
    const bool dc = dialect == BaublysDialect::Dc;
    std::string out = "\xC2"
                      "3 " +
                      GetFileNamePart(target, 'N');
    auto command = [&](const std::string& text) {
        out += kCommand;
        out += text;
    };
    StartProgress(GetRecordCount(source));
    TVectorRecord start{};
    bool pending = false;
    int32_t done = 0;
    uint16_t read = 0;
    do {
        ReadChannel(channel, kBlockRecords, read);
        for (uint16_t i = 0; i < read; ++i) {
            const TVectorRecord r = RecordBuffer[i];
            if (r.Op == op::ContourStart) {
                // A later start replaces one still pending, so of two starts in a row the second
                // alone can be written.
                start = r;
                pending = true;
                continue;
            }
            if (r.Op != op::Point && r.Op != op::Point3D) continue;
            // Example: a start at (1, 2) and a point at (3, 4) give EAO and DA to (1, 2), then DA
            // to (3, 4) in DC, but EAO to (1, 2) and EA to (3, 4) in SMAT.
            if (pending) {
                command("EAO " + Number(start.X) + " " + Number(start.Y));
                if (dc) command("DA " + Number(start.X) + " " + Number(start.Y) + " 0");
                pending = false;
            }
            const std::string xy = Number(r.X) + " " + Number(r.Y);
            if (!dc)
                command("EA " + xy);
            else
                command("DA " + xy + (r.Op == op::Point3D ? " -1" : " 0"));
        }
        done += read;
        StepProgressBar(done);
    } while (read == kBlockRecords);
    CloseChannel(channel);
    // The length is given because sizeof counts the literal's closing zero, which must not reach
    // the file.
    out += std::string(kEnd, sizeof kEnd - 1);

    TFileVar file;
    const std::string temporary = CreateSaveTemporary(target, file);
    if (!file.IsOpen()) return false;
    int32_t written = 0;
    BlockWriteLong(file, out.data(), static_cast<int32_t>(out.size()), written);
    CloseFileChecked(file);
    if (written < static_cast<int32_t>(out.size())) {
        DeleteFileIfExists(temporary);
        ShowWriteErrorOf(target);
        return false;
    }
    return ReplaceUserFileWith(temporary, target);
}

void ExportBaublysDot3(const std::string& sourceFile) {
    TChoiceMenu menu;
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgDialectTitle, -29);
    menu.Items[0] = std::string("DC");
    menu.Items[1] = std::string("SMAT");
    menu.ItemPictures[0] = std::string("EXPORTFR");
    menu.ItemPictures[1] = std::string("EXPORTFR");
    RunBaublysMenuTestSeam(menu);
    // Choice counts from 1 (1 is Items[0]); another value ends the export before a file is asked
    // for.
    if (menu.Choice != 1 && menu.Choice != 2) return;
    const BaublysDialect dialect = menu.Choice == 1 ? BaublysDialect::Dc : BaublysDialect::Smat;
    const std::string target = SelectFileInStoredFolder(kExportFolderSection, ".3", 0, 1);
    if (target.empty()) return;
    WriteBaublysDot3(sourceFile, target, dialect);
}

}  // namespace zevo
