// Automatic sign sets: the sign-set store, the row and column tables and the quantities
// derived from the sign-set settings (parameter section 68, TSignSetParams in
// core/TextSections.h).
//
// Two layouts exist. A rows sign stacks RowCount text rows from top to bottom, each with
// its own height and gap (TSignRowItem; half of a gap lies above its row, half below). A
// column set stands equal signs in ColumnCount columns (TSignColumnItem) under an
// optional header line and above an optional footer line. Either layout is repeated over
// a sheet by the sheet placing (signs/SignSetSheet.h).
//
// The store lives from the first opening of the sign-set menu to the program's exit. Its
// tables are allocated by the first dialog that needs them; a dialog that allocates a
// table sets its need-defaults flag so that it starts from the defaults.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ScreenLayout.h"
#include "core/TextSections.h"

namespace zevo {

#pragma pack(push, 1)

// One row of a rows sign (14 bytes).
struct TSignRowItem {
    float Factor;         // weight of the height among the rows whose height is free (0.05 ... 20)
    float Height;         // text height of the row
    uint8_t HeightFixed;  // 1: typed, stays when others change
    float Gap;            // space of the row, half above and half below it
    uint8_t GapFixed;     // 1: typed, stays when others change
};

// One column of a column set (11 bytes).
struct TSignColumnItem {
    float Width;         // width of the column
    uint8_t WidthFixed;  // 1: stays when others change
    float Gap;           // space to the next column; the last column's gap is not used
    uint8_t GapFixed;
    uint8_t Alignment;   // 'L', 'Z' or 'R'
};

#pragma pack(pop)

static_assert(sizeof(TSignRowItem) == 14);
static_assert(offsetof(TSignRowItem, Height) == 4 && offsetof(TSignRowItem, Gap) == 9);
static_assert(offsetof(TSignRowItem, GapFixed) == 13);
static_assert(sizeof(TSignColumnItem) == 11);
static_assert(offsetof(TSignColumnItem, Gap) == 5 && offsetof(TSignColumnItem, Alignment) == 10);

inline constexpr int kSignRowItems = 4001;     // 56,014 bytes
inline constexpr int kSignColumnItems = 101;   // 1,111 bytes

// The kinds of a sign set on the sheet (TSignSetStore::MatrixKind).
inline constexpr uint16_t kSignSetRows = 0;
inline constexpr uint16_t kSignSetColumns = 1;

struct TSignSetStore {
    TSignRowItem* Rows = nullptr;        // kSignRowItems items, nullptr until allocated
    TSignColumnItem* Columns = nullptr;  // kSignColumnItems items, nullptr until allocated
    uint8_t RowsNeedDefaults = 1;
    uint8_t ColumnsNeedDefaults = 1;
    float SignHeight = 0;    // height of one sign of a column set
    float SignGap = 0;       // gap between the signs of a column
    float ColumnShare = 0.8f;  // part of the usable width the default columns cover
    TWorldRect SignPlate;    // the plate shown while a set is edited
    uint8_t LimitsChanged = 0;  // 0 while the sign frame was never set
    uint16_t MatrixKind = kSignSetRows;  // the kind placed on the sheet
};

// The store; nullptr before NewSignSetStore and after DropSignSetStore.
extern TSignSetStore* SignSetStore;

// Creates the store when there is none: no tables, both need-defaults flags set, sign
// height and gap 0, ColumnShare 0.8, SignPlate a copy of PlateRect, LimitsChanged 0,
// MatrixKind 0. A second call changes nothing.
void NewSignSetStore();
// Frees the tables and the store and sets SignSetStore to nullptr, so that a later
// NewSignSetStore makes a fresh store.
void DropSignSetStore();
// The start state: no store (DropSignSetStore); start-up and the test fixture call it.
void ResetSignSetStore();
// The row and column tables, allocated (zeroed) on first use; each sets its need-defaults
// flag when it allocates. The store must exist.
TSignRowItem* SignRowTable();
TSignColumnItem* SignColumnTable();
// True when the store exists and its sign frame was set (LimitsChanged).
bool SignFrameIsSet();
// The kind placed on the sheet (0 rows signs, 1 column signs); nothing without a store.
void SetSignMatrixKind(uint16_t kind);

// ---- Derived quantities (32-bit floating point, from the settings) -----------------------

// PlateHeight - MarginTop - MarginBottom.
float SignUsableHeight(const TSignSetParams& p);
// PlateWidth - MarginLeft - MarginRight.
float SignUsableWidth(const TSignSetParams& p);
// The text height total of a rows sign: the usable height x TextPercent / 100.
float SignTextTotal(const TSignSetParams& p);
// The gap total of a rows sign: the usable height x (100 - TextPercent) / 100.
float RowGapTotal(const TSignSetParams& p);
// The usable height less header and gap (when HeaderHeight > 0) and less footer and gap
// (when FooterHeight > 0).
float UsableColumnHeight(const TSignSetParams& p);
// UsableColumnHeight / SignsPerColumn x TextPercent / 100.
float ColumnSignHeightFromPercent(const TSignSetParams& p);
// UsableColumnHeight / (SignsPerColumn - 1) x (1 - TextPercent / 100); 0 for a column of
// one sign (there is no gap between signs to size).
float ColumnSignGapFromPercent(const TSignSetParams& p);

// ---- Default tables ----------------------------------------------------------------------

// Every one of the 4001 rows: factor 1, height = usable height / (RowCount x 100 /
// TextPercent), gap = (usable height - RowCount x height) / RowCount, both free.
void DefaultSignRows(const TSignSetParams& p, TSignRowItem* rows);
// Raises ColumnCount to 1 when below, then every one of the 101 columns: width = usable
// width x share / ColumnCount, gap = (usable width - ColumnCount x width) / (ColumnCount
// - 1) (0 for one column), both free, alignment 'Z'.
void DefaultSignColumns(TSignSetParams& p, float share, TSignColumnItem* columns);

}  // namespace zevo
