#include "core/NameList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zevo {
namespace {

std::vector<std::string> Sorted(const std::vector<std::string>& names, int16_t nextIndex) {
    std::vector<TNameEntry> list(names.begin(), names.end());
    SortNameList(list.data(), nextIndex);
    return std::vector<std::string>(list.begin(), list.end());
}

TEST(NameListTest, NamesAreSortedByTheirUpperCaseFormAndKeepTheirCase) {
    EXPECT_EQ(Sorted({"b.lg1", "A.SLD", "a.lg1", "C.h2r"}, 5),
              (std::vector<std::string>{"a.lg1", "A.SLD", "b.lg1", "C.h2r"}));
    // Equal keys keep their order.
    EXPECT_EQ(Sorted({"x.LG1", "X.lg1", "a"}, 4), (std::vector<std::string>{"a", "x.LG1", "X.lg1"}));
    // Only the first nextIndex - 1 names take part.
    EXPECT_EQ(Sorted({"c", "b", "a"}, 3), (std::vector<std::string>{"b", "c", "a"}));
    // One name (next index 2) or none: nothing changes.
    EXPECT_EQ(Sorted({"z", "a"}, 2), (std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(Sorted({"z", "a"}, 1), (std::vector<std::string>{"z", "a"}));
}

}  // namespace
}  // namespace zevo
