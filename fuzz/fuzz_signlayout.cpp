// Fuzz target for sign layout files (".SLA"): every input is taken apart. A file that is
// read has counts inside the tables (1 ... 4001 rows; 1 ... 100 columns whose signs make
// at most 4000 lines) and exactly the items its counts ask for; written again it gives
// back the same bytes (a columns file of the old count gives its ColumnCount items).
// Then the bytes are applied as a read file would be: a refused or unknown file leaves
// section 68 as it was.
// Seeds: tests/fixtures/broken/signlayout.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "signs/SignLayoutFiles.h"
#include "signs/SignSetStore.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

std::vector<uint8_t> Section() {
    zevo::TSignSetParams p{};
    zevo::ReadParamSection(zevo::kSignLayoutSection, &p, sizeof p);
    const auto* b = reinterpret_cast<const uint8_t*>(&p);
    return {b, b + sizeof p};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "signlayout");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zevo;
    fuzz::StartFuzzInput(1);
    const std::vector<uint8_t> bytes(data, data + size);
    TSignLayoutData d;
    const TSignLayoutCheck check = ParseSignLayout(bytes, d);
    if (check == TSignLayoutCheck::Ok) {
        const TSignSetParams& p = d.Params;
        const bool rows = d.Kind == 'S' || (d.Kind == 'M' && d.MatrixKind == 0);
        if (rows) {
            if (p.RowCount < 1 || p.RowCount > kSignRowItems || d.Rows.size() != static_cast<size_t>(p.RowCount))
                std::abort();
        } else {
            if (p.ColumnCount < 1 || p.ColumnCount > kSignColumnItems - 1 || p.SignsPerColumn < 1 ||
                static_cast<int64_t>(p.ColumnCount) * p.SignsPerColumn > 4000 || d.Columns.empty() ||
                d.Columns.size() > static_cast<size_t>(kSignColumnItems))
                std::abort();
        }
        const bool fullColumns = d.Columns.size() == static_cast<size_t>(p.ColumnCount);
        std::vector<uint8_t> again;
        if (d.Kind == 'S') again = SignRowsLayoutBytes(p, d.Rows.data());
        if (d.Kind == 'K' && fullColumns) again = SignColumnsLayoutBytes(p, d.Columns.data(), d.SignHeight, d.SignGap);
        if (d.Kind == 'M' && (rows || fullColumns))
            again = SignMatrixLayoutBytes(p, d.MatrixKind, d.Rows.data(), d.Columns.data(), d.SignHeight, d.SignGap);
        if (!again.empty() && again != bytes) std::abort();
    }
    const std::vector<uint8_t> before = Section();
    uint8_t kinds = 0;
    const bool applied = ApplySignLayoutBytes(bytes, kinds);
    if (applied != (check == TSignLayoutCheck::Ok)) std::abort();
    if (!applied && (kinds != 0 || Section() != before)) std::abort();
    DropSignSetStore();
    return 0;
}
