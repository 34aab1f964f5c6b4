// Sign layout files (".SLA"): the geometry of an automatic sign set kept for later use —
// the plate, margins and font with the row table of a rows sign ("ZVSOFT_S"), the column
// table of a column set ("ZVSOFT_K"), or a matrix of either kind with its sheet frame
// ("ZVSOFT_M"). They hold no texts.
//
// Layout (little-endian, packed): the magic (a length byte 8 and the eight characters),
// then for rows the 74-byte record and RowCount row items of 14 bytes; for columns the
// 97-byte record (with the store's sign height and gap) and ColumnCount column items of
// 11 bytes; for a matrix the 16-bit matrix kind, the body of a rows or columns file and
// the 40 bytes of the sheet frame (section 68, offsets 106 ... 145).
//
// Files written before the columns counted ColumnCount stored SignsPerColumn column
// items; such a file is recognised by its size and still read. A file whose counts do not
// fit the tables (4001 rows, 101 columns) or whose size does not match its counts is
// refused with message 3880 before anything is changed. Writers put the file in place
// only when it was written whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/TextSections.h"
#include "signs/SignSetStore.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// SignLayoutKinds: which layouts exist while the sign-set menu is open.
inline constexpr uint8_t kLayoutRows = 1, kLayoutColumns = 2, kLayoutMatrix = 4, kLayoutMatrixRead = 128;
inline constexpr int16_t kMsgSignLayoutRefused = 3880;
inline constexpr int16_t kMsgNoSignTable = 42;

inline constexpr size_t kSignRowsRecordSize = 74;
inline constexpr size_t kSignColumnsRecordSize = 97;
inline constexpr size_t kSignMatrixFrameSize = 40;

// A layout file taken apart.
struct TSignLayoutData {
    char Kind = 0;               // 'S' rows, 'K' columns, 'M' matrix
    uint16_t MatrixKind = 0;     // a matrix: 0 rows kind, other values columns kind
    TSignSetParams Params{};     // the working copy with the file's values unpacked into it
    float SignHeight = 0, SignGap = 0;  // a columns body
    std::vector<TSignRowItem> Rows;
    std::vector<TSignColumnItem> Columns;
};

enum class TSignLayoutCheck : uint8_t { Ok, UnknownMagic, Refused };

// Takes the bytes of a file apart onto the working copy in data.Params. Nothing but data
// is changed.
TSignLayoutCheck ParseSignLayout(const std::vector<uint8_t>& bytes, TSignLayoutData& data);
// The bytes of the three kinds from the section, the tables and the store's values.
std::vector<uint8_t> SignRowsLayoutBytes(const TSignSetParams& p, const TSignRowItem* rows);
std::vector<uint8_t> SignColumnsLayoutBytes(const TSignSetParams& p, const TSignColumnItem* columns, float height,
                                            float gap);
std::vector<uint8_t> SignMatrixLayoutBytes(const TSignSetParams& p, uint16_t matrixKind, const TSignRowItem* rows,
                                           const TSignColumnItem* columns, float height, float gap);

// The menu of RunSignLayoutFileMenu is run through this seam (tests choose the item).
extern TestSeam<void(TChoiceMenu& menu)> RunSignLayoutMenuTestSeam;
// The file menu: open, or save rows, columns or matrix (each only when its bit is set).
void RunSignLayoutFileMenu(uint8_t& kinds);
// The file selection of ".SLA" files in the folder of section 73 (mode 0 open, 1 save);
// empty when cancelled.
std::string PickSignLayoutFile(int mode);
// Reads a file: rows and columns are laid out as the sign text at once; a matrix sets
// the kinds word to 132 and bit 0 or 1. A refused or unknown file changes nothing.
void ReadSignLayoutFile(uint8_t& kinds);
// Applies the bytes of a file as ReadSignLayoutFile does after picking; false when
// refused (message shown) or of unknown kind.
bool ApplySignLayoutBytes(const std::vector<uint8_t>& bytes, uint8_t& kinds);
void WriteRowsLayoutFile();
void WriteColumnsLayoutFile();
void WriteMatrixLayoutFile();

}  // namespace zevo
