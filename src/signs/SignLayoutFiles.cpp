/*
 * Converts sign set geometry between the sign set store plus its parameter section and a byte
 * image, and moves that image to and from disk. Reading runs from the file through ParseSignLayout
 * into a separate TSignLayoutData; ApplySignLayoutBytes touches the store, the section and the
 * sign text only when the check succeeds. Writing runs the other way, from the stored section and
 * the store's tables through the Put functions to a temporary file. The Put and Take functions of
 * a body are mirror images and must change together. The kinds bits tell the menu what can be
 * saved.
 */
#include "signs/SignLayoutFiles.h"

#include <algorithm>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "signs/AutomaticSignDialog.h"
#include "signs/SignColumnsDialog.h"
#include "signs/SignSetLayouts.h"
#include "signs/SignSetSheet.h"
#include "signs/SignSetTexts.h"
#include "text/SignText.h"
#include "ui/ChoiceMenus.h"
#include "ui/FileDlg.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr size_t kMagicSize = 9;
// The escape ends at Z, which is no hex digit, so the first byte is 8, the length of the text
// behind it. The closing zero of the literal is not part of the nine bytes.
constexpr char kMagicRows[] = "\x08ZVSOFT_S";
constexpr char kMagicColumns[] = "\x08ZVSOFT_K";
constexpr char kMagicMatrix[] = "\x08ZVSOFT_M";
constexpr size_t kFontAt = offsetof(TSignSetParams, FontFile);  // 41 bytes: the string[40]
constexpr size_t kFontSize = 41;
constexpr size_t kFrameAt = offsetof(TSignSetParams, SheetWidth);  // 106

constexpr int16_t kMsgMenuTitle = 3816;
constexpr int16_t kMsgMenuItems[4] = {3817, 3818, 3819, 3820};

// Blocks of the record are copied to the file as they lie in memory, so a field moved or inserted
// there would silently change the file format. These checks stop the build for the frame and the
// font.
static_assert(kFrameAt == 106);
static_assert(kFontAt + kFontSize == offsetof(TSignSetParams, RowCount));

const uint8_t* Bytes(const TSignSetParams& p) { return reinterpret_cast<const uint8_t*>(&p); }
uint8_t* Bytes(TSignSetParams& p) { return reinterpret_cast<uint8_t*>(&p); }

template <typename T>
void Put(std::vector<uint8_t>& out, T value) {  // by value: the section is packed
    // An offset is kept instead of a pointer because resize may move the buffer.
    const size_t at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(out.data() + at, &value, sizeof value);
}

// Copies byte by byte because values in a file need not be aligned: RowCount of a rows file lies
// at 9 + 24 = 33.
template <typename T>
T Get(const uint8_t* at) {
    T value{};
    std::memcpy(&value, at, sizeof value);
    return value;
}

void PutMagic(std::vector<uint8_t>& out, const char* magic) {
    const size_t at = out.size();
    out.resize(at + kMagicSize);
    std::memcpy(out.data() + at, magic, kMagicSize);
}

// Writes what TakeRowsBody reads at fixed offsets: 24 bytes from the start of the record, RowCount
// at 24, TextPercent at 28, RowAlignment at 32 and the font at 33. That makes 74 bytes, and the
// row items follow.
void PutRowsBody(std::vector<uint8_t>& out, const TSignSetParams& p, const TSignRowItem* rows) {
    out.insert(out.end(), Bytes(p), Bytes(p) + 24);
    Put(out, p.RowCount);
    Put(out, p.TextPercent);
    Put(out, p.RowAlignment);
    out.insert(out.end(), Bytes(p) + kFontAt, Bytes(p) + kFontAt + kFontSize);
    // Keeps the copy inside the table; a negative count copies no items. The plus makes a
    // temporary, since std::clamp takes references and a packed field cannot be bound to one.
    const int32_t count = std::clamp<int32_t>(+p.RowCount, 0, kSignRowItems);
    const auto* b = reinterpret_cast<const uint8_t*>(rows);
    out.insert(out.end(), b, b + sizeof(TSignRowItem) * static_cast<size_t>(count));
}

// The counterpart of TakeColumnsBody. Height and gap are passed in because they belong to the
// store and not to the parameters; they land at 48 and 52, the font at 56, and the column items
// start at 97.
void PutColumnsBody(std::vector<uint8_t>& out, const TSignSetParams& p, const TSignColumnItem* columns, float height,
                    float gap) {
    out.insert(out.end(), Bytes(p), Bytes(p) + 24);
    Put(out, p.ColumnCount);
    Put(out, p.SignsPerColumn);
    Put(out, p.HeaderHeight);
    Put(out, p.HeaderGap);
    Put(out, p.FooterGap);
    Put(out, p.FooterHeight);
    Put(out, height);
    Put(out, gap);
    out.insert(out.end(), Bytes(p) + kFontAt, Bytes(p) + kFontAt + kFontSize);
    const int32_t count = std::clamp<int32_t>(+p.ColumnCount, 0, kSignColumnItems);
    const auto* b = reinterpret_cast<const uint8_t*>(columns);
    out.insert(out.end(), b, b + sizeof(TSignColumnItem) * static_cast<size_t>(count));
}

// A rows body at `at` that runs to `end`: its record and RowCount items exactly.
bool TakeRowsBody(const std::vector<uint8_t>& bytes, size_t at, size_t end, TSignLayoutData& d) {
    // The order of the two tests matters: with end before at, the unsigned difference would wrap
    // to a huge size and pass.
    if (end < at || end - at < kSignRowsRecordSize) return false;
    const uint8_t* r = bytes.data() + at;
    const int32_t count = Get<int32_t>(r + 24);
    if (count < 1 || count > kSignRowItems) return false;
    // The size must match exactly, so a cut or lengthened file is refused. Three rows need 74 + 3
    // x 14 = 116 bytes. The count was limited before, so neither the product nor the resize below
    // can run away.
    if (end - at != kSignRowsRecordSize + sizeof(TSignRowItem) * static_cast<size_t>(count)) return false;
    TSignSetParams& p = d.Params;
    // From here on nothing can fail. Parameters that are not in the body keep the values the
    // caller put into d.Params.
    std::memcpy(Bytes(p), r, 24);
    p.RowCount = count;
    p.TextPercent = Get<float>(r + 28);
    p.RowAlignment = r[32];
    std::memcpy(Bytes(p) + kFontAt, r + 33, kFontSize);
    d.Rows.resize(static_cast<size_t>(count));
    std::memcpy(d.Rows.data(), r + kSignRowsRecordSize, sizeof(TSignRowItem) * d.Rows.size());
    return true;
}

// A columns body: ColumnCount items, or SignsPerColumn items in a file of the old count.
bool TakeColumnsBody(const std::vector<uint8_t>& bytes, size_t at, size_t end, TSignLayoutData& d) {
    if (end < at || end - at < kSignColumnsRecordSize) return false;
    const uint8_t* r = bytes.data() + at;
    const int32_t columns = Get<int32_t>(r + 24);
    const int32_t signs = Get<int32_t>(r + 28);
    if (columns < 1 || columns > kSignColumnItems - 1) return false;
    // Limits columns x signs to kMaxTextLines by a division, which cannot overflow as the product
    // could. The line above has already ruled out zero columns.
    if (signs < 1 || signs > kMaxTextLines / columns) return false;
    const size_t items = (end - at - kSignColumnsRecordSize);
    if (items % sizeof(TSignColumnItem) != 0) return false;
    // For 3 columns of 5 signs, 33 bytes of items give 3, the current count, and 55 bytes give 5,
    // the old one. 44 bytes give 4, which fits neither and is refused.
    const size_t count = items / sizeof(TSignColumnItem);
    // The current count, or the old one (SignsPerColumn items) that the table can hold.
    if (count != static_cast<size_t>(columns) && (count != static_cast<size_t>(signs) || signs > kSignColumnItems))
        return false;
    TSignSetParams& p = d.Params;
    std::memcpy(Bytes(p), r, 24);
    p.ColumnCount = columns;
    p.SignsPerColumn = signs;
    p.HeaderHeight = Get<float>(r + 32);
    p.HeaderGap = Get<float>(r + 36);
    p.FooterGap = Get<float>(r + 40);
    p.FooterHeight = Get<float>(r + 44);
    d.SignHeight = Get<float>(r + 48);
    d.SignGap = Get<float>(r + 52);
    std::memcpy(Bytes(p) + kFontAt, r + 56, kFontSize);
    // Takes the number of items found in the file, which in an old file can differ from
    // ColumnCount.
    d.Columns.resize(count);
    std::memcpy(d.Columns.data(), r + kSignColumnsRecordSize, sizeof(TSignColumnItem) * count);
    return true;
}

}  // namespace

// The body readers test everything before they copy, so after Refused at most Kind and MatrixKind
// have been set and Params is untouched.
TSignLayoutCheck ParseSignLayout(const std::vector<uint8_t>& bytes, TSignLayoutData& d) {
    if (bytes.size() < kMagicSize) return TSignLayoutCheck::UnknownMagic;
    const auto is = [&](const char* magic) { return std::memcmp(bytes.data(), magic, kMagicSize) == 0; };
    bool ok = false;
    if (is(kMagicRows)) {
        d.Kind = 'S';
        ok = TakeRowsBody(bytes, kMagicSize, bytes.size(), d);
    } else if (is(kMagicColumns)) {
        d.Kind = 'K';
        ok = TakeColumnsBody(bytes, kMagicSize, bytes.size(), d);
    } else if (is(kMagicMatrix)) {
        d.Kind = 'M';
        // A matrix needs at least 9 + 2 + 40 = 51 bytes. Without this test the subtraction for end
        // could wrap below zero.
        if (bytes.size() < kMagicSize + 2 + kSignMatrixFrameSize) return TSignLayoutCheck::Refused;
        d.MatrixKind = Get<uint16_t>(bytes.data() + kMagicSize);
        // The frame is located from the end of the file, because the body in front of it varies
        // with its item count. The body then has to fill the space up to end exactly.
        const size_t end = bytes.size() - kSignMatrixFrameSize;
        ok = d.MatrixKind == 0 ? TakeRowsBody(bytes, kMagicSize + 2, end, d)
                               : TakeColumnsBody(bytes, kMagicSize + 2, end, d);
        if (ok) std::memcpy(Bytes(d.Params) + kFrameAt, bytes.data() + end, kSignMatrixFrameSize);
    } else {
        return TSignLayoutCheck::UnknownMagic;
    }
    return ok ? TSignLayoutCheck::Ok : TSignLayoutCheck::Refused;
}

std::vector<uint8_t> SignRowsLayoutBytes(const TSignSetParams& p, const TSignRowItem* rows) {
    std::vector<uint8_t> out;
    PutMagic(out, kMagicRows);
    PutRowsBody(out, p, rows);
    return out;
}

std::vector<uint8_t> SignColumnsLayoutBytes(const TSignSetParams& p, const TSignColumnItem* columns, float height,
                                            float gap) {
    std::vector<uint8_t> out;
    PutMagic(out, kMagicColumns);
    PutColumnsBody(out, p, columns, height, gap);
    return out;
}

std::vector<uint8_t> SignMatrixLayoutBytes(const TSignSetParams& p, uint16_t matrixKind, const TSignRowItem* rows,
                                           const TSignColumnItem* columns, float height, float gap) {
    std::vector<uint8_t> out;
    PutMagic(out, kMagicMatrix);
    Put(out, matrixKind);
    if (matrixKind == 0)
        PutRowsBody(out, p, rows);
    else
        PutColumnsBody(out, p, columns, height, gap);
    out.insert(out.end(), Bytes(p) + kFrameAt, Bytes(p) + kFrameAt + kSignMatrixFrameSize);
    return out;
}

// ---- Files ---------------------------------------------------------------------------------------

namespace {

// Returns false when the file cannot be opened or is read short. An empty file succeeds with no
// bytes, which ParseSignLayout then reports as an unknown magic.
bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes) {
    TFileVar f;
    AssignFile(f, name);
    ResetFile(f, 1);
    if (TakeIOResult() != 0) return false;
    const int64_t size = FileSizeOf(f);
    bytes.assign(static_cast<size_t>(std::max<int64_t>(0, size)), 0);
    uint32_t done = 0;
    if (!bytes.empty()) BlockRead(f, bytes.data(), static_cast<uint32_t>(bytes.size()), done);
    const bool ok = TakeIOResult() == 0 && done == bytes.size();
    CloseFile(f);
    // The result of closing is dropped: ok was settled by the read.
    TakeIOResult();
    return ok;
}

// The bytes into a temporary next to the target, which replaces the target when complete.
void WriteLayoutFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string temporary = SaveTemporaryName(name);
    RemoveStaleSaveTemporary(name);
    TFileVar f;
    AssignFile(f, temporary);
    RewriteFile(f, 1);
    uint32_t done = 0;
    if (TakeIOResult() == 0) BlockWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size()), done);
    // If the file could not be opened, done is still 0 and the size test fails, since a layout has
    // at least its nine magic bytes.
    const bool written = TakeIOResult() == 0 && done == bytes.size();
    CloseFile(f);
    // Closing is checked too, because the target may be replaced only by a complete file. Until
    // then the old target stays in place.
    const bool closed = TakeIOResult() == 0;
    if (written && closed) {
        ReplaceUserFileWith(temporary, name);
    } else {
        RemoveStaleSaveTemporary(name);
    }
}

// Draws from the tables in the store, so they must have been filled from d before. A matrix is
// left entirely to PreviewSignSet.
void ShowLayout(const TSignLayoutData& d) {
    if (d.Kind == 'M') {
        PreviewSignSet(d.Params);
        return;
    }
    TSignSetStore& s = *SignSetStore;
    // The parameters give the plate only as width and height, so its corner is put at 0, 0.
    // PlateRect and the view window must be set before the preview is drawn.
    s.SignPlate.X1 = 0;
    s.SignPlate.Y1 = 0;
    s.SignPlate.X2 = d.Params.PlateWidth;
    s.SignPlate.Y2 = d.Params.PlateHeight;
    PlateRect = s.SignPlate;
    SetViewWindow(PlateRect);
    if (d.Kind == 'S')
        DrawSignRowsPreview(d.Params, s.Rows);
    else
        DrawSignColumnsPreview(s.Columns, d.Params, s.SignGap, s.SignHeight);
}

}  // namespace

bool ApplySignLayoutBytes(const std::vector<uint8_t>& bytes, uint8_t& kinds) {
    TSignLayoutData d;
    // The stored section is the base onto which the file is unpacked. A rows file, for example,
    // has no sheet frame, so the stored frame survives the write below.
    ReadParamSection(kSignLayoutSection, &d.Params, sizeof d.Params);
    const TSignLayoutCheck check = ParseSignLayout(bytes, d);
    if (check == TSignLayoutCheck::UnknownMagic) return false;
    if (check == TSignLayoutCheck::Refused) {
        ShowWarning(GetMessageText(kMsgSignLayoutRefused, -39));
        return false;
    }
    // Changes begin here, after both ways out for a file that does not fit.
    NewSignSetStore();
    TSignSetStore& s = *SignSetStore;
    const bool rowsKind = d.Kind == 'S' || (d.Kind == 'M' && d.MatrixKind == 0);
    if (rowsKind) {
        std::copy(d.Rows.begin(), d.Rows.end(), SignRowTable());
        // The table now holds the file's values, so the request for defaults is withdrawn.
        s.RowsNeedDefaults = 0;
    } else {
        std::copy(d.Columns.begin(), d.Columns.end(), SignColumnTable());
        s.ColumnsNeedDefaults = 0;
        s.SignHeight = d.SignHeight;
        s.SignGap = d.SignGap;
    }
    if (d.Kind == 'S') {
        kinds = kLayoutRows;
        // The function names do not follow the kinds: LayOutSignColumns takes the row table,
        // LayOutSignMatrix the column table.
        LayOutSignColumns(s.Rows, d.Params);
    } else if (d.Kind == 'K') {
        kinds = kLayoutColumns;
        LayOutSignMatrix(s.Columns, d.Params, ColumnSignGapFromPercent(d.Params), ColumnSignHeightFromPercent(d.Params));
    } else {
        s.MatrixKind = d.MatrixKind;
        // Replaces the old bits instead of adding to them: 128 + 4 + 1 = 133 for a rows matrix,
        // 128 + 4 + 2 = 134 for a columns matrix. Unlike the other two kinds, a matrix is not laid
        // out as sign text here.
        kinds = static_cast<uint8_t>(kLayoutMatrixRead | kLayoutMatrix | (rowsKind ? kLayoutRows : kLayoutColumns));
    }
    WriteParamSection(kSignLayoutSection, &d.Params, sizeof d.Params);
    ShowLayout(d);
    return true;
}

std::string PickSignLayoutFile(int mode) { return SelectFileInStoredFolder(kTextTableFolderSection, ".SLA", 0, mode); }

// After a cancelled selection, a failed read or a refused file, kinds keeps its value.
void ReadSignLayoutFile(uint8_t& kinds) {
    const std::string name = PickSignLayoutFile(0);
    if (name.empty()) return;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(name, bytes)) return;
    ApplySignLayoutBytes(bytes, kinds);
}

namespace {

TSignSetParams StoredParams() {
    TSignSetParams p{};
    ReadParamSection(kSignLayoutSection, &p, sizeof p);
    return p;
}

// Hands its argument back, so a caller can warn and leave in a single test.
bool TableMissing(bool missing) {
    if (missing) ShowWarning(GetMessageText(kMsgNoSignTable, -39));
    return missing;
}

}  // namespace

void WriteRowsLayoutFile() {
    NewSignSetStore();
    // Tested before the file selection, so no name is asked for when there is nothing to save.
    if (TableMissing(SignSetStore->Rows == nullptr)) return;
    const std::string name = PickSignLayoutFile(1);
    if (name.empty()) return;
    WriteLayoutFile(name, SignRowsLayoutBytes(StoredParams(), SignSetStore->Rows));
}

void WriteColumnsLayoutFile() {
    NewSignSetStore();
    if (TableMissing(SignSetStore->Columns == nullptr)) return;
    const std::string name = PickSignLayoutFile(1);
    if (name.empty()) return;
    const TSignSetStore& s = *SignSetStore;
    WriteLayoutFile(name, SignColumnsLayoutBytes(StoredParams(), s.Columns, s.SignHeight, s.SignGap));
}

void WriteMatrixLayoutFile() {
    NewSignSetStore();
    const TSignSetStore& s = *SignSetStore;
    // Only the table of the stored matrix kind has to exist. The other may be null, as
    // SignMatrixLayoutBytes does not touch it.
    if (TableMissing(s.MatrixKind == 0 ? s.Rows == nullptr : s.Columns == nullptr)) return;
    const std::string name = PickSignLayoutFile(1);
    if (name.empty()) return;
    WriteLayoutFile(name,
                    SignMatrixLayoutBytes(StoredParams(), s.MatrixKind, s.Rows, s.Columns, s.SignHeight, s.SignGap));
}

TestSeam<void(TChoiceMenu& menu)> RunSignLayoutMenuTestSeam{RunChoiceMenu};

void RunSignLayoutFileMenu(uint8_t& kinds) {
    NewSignSetStore();
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(CursorY - 48);
    menu.Title = GetMessageText(kMsgMenuTitle, -30);
    const uint8_t bits[4] = {0, kLayoutRows, kLayoutColumns, kLayoutMatrix};
    for (int i = 0; i < 4; ++i) {
        menu.Items[i] = GetMessageText(kMsgMenuItems[i], -30);
        menu.ItemPictures[i] = i == 0 ? "OEFFNEN" : "SpeichUnter";
        // Opening is possible at any time, saving only with the bit of that kind. With kinds 133,
        // open, rows and matrix get 129 and columns gets 131.
        menu.ItemStates[i] = i == 0 || (kinds & bits[i]) ? 129 : 131;
    }
    menu.Choice = 1;
    RunSignLayoutMenuTestSeam(menu);
    switch (menu.Choice) {
        case 1:
            ReadSignLayoutFile(kinds);
            FitSignTexts(false);
            break;
        case 2:
            // The bit is tested again, so a choice whose layout does not exist does nothing.
            if (kinds & kLayoutRows) WriteRowsLayoutFile();
            break;
        case 3:
            if (kinds & kLayoutColumns) WriteColumnsLayoutFile();
            break;
        case 4:
            if (kinds & kLayoutMatrix) WriteMatrixLayoutFile();
            break;
        default: break;
    }
}

}  // namespace zevo
