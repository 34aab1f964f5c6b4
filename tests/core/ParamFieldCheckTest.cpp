// The checker of a parameter section: the rules of each type at and beyond the ends of
// their ranges, the count it gives, that it touches nothing but the replaced values, and
// that it writes a section back only when it replaced a value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "core/ParamFieldCheck.h"
#include "core/ParamStore.h"
#include "support/ReadOnlyStore.h"

namespace zevo {
namespace {

using Bytes = std::vector<uint8_t>;

template <typename T>
Bytes BytesOf(T value) {
    Bytes b(sizeof value);
    std::memcpy(b.data(), &value, sizeof value);
    return b;
}

// Places in a record of each checked type, each at an odd place as in the store's packed
// records, with bytes of their own between the values.
constexpr size_t kU8 = 1, kI16 = 3, kI32 = 6, kF32 = 11, kArray = 16, kRecordSize = 29;

const TCheckedField kFields[] = {
    InRange(kU8, 1, 51, uint8_t{32}),
    InRange(kI16, -32768, 199, int16_t{-1}),
    InRange(kI32, 50, 9600, int32_t{300}),
    Positive(kF32, 0.01f),
    InRange(kArray, 1, 10, int16_t{6}, 3),
};

void Put(Bytes& record, size_t at, const Bytes& value) { std::copy(value.begin(), value.end(), record.begin() + at); }

// The record with every value in range and 0xA5 in the bytes between them.
Bytes GoodRecord() {
    Bytes r(kRecordSize, 0xA5);
    r[kU8] = 16;
    Put(r, kI16, BytesOf<int16_t>(12));
    Put(r, kI32, BytesOf<int32_t>(600));
    Put(r, kF32, BytesOf(0.5f));
    for (size_t i = 0; i < 3; ++i) Put(r, kArray + 2 * i, BytesOf<int16_t>(static_cast<int16_t>(1 + i)));
    return r;
}

TEST(ParamFieldCheckTest, ValuesInRangeStayAndOthersBecomeTheFactoryValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float largest = std::numeric_limits<float>::max();
    const struct {
        const char* what;
        size_t at;
        Bytes stored;
        Bytes checked;  // equal to stored: the value stays
    } kCases[] = {
        {"byte at the lower end", kU8, {1}, {1}},
        {"byte at the upper end", kU8, {51}, {51}},
        {"byte below", kU8, {0}, {32}},
        {"byte above", kU8, {52}, {32}},
        {"byte 255 (no sign)", kU8, {255}, {32}},
        {"16 bits at the lowest value", kI16, BytesOf<int16_t>(-32768), BytesOf<int16_t>(-32768)},
        {"16 bits at the upper end", kI16, BytesOf<int16_t>(199), BytesOf<int16_t>(199)},
        {"16 bits above", kI16, BytesOf<int16_t>(200), BytesOf<int16_t>(-1)},
        {"16 bits at the highest value", kI16, BytesOf<int16_t>(32767), BytesOf<int16_t>(-1)},
        {"32 bits at the lower end", kI32, BytesOf<int32_t>(50), BytesOf<int32_t>(50)},
        {"32 bits at the upper end", kI32, BytesOf<int32_t>(9600), BytesOf<int32_t>(9600)},
        {"32 bits below", kI32, BytesOf<int32_t>(49), BytesOf<int32_t>(300)},
        {"32 bits at the lowest value", kI32, BytesOf<int32_t>(INT32_MIN), BytesOf<int32_t>(300)},
        {"32 bits above", kI32, BytesOf<int32_t>(9601), BytesOf<int32_t>(300)},
        {"32 bits above in the high bytes only", kI32, BytesOf<int32_t>(0x10000 + 100), BytesOf<int32_t>(300)},
        {"float tiny", kF32, BytesOf(1e-30f), BytesOf(1e-30f)},
        {"float largest", kF32, BytesOf(largest), BytesOf(largest)},
        {"float zero", kF32, BytesOf(0.0f), BytesOf(0.01f)},
        {"float minus zero", kF32, BytesOf(-0.0f), BytesOf(0.01f)},
        {"float negative", kF32, BytesOf(-2.0f), BytesOf(0.01f)},
        {"float NaN", kF32, BytesOf(nan), BytesOf(0.01f)},
        {"float infinite", kF32, BytesOf(inf), BytesOf(0.01f)},
        {"float minus infinite", kF32, BytesOf(-inf), BytesOf(0.01f)},
        {"first of the array below", kArray, BytesOf<int16_t>(0), BytesOf<int16_t>(6)},
        {"last of the array above", kArray + 4, BytesOf<int16_t>(11), BytesOf<int16_t>(6)},
        {"last of the array at the upper end", kArray + 4, BytesOf<int16_t>(10), BytesOf<int16_t>(10)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Bytes record = GoodRecord();
        Put(record, c.at, c.stored);
        Bytes expected = GoodRecord();
        Put(expected, c.at, c.checked);
        EXPECT_EQ(CheckParamFields(record, kFields), c.stored == c.checked ? 0 : 1);
        EXPECT_EQ(record, expected);  // the value, and every byte around it as it was
    }
}

TEST(ParamFieldCheckTest, CountsEveryValueReplacedAndLeavesAFieldBeyondTheBytesAlone) {
    Bytes record(kRecordSize, 0);  // 0 lies below every range but the 16-bit one
    EXPECT_EQ(CheckParamFields(record, kFields), 1 + 1 + 1 + 3);
    Bytes expected(kRecordSize, 0);
    expected[kU8] = 32;
    Put(expected, kI32, BytesOf<int32_t>(300));
    Put(expected, kF32, BytesOf(0.01f));
    for (size_t i = 0; i < 3; ++i) Put(expected, kArray + 2 * i, BytesOf<int16_t>(6));
    EXPECT_EQ(record, expected);
    EXPECT_EQ(CheckParamFields(record, kFields), 0);

    // Fewer bytes than the table reaches (a section read only up to a value): the array
    // that reaches beyond them is left alone, the fields before it are checked.
    Bytes shortRecord(kArray + 4, 0);
    EXPECT_EQ(CheckParamFields(shortRecord, kFields), 3);
    EXPECT_EQ(Bytes(shortRecord.begin() + kArray, shortRecord.end()), Bytes(4, 0));
}

// A store block of zero bytes with the record at the start of section 46 (reserved: no
// routine reads it), in place of a loaded store while the object lives.
class CheckerStore {
public:
    static constexpr int16_t kSection = 46;

    explicit CheckerStore(const Bytes& record) : block_(kParamStoreSize, 0), kept_(ParamStore) {
        std::copy(record.begin(), record.end(), block_.begin() + ParamSectionOffset(kSection));
        ParamStore = block_.data();
    }
    ~CheckerStore() { ParamStore = kept_; }
    CheckerStore(const CheckerStore&) = delete;
    CheckerStore& operator=(const CheckerStore&) = delete;

    const Bytes& Block() const { return block_; }

private:
    Bytes block_;
    uint8_t* kept_;
};

TEST(ParamFieldCheckTest, SectionGetsTheReplacedValuesBackAndNothingElse) {
    Bytes record = GoodRecord();
    record[kU8] = 0;
    Put(record, kF32, BytesOf(std::numeric_limits<float>::quiet_NaN()));
    CheckerStore store(record);
    Bytes expected = store.Block();
    expected[static_cast<size_t>(ParamSectionOffset(CheckerStore::kSection)) + kU8] = 32;
    Put(expected, static_cast<size_t>(ParamSectionOffset(CheckerStore::kSection)) + kF32, BytesOf(0.01f));
    EXPECT_EQ(CheckParamSection(CheckerStore::kSection, kRecordSize, kFields), 2);
    EXPECT_EQ(store.Block(), expected);
}

TEST(ParamFieldCheckDeathTest, SectionIsNotWrittenWhenEveryValueIsInRange) {
    const CheckerStore good(GoodRecord());
    EXPECT_EXIT(
        {
            test::ReadOnlyStore store(good.Block());
            std::exit(CheckParamSection(CheckerStore::kSection, kRecordSize, kFields) == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The read-only store does catch a write: one value out of range ends the process.
    Bytes damaged = GoodRecord();
    damaged[kU8] = 0;
    const CheckerStore bad(damaged);
    EXPECT_EXIT(
        {
            test::ReadOnlyStore store(bad.Block());
            CheckParamSection(CheckerStore::kSection, kRecordSize, kFields);
            std::exit(0);
        },
        test::EndedAbnormally, "");
}

}  // namespace
}  // namespace zevo
