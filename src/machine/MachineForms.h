// The parameter forms of the machine pages: one form over the rows a machine type shows,
// each row keeping the value it was shown with and how to store a changed one.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/MachineSections.h"
#include "core/Messages.h"
#include "ui/ParamForms.h"

namespace zevo {
namespace machineforms {

inline constexpr uint8_t kFormCancelled = 3;
inline constexpr uint8_t kFormFieldKey = 9;  // F2 or the middle button
inline constexpr int16_t kCaptionLength = 39;

// The length unit of the pages; a factor of 0 or below (a damaged record) counts as 1.
inline float Factor(const TMachineRecord& m) { return m.LengthUnitFactor > 0.0f ? m.LengthUnitFactor : 1.0f; }

// Row sets: one bit per row number (from 1).
inline constexpr uint32_t Rows(std::initializer_list<int> rows) {
    uint32_t mask = 0;
    for (int r : rows) mask |= 1u << r;
    return mask;
}
inline constexpr uint32_t RowRange(int first, int last) {
    uint32_t mask = 0;
    for (int r = first; r <= last; ++r) mask |= 1u << r;
    return mask;
}

inline uint8_t YesNo(float value) { return value == 1.0f ? 'J' : 'N'; }

// One parameter form over the rows a machine type shows (rows from 1, the form keeps
// their order). Each row keeps the value it was shown with and how to store a changed one.
class MaskedForm {
public:
    explicit MaskedForm(uint32_t mask) : mask_(mask) {}

    bool Shown(int row) const { return (mask_ & (1u << row)) != 0; }

    void YesNoRow(int row, int16_t caption, uint8_t value, std::function<void(uint8_t)> store) {
        Add(row, MakeYesNoField(Caption(caption), value == 'J', 5),
            [store](const TParamField& f) { store(YesNo(f.Value)); });
    }
    void IntRow(int row, int16_t caption, float value, float minimum, float maximum, uint8_t width,
                std::function<void(int32_t)> store) {
        Add(row, MakeParamField(Caption(caption), 'I', width, value, minimum, maximum),
            [store](const TParamField& f) { store(static_cast<int32_t>(f.Value)); });
    }
    // A number shown divided by scale and stored multiplied by it; its limits, given in
    // millimetres, are divided as well.
    void NumberRow(int row, int16_t caption, float value, float minimum, float maximum, float scale,
                   std::function<void(float)> store, uint8_t decimals = 3) {
        Add(row, MakeParamField(Caption(caption), 'S', 8, value / scale, minimum / scale, maximum / scale, decimals),
            [store, scale](const TParamField& f) { store(f.Value * scale); });
    }
    void ChoiceRow(int row, int16_t caption, float value, const std::vector<std::string>& items,
                   std::function<void(int32_t)> store) {
        Add(row, MakeChoiceField(Caption(caption), value, items),
            [store](const TParamField& f) { store(static_cast<int32_t>(f.Value)); });
    }

    void Run(int16_t caption, const char* picture = nullptr, int16_t width = 0, int16_t height = 0) {
        const std::string text = GetMessageText(caption, -kCaptionLength);
        if (picture != nullptr) RunParameterFormPictured(text, form_, Count(), picture, width, height);
        else RunParameterFormPlain(text, form_, Count());
    }

    uint8_t Exit() const { return ExitCode(form_); }
    bool Cancelled() const { return ExitCode(form_) == kFormCancelled; }
    // Neither cancelled nor left unchanged: the page's common rule for writing section 22.
    bool Accepted() const { return !Cancelled() && Changed(form_) != 0; }
    // The row current at the end, 0 when none of the shown rows.
    int LastRow() const {
        const int index = static_cast<int>(LastField(form_)) - 1;
        return index >= 0 && index < Count() ? rows_[index].number : 0;
    }
    bool LeftWithFieldKey(int row) const { return ExitCode(form_) == kFormFieldKey && LastRow() == row; }
    float Value(int row) const {
        for (int i = 0; i < Count(); ++i)
            if (rows_[i].number == row) return form_[i].Value;
        return 0.0f;
    }
    bool ValueChanged(int row) const {
        for (int i = 0; i < Count(); ++i)
            if (rows_[i].number == row) return form_[i].Value != rows_[i].shown;
        return false;
    }
    // Stores every shown row whose value differs from the one it was shown with.
    void StoreChanged() {
        for (int i = 0; i < Count(); ++i)
            if (form_[i].Value != rows_[i].shown) rows_[i].store(form_[i]);
    }

private:
    struct Row {
        int number;
        float shown;
        std::function<void(const TParamField&)> store;
    };
    static std::string Caption(int16_t caption) { return GetMessageText(caption, -kCaptionLength); }
    int Count() const { return static_cast<int>(rows_.size()); }
    void Add(int row, const TParamField& field, std::function<void(const TParamField&)> store) {
        if (!Shown(row) || Count() >= kParamFormFields - 1) {
            // A choice row not shown frees its list here: only a form run frees it.
            if (field.Kind == 'A') delete field.ChoiceList;
            return;
        }
        form_[Count()] = field;
        rows_.push_back(Row{row, field.Value, std::move(store)});
    }

    uint32_t mask_;
    TParamForm form_{};
    std::vector<Row> rows_;
};

}  // namespace machineforms
}  // namespace zevo
