#include "reliefformats/PackedRelief.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/Messages.h"
#include "core/ReliefFiles.h"
#include "core/ReliefHeader.h"
#include "core/ReliefWorkFiles.h"
#include "platform/Files.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

constexpr int32_t kMaxRunCells = 64;
constexpr int16_t kMsgUnpackError = 5437;
constexpr int32_t kMaxDelta = 127;
constexpr size_t kStreamBlock = 1 << 16;

void Put16(std::vector<uint8_t>& out, int32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void PutFloat(std::vector<uint8_t>& out, float f) {
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    out.insert(out.end(), b, b + 4);
}
void PutString(std::vector<uint8_t>& out, const std::string& s) {
    out.push_back(static_cast<uint8_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

void PackHeader(const TReliefHeader& h, std::vector<uint8_t>& out) {
    if (h.Format != 0) { out.push_back(1); Put16(out, h.Format); }
    if (h.HeightKind != 0) { out.push_back(2); Put16(out, h.HeightKind); }
    out.push_back(3); Put16(out, h.Rows);
    out.push_back(4); Put16(out, h.Columns);
    if (h.MinRaw != 0) { out.push_back(5); Put16(out, h.MinRaw); }
    out.push_back(6); Put16(out, h.MaxRaw);
    out.push_back(7); PutFloat(out, h.CellSizeX);
    out.push_back(8); PutFloat(out, h.CellSizeY);
    out.push_back(9); PutFloat(out, h.ZStep);
    if (h.OriginX != 0.0f) { out.push_back(10); PutFloat(out, h.OriginX); }
    if (h.OriginY != 0.0f) { out.push_back(11); PutFloat(out, h.OriginY); }
    if (h.OriginZ != 0.0f) { out.push_back(12); PutFloat(out, h.OriginZ); }
    const std::string code = h.Code.str(), title = h.Title.str();
    if (!code.empty()) { out.push_back(13); PutString(out, code); }
    if (!title.empty()) { out.push_back(14); PutString(out, title); }
    out.push_back(kHeaderEndCode);
}

// Byte source over a file read in blocks, or over memory.
class ByteSource {
public:
    ByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Blocks of at most kStreamBlock bytes, no larger than the file (fileSize) needs.
    ByteSource(std::FILE* f, long fileSize)
        : file_(f), blockSize_(static_cast<size_t>(std::clamp<long>(fileSize, 1, kStreamBlock))),
          block_(new uint8_t[blockSize_]) {}
    // -1 at the end of the data.
    int Get() {
        if (pos_ >= size_ && !Refill()) return -1;
        return data_[pos_++];
    }
    int Peek() {
        if (pos_ >= size_ && !Refill()) return -1;
        return data_[pos_];
    }
    // A 16-bit value needs both bytes; false (nothing taken) at the end of the data.
    bool Get16(int16_t& v) {
        const int lo = Get();
        if (lo < 0) return false;
        const int hi = Get();
        if (hi < 0) return false;
        v = static_cast<int16_t>(lo | (hi << 8));
        return true;
    }
    bool GetBytes(uint8_t* out, size_t n) {
        for (size_t k = 0; k < n; ++k) {
            const int b = Get();
            if (b < 0) return false;
            out[k] = static_cast<uint8_t>(b);
        }
        return true;
    }

private:
    bool Refill() {
        if (!file_) return false;
        const size_t n = std::fread(block_.get(), 1, blockSize_, file_);
        data_ = block_.get();
        size_ = n;
        pos_ = 0;
        return n > 0;
    }
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    std::FILE* file_ = nullptr;
    size_t blockSize_ = 0;
    std::unique_ptr<uint8_t[]> block_;
};

void ParseHeader(ByteSource& in, TReliefHeader& h) {
    h = TReliefHeader{};
    for (;;) {
        const int tag = in.Peek();
        if (tag < 0) break;
        const bool known = (tag >= 1 && tag <= 14) || tag == kHeaderEndCode;
        if (!known) break;
        in.Get();
        if (tag == kHeaderEndCode) break;
        int16_t v = 0;
        uint8_t f[4];
        float x = 0.0f;
        if (tag <= 6) {
            if (!in.Get16(v)) break;
        } else if (tag <= 12) {
            if (!in.GetBytes(f, 4)) break;
            std::memcpy(&x, f, 4);
        }
        switch (tag) {
            case 1: h.Format = static_cast<uint8_t>(v & 0xFF); break;
            case 2: h.HeightKind = static_cast<uint8_t>(v & 0xFF); break;
            case 3: h.Rows = static_cast<uint16_t>(v); break;
            case 4: h.Columns = static_cast<uint16_t>(v); break;
            case 5: h.MinRaw = v; break;
            case 6: h.MaxRaw = v; break;
            case 7: h.CellSizeX = x; break;
            case 8: h.CellSizeY = x; break;
            case 9: h.ZStep = x; break;
            case 10: h.OriginX = x; break;
            case 11: h.OriginY = x; break;
            case 12: h.OriginZ = x; break;
            default: {
                const int n = in.Get();
                if (n < 0) return;
                std::string s;
                for (int k = 0; k < n; ++k) {
                    const int c = in.Get();
                    if (c < 0) break;
                    s.push_back(static_cast<char>(c));
                }
                if (tag == 13) h.Code = s; else h.Title = s;
            }
        }
    }
}

// Decodes the rows; rowOut receives every finished row (Columns cells). False when a
// packed row was cut short by the next row (it is still given to rowOut). endedInRow tells
// whether the stream ended inside a row (given to rowOut with its missing cells 0).
bool DecodeRows(ByteSource& in, int32_t columns, int32_t maxRows, const std::function<void(const int16_t*)>& rowOut,
                bool pollEscape, bool& endedInRow) {
    endedInRow = false;
    std::vector<int16_t> row(static_cast<size_t>(std::max(columns, 1)), 0);
    bool open = false;       // a row is being built
    int32_t i = columns;     // next cell of the row being built
    int16_t v = 0;           // running value
    int32_t rows = 0;
    auto finish = [&]() -> bool {
        if (!open) return true;
        open = false;
        if (rows < maxRows) rowOut(row.data());
        ++rows;
        return rows < maxRows;
    };
    for (;;) {
        const int c = in.Get();
        if (c < 0) break;
        if (c == kPackedRowCode || c == kRawRowCode || c == kSameRowCode) {
            const bool cutShort = open && i < columns;
            if (!finish()) return !cutShort;
            if (cutShort) return false;
            open = true;
            if (c == kPackedRowCode) {
                std::fill(row.begin(), row.end(), int16_t{0});
                int16_t first = 0;
                const bool got = in.Get16(first);
                v = first;
                if (columns > 0) row[0] = first;
                i = 1;
                if (!got) break;
                if (pollEscape && EscapePressed()) break;
            } else if (c == kRawRowCode) {
                std::fill(row.begin(), row.end(), int16_t{0});
                for (i = 0; i < columns; ++i) {
                    int16_t cell = 0;
                    if (!in.Get16(cell)) break;
                    row[static_cast<size_t>(i)] = cell;
                    v = cell;
                }
                i = columns;
            } else {
                i = columns;
            }
        } else if (c < kDeltaRunCode) {
            // One absolute value; with no cell left in the row (or no row begun) it is
            // ignored.
            int16_t cell = 0;
            if (!in.Get16(cell)) break;
            if (!open || i >= columns) continue;
            v = cell;
            row[static_cast<size_t>(i++)] = cell;
        } else if (c < 0xC0) {
            // A delta or repeat run fills the row up to its end at most. A repeat run is
            // cut there; a delta run reaching past it marks a damaged stream, since its
            // further deltas are not consumed and would be read as codes.
            const bool deltas = c < kRepeatRunCode;
            int n = (c & 0x3F) + 1;
            while (n > 0 && open && i < columns) {
                if (deltas) {
                    const int d = in.Get();
                    if (d < 0) break;
                    v = static_cast<int16_t>(v + static_cast<int8_t>(d));
                }
                row[static_cast<size_t>(i++)] = v;
                --n;
            }
            if (deltas && n > 0 && (!open || i >= columns)) {
                finish();
                return false;
            }
        }
    }
    endedInRow = open && i < columns && rows < maxRows;
    finish();
    return true;
}

void WidenRange(const int16_t* cells, int32_t columns, int16_t& lo, int16_t& hi) {
    for (int32_t k = 0; k < columns; ++k) {
        lo = std::min(lo, cells[k]);
        hi = std::max(hi, cells[k]);
    }
}

// The header check and the decoding shared by the file reader and UnpackReliefBytes;
// writeHeader puts the header at the start of the output, writeRow appends a row.
bool Unpack(ByteSource& in, const std::function<void(const TReliefHeader&)>& writeHeader,
            const std::function<void(const int16_t*, int32_t)>& writeRow, bool pollEscape, bool& endedInRow) {
    TReliefHeader h;
    ParseHeader(in, h);
    ValidateReliefHeader(h);
    const bool computeRange = h.HeightKind == kHeightKindRepaired;
    if (computeRange) {
        h.HeightKind = kHeightKindRaw;
        h.MinRaw = 32767;
        h.MaxRaw = -32767;
    }
    writeHeader(h);
    const int32_t columns = h.Columns;
    const bool whole = DecodeRows(
        in, columns, h.Rows,
        [&](const int16_t* cells) {
            if (computeRange) WidenRange(cells, columns, h.MinRaw, h.MaxRaw);
            writeRow(cells, columns);
        },
        pollEscape, endedInRow);
    if (computeRange) writeHeader(h);
    return whole;
}

}  // namespace

void PackReliefRow(const int16_t* cells, int32_t columns, std::vector<uint8_t>& out) {
    const size_t start = out.size();
    out.push_back(kPackedRowCode);
    Put16(out, columns > 0 ? cells[0] : 0);
    int32_t j = 1;
    while (j < columns) {
        int32_t count = 0, zeros = 0;
        bool delta = false;
        int32_t prev = cells[j - 1];
        while (j + count < columns && count < kMaxRunCells) {
            const int32_t c = cells[j + count];
            const int32_t d = c - prev;
            if (d > kMaxDelta || d < -kMaxDelta) break;
            if (d == 0) {
                if (delta && zeros > 0) {
                    count -= zeros;
                    break;
                }
                ++zeros;
            } else {
                if (!delta && count > 0) break;
                delta = true;
                zeros = 0;
            }
            ++count;
            prev = c;
        }
        if (count == 0) {
            out.push_back(kAbsoluteCellCode);
            Put16(out, cells[j]);
            ++j;
        } else if (!delta) {
            out.push_back(static_cast<uint8_t>(kRepeatRunCode + count - 1));
            j += count;
        } else {
            out.push_back(static_cast<uint8_t>(kDeltaRunCode + count - 1));
            for (int32_t k = 0; k < count; ++k)
                out.push_back(static_cast<uint8_t>(static_cast<int8_t>(cells[j + k] - cells[j + k - 1])));
            j += count;
        }
    }
    if (out.size() - start > 2 * static_cast<size_t>(columns)) {
        out.resize(start);
        out.push_back(kRawRowCode);
        for (int32_t k = 0; k < columns; ++k) Put16(out, cells[k]);
    }
}

bool WritePackedRelief(const std::string& reliefFile, const std::string& packedFile) {
    std::FILE* in = std::fopen(platform::MapPath(reliefFile).c_str(), "rb");
    if (!in) {
        CalcErrorCode = kErrReset;
        return false;
    }
    TReliefHeader h;
    if (std::fread(&h, 1, sizeof h, in) != sizeof h) {
        std::fclose(in);
        return false;
    }
    ValidateReliefHeader(h);
    h.Format = kReliefFormat16;
    // The packed stream is built whole in memory and then written through the save
    // temporary, so that the packed file is either the old one or the new one.
    std::vector<uint8_t> packed;
    PackHeader(h, packed);
    const int32_t columns = h.Columns;
    std::vector<int16_t> current(static_cast<size_t>(columns)), previous(static_cast<size_t>(columns));
    bool whole = true;
    StartProgress(h.Rows);
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (std::fread(current.data(), 2, current.size(), in) != current.size()) {
            // A relief cut short is not saved: its packed file would name rows it lacks.
            CalcErrorCode = kErrBlock;
            whole = false;
            break;
        }
        if (r > 0 && current == previous)
            packed.push_back(kSameRowCode);
        else
            PackReliefRow(current.data(), columns, packed);
        std::swap(current, previous);
        StepProgressBar(r + 1);
        if (EscapePressed()) {
            whole = false;
            break;
        }
    }
    std::fclose(in);
    if (!whole) return false;
    if (!WriteFileThroughTemporary(packedFile, packed, true)) {
        if (CalcErrorCode == 0) CalcErrorCode = kErrBlock;
        return false;
    }
    return true;
}

TUnpackResult UnpackReliefBytes(const uint8_t* data, size_t size) {
    TUnpackResult result;
    if (size <= 1) return result;
    ByteSource in(data, size);
    result.Damaged = !Unpack(
        in,
        [&](const TReliefHeader& h) {
            if (result.Relief.size() < sizeof h) result.Relief.resize(sizeof h);
            std::memcpy(result.Relief.data(), &h, sizeof h);
        },
        [&](const int16_t* cells, int32_t columns) {
            const auto* b = reinterpret_cast<const uint8_t*>(cells);
            result.Relief.insert(result.Relief.end(), b, b + 2 * static_cast<size_t>(columns));
        },
        false, result.Cut);
    return result;
}

bool ReadPackedRelief(const std::string& packedFile, const std::string& reliefFile, bool report) {
    std::FILE* in = std::fopen(platform::MapPath(packedFile).c_str(), "rb");
    if (!in) {
        CalcErrorCode = kErrReset;
        return true;
    }
    std::fseek(in, 0, SEEK_END);
    const long size = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    if (size <= 1) {
        std::fclose(in);
        return true;
    }
    {
        // The header names the size of the relief: a few bytes of same-row codes can ask
        // for gigabytes, so the size is judged before the relief file is created.
        ByteSource header(in, size);
        TReliefHeader h;
        ParseHeader(header, h);  // the repair (and its warning) comes with the decoding; it keeps the size
        const bool fits = report ? ReliefSizeAccepted(packedFile, h.Rows, h.Columns)
                                 : ReliefSizeFits(h.Rows, h.Columns);
        std::fseek(in, 0, SEEK_SET);
        if (!fits) {
            std::fclose(in);
            return false;
        }
    }
    std::FILE* out = std::fopen(platform::MapPath(reliefFile).c_str(), "wb");
    if (!out) {
        std::fclose(in);
        CalcErrorCode = kErrRewrite;
        return true;
    }
    ByteSource source(in, size);
    bool ok = true;
    bool endedInRow = false;
    const bool whole = Unpack(
        source,
        [&](const TReliefHeader& h) {
            const long at = std::ftell(out);
            std::fseek(out, 0, SEEK_SET);
            ok = ok && std::fwrite(&h, 1, sizeof h, out) == sizeof h;
            if (at > 0) std::fseek(out, at, SEEK_SET);
        },
        [&](const int16_t* cells, int32_t columns) {
            ok = ok && std::fwrite(cells, 2, static_cast<size_t>(columns), out) == static_cast<size_t>(columns);
        },
        true, endedInRow);
    std::fclose(in);
    if (std::fclose(out) != 0) ok = false;
    if (!ok) CalcErrorCode = kErrBlock;
    if (!whole) ShowWarning(GetMessageText(kMsgUnpackError, -39));
    // A stream that ends inside a row leaves its last cells 0: the user decides whether that
    // relief is taken.
    if (endedInRow && report)
        return AskYesNo(GetMessageText(kMsgReadInPart, -39) + "\r\n" + packedFile + "\r\n" +
                        GetMessageText(kMsgKeepPartRead, -39));
    return true;
}

}  // namespace zevo
