#include "ui/DialogLayout.h"

#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"

namespace zevo {

TestSeam<void(const TDialogLayout&)> DialogLaidOutTestSeam;

int GetSmallBoldTextWidth(const std::string& text) {
    if (text.empty() || !DrawDC) return 0;
    platform::SelectFont(DrawDC, SmallBoldFont);
    int width = 0, height = 0;
    const bool ok = platform::GetTextExtent(DrawDC, DosTextToAnsi(text), width, height);
    platform::SelectFont(DrawDC, DefaultFont);
    return ok ? width : 0;
}

int DialogTextWidth(const TDialogText& text) {
    switch (text.Font) {
        case TDialogFont::Label: return GetLabelTextWidth(text.Text);
        case TDialogFont::Small: return GetSmallTextWidth(text.Text);
        case TDialogFont::SmallBold: return GetSmallBoldTextWidth(text.Text);
        case TDialogFont::Cells: break;
    }
    return GetTextWidth(text.Text);
}

bool IsClipped(const TDialogText& text) { return text.Left + DialogTextWidth(text) > text.Right; }

}  // namespace zevo
