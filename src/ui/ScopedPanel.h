// A guard that closes a popup panel (ui/Panels.h) when the scope that opened it ends.
#pragma once

#include <cstdint>

#include "ui/Panels.h"

namespace zevo {

// Closes a panel when the scope that opened it ends, however it is left (an exception
// included), so that neither its save-under picture nor (for a panel opened with a
// repaint routine) its repaint entry outlives that scope. A panel closed before is left
// alone; the panel may be opened after the guard is made.
class TScopedPanel {
public:
    enum TClose : uint8_t { kPlain, kWithRepaint };
    explicit TScopedPanel(TPopupPanel& panel, TClose close = kPlain) : panel_(panel), close_(close) {}
    TScopedPanel(const TScopedPanel&) = delete;
    TScopedPanel& operator=(const TScopedPanel&) = delete;
    ~TScopedPanel() {
        if (!panel_.SavedScreen) return;
        if (close_ == kWithRepaint)
            ClosePanelWithCallback(panel_);
        else
            ClosePanel(panel_);
    }

private:
    TPopupPanel& panel_;
    TClose close_;
};

}  // namespace zevo
