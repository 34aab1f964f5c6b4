/*
 * Shows a popup list of items, optionally beside a picture with explanation lines, and returns the
 * user's pick in the caller's TChoiceMenu. LayOut sizes and opens the panel, ComputeRects derives
 * the item rectangles from it, and DrawMenu paints them; a loop then polls the tracking step and
 * tests the cursor against those rectangles. TMenuRun carries the layout between these steps and
 * points to the caller's record, which also receives trimmed texts and a corrected position.
 * Choice ends as an item number, 0 for a cancel, -1 for a page key, -2 for a view event or -3 for
 * a press outside.
 */
#include "ui/ChoiceMenus.h"

#include <algorithm>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/BitmapFiles.h"
#include "ui/BitmapButtons.h"
#include "ui/DialogLayout.h"
#include "ui/PanelFaces.h"
#include "ui/PanelPictures.h"
#include "ui/Panels.h"
#include "ui/Pictures.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr uint8_t kArrowShapeSaved = 132;
constexpr uint8_t kSeparatorText = 1;
// As an item's first character it is dropped and the rest is drawn in one piece, without the split
// at a colon.
constexpr uint8_t kWholeTextMark = 136;
constexpr uint16_t kSeparatorColour = 7;

// What a run keeps besides the record: the panel, the rectangles (0 the caption's
// Abbruch button, 1 ... 26 the items) and the layout values.
struct TMenuRun {
    TChoiceMenu* menu = nullptr;
    int16_t itemHeight = 21;
    int16_t fontKind = 2;
    TPopupPanel panel;
    TScreenRect rects[kChoiceMenuItems + 1];
    int count = 1;             // items shown
    int cellWidth = 0;         // text width in character cells (W)
    int sideWidth = 0;
    int sideHeight = 0;
    int indent = 0;            // 24 with a picture column
    int highlighted = -1;      // the highlighted item, -1 none
    int firstIndex = 1;        // 0 with a caption: the Abbruch button is tested too
    bool hasCaption = false;
    bool hasPicture = false;
    bool hasSideArea = false;
};

// Must choose the font by the same test as DrawMenuText, or the layout would measure other widths
// than are drawn.
int MeasureText(const TMenuRun& run, const std::string& text) {
    return run.fontKind == kMenuSmallFont ? GetSmallTextWidth(text) : GetLabelTextWidth(text);
}

void DrawMenuText(const TMenuRun& run, int x, int y, const std::string& text) {
    if (run.fontKind == kMenuSmallFont)
        DrawSmallText(x, y, text);
    else
        DrawSmallBoldText(x, y, text);
}

// The high four bits of an item's state select its background and the low four its text colour:
// state 0x42 puts text in colour 1 on colour 3. Values without a case, 0 among them, take a
// default that depends on PanelStyle.
uint32_t BackgroundValue(const TMenuRun& run, uint8_t state) {
    switch (state & 0xF0) {
        case 0x20: return ColourNumberToColorRef(27);
        case 0x30: return ColourNumberToColorRef(28);
        case 0x40: return ColourNumberToColorRef(3);
        case 0x50: return ColourNumberToColorRef(12);
        case 0x60: return platform::MakeColour(210, 210, 255);
        case 0x70: return platform::MakeColour(220, 230, 238);
        case 0x80: return platform::MakeColour(235, 235, 235);
        default: return run.menu->PanelStyle == 5 ? ColourNumberToColorRef(509) : kGreyFaceColour;
    }
}

void SetItemTextColour(const TMenuRun& run, uint8_t state) {
    switch (state & 0x0F) {
        case 1: SetDrawColour(274); break;
        case 2: SetDrawColour(1); break;
        case 3: SetDrawColour(7); break;
        case 4: SetDrawColour(12); break;
        case 5: SetDrawColour(13); break;
        case 6: SetDrawColour(3); break;
        case 7: SetDrawColour(8); break;
        case 8: SetDrawColourRgb(platform::MakeColour(100, 100, 180)); break;
        default: SetDrawColour(run.menu->PanelStyle == 5 ? 509 : 260); break;
    }
}

// ---- Layout ------------------------------------------------------------------------------

void LayOut(TMenuRun& run, int minimumWidth) {
    TChoiceMenu& menu = *run.menu;
    HideSoftwareCursor();
    const int maxX = ScreenWidth - 1;

    // Side area: the picture, then the explanation lines below it.
    run.hasPicture = !menu.PictureFile.empty() && menu.PictureWidth > 0 && menu.PictureHeight > 0;
    run.hasSideArea = run.hasPicture || menu.InfoLines != nullptr;
    run.sideWidth = 0;
    run.sideHeight = 0;
    if (run.hasPicture) {
        run.sideWidth = menu.PictureWidth + 4;
        run.sideHeight = menu.PictureHeight + 4;
    }
    // A 100 x 80 picture gives 104 x 84 and then a height of 92; explanation lines up to the third
    // add 3 * 16, making 140.
    run.sideHeight += 8;
    if (menu.InfoLines) {
        // Empty lines are drawn as gaps that keep their places, so the side area reaches
        // down to the last non-empty line (counting only the non-empty ones would leave
        // the lower lines outside the panel and its save-under).
        int lines = 0;
        for (int i = 0; i < kChoiceMenuInfoLines; ++i) {
            const auto& line = (*menu.InfoLines)[i];
            if (line.empty()) continue;
            lines = i + 1;
            run.sideWidth = std::max(run.sideWidth, MeasureText(run, line.str()) + 12);
        }
        run.sideHeight += 16 * lines;
    }
    if (run.sideWidth > 0) run.sideWidth += 8;

    // Items shown: up to the last non-empty text, at least one.
    run.count = 1;
    // Searches from the back, so an empty text between others keeps its row.
    for (int i = kChoiceMenuItems; i >= 2; --i) {
        if (!menu.Items[i - 1].empty()) {
            run.count = i;
            break;
        }
    }
    // Trimmed only after counting: a last item of nothing but blanks still has its row.
    for (int i = 0; i < run.count; ++i) {
        std::string text = menu.Items[i].str();
        TrimTrailingBlanks(text);
        menu.Items[i] = text;
    }

    const bool pictureColumn = std::any_of(std::begin(menu.ItemPictures), std::end(menu.ItemPictures),
                                           [](const ShortString<16>& name) { return !name.empty(); });
    run.indent = pictureColumn ? 24 : 0;
    int textWidth = MeasureText(run, menu.Title.str()) + 24;
    for (const auto& item : menu.Items)
        textWidth = std::max(textWidth, MeasureText(run, item.str()) + (pictureColumn ? 22 : 0));
    // Rounds up to whole cells of 8 pixels and adds one spare: 96 pixels need 13 cells, 100 need
    // 14.
    run.cellWidth = textWidth % 8 != 0 ? textWidth / 8 + 2 : textWidth / 8 + 1;

    if (menu.X < 0) menu.X = 0;
    // The panel may start at 16 only when it begins more than 10 pixels left of MenuPanelLeft;
    // otherwise 66 is the highest position.
    const int16_t lowestTop = menu.X + 10 < MenuPanelLeft ? 16 : 66;
    if (menu.Y < lowestTop) menu.Y = lowestTop;

    int panelWidth = (run.cellWidth + 2) * 8 + run.sideWidth;
    // Widening goes through the cell count so that ComputeRects makes the items wider too. The
    // division rounds down: 176 without a side area gives 20 cells and exactly 176 pixels, and 180
    // gives the same.
    if (panelWidth < minimumWidth) {
        run.cellWidth = (minimumWidth - run.sideWidth) / 8 - 2;
        panelWidth = (run.cellWidth + 2) * 8 + run.sideWidth;
    }
    run.hasCaption = !menu.Title.empty();
    int left = menu.X, right = menu.X + panelWidth;
    const int height = std::max(run.count * run.itemHeight + 8, run.sideHeight);
    int top = menu.Y, bottom = menu.Y + height + (run.hasCaption ? 24 : 0);
    // A panel that would cross the right or bottom edge is moved back, not shrunk. X and Y of the
    // record do not follow this move.
    if (right > maxX) {
        left -= right - maxX;
        right = maxX;
    }
    if (bottom > ScreenHeight) {
        top -= bottom - ScreenHeight;
        bottom = ScreenHeight;
    }

    TPopupPanel& panel = run.panel;
    panel.X1 = static_cast<int16_t>(left);
    panel.X2 = static_cast<int16_t>(right);
    panel.Y1 = static_cast<int16_t>(top);
    panel.Y2 = static_cast<int16_t>(bottom);
    panel.Rows = static_cast<int16_t>((bottom - top) / 16 + 1);
    panel.CellAligned = 0;
    OpenPanel(panel);
    run.firstIndex = run.hasCaption ? 0 : 1;
}

void ComputeRects(TMenuRun& run) {
    // Everything is derived from the panel's present position, so a second call after DragPanel is
    // enough to move all rectangles.
    const TPopupPanel& p = run.panel;
    TScreenRect& cancel = run.rects[0];
    cancel = TScreenRect{};
    if (run.hasCaption)
        cancel = TScreenRect{1, static_cast<int16_t>(p.X2 - 26), static_cast<int16_t>(p.Y1 + 4),
                             static_cast<int16_t>(p.X2 - 3), static_cast<int16_t>(p.Y1 + 26)};
    const int areaTop = p.Y1 + (run.hasCaption ? 24 : 0);
    // The items sit at the panel's right, leaving the side area free on the left. With 14 cells
    // they take 120 of the 128 pixels that the panel has beside the side area.
    const int right = p.X2 - 5, left = right - (run.cellWidth + 1) * 8;
    for (int i = 1; i <= kChoiceMenuItems; ++i) {
        TScreenRect& r = run.rects[i];
        if (i > run.count) {
            r = TScreenRect{};
            continue;
        }
        // With a caption and 21-pixel rows, item 3 begins at Y1 + 24 + 4 + 42. The bottom of one
        // item is the top of the next.
        const int top = areaTop + 4 + run.itemHeight * (i - 1);
        r = TScreenRect{1, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                        static_cast<int16_t>(top + run.itemHeight)};
    }
}

// The first rectangle from the first index up to the last item that holds the cursor;
// -1 for none.
int HitTest(const TMenuRun& run) {
    // Without a caption the search starts at 1, so 0 can only mean the Abbruch button. Empty rows
    // and separators are items like the others here and can be returned.
    for (int i = run.firstIndex; i <= run.count; ++i)
        if (IsCursorInRect(run.rects[i])) return i;
    return -1;
}

// ---- Drawing ---------------------------------------------------------------------------------

void DrawItem(const TMenuRun& run, int i) {
    const TChoiceMenu& menu = *run.menu;
    const TScreenRect& r = run.rects[i];
    const uint8_t state = menu.ItemStates[i - 1];
    // The fill leaves the left, top and right border lines alone, so it does not remove a
    // highlight; RemoveHighlight repaints the frame for that.
    FillRectangleRgb(r.X1 + 1, r.Y1 + 1, r.X2 - 1, r.Y2, BackgroundValue(run, state));
    const int mid = (r.Y1 + r.Y2) / 2;
    if (!menu.ItemPictures[i - 1].empty())
        DrawBitmapResource(r.X1 + 6, mid - 8, 16, 16, menu.ItemPictures[i - 1].str(), platform::SRCCOPY);
    SetItemTextColour(run, state);
    const std::string text = menu.Items[i - 1].str();
    const int x = r.X1 + run.indent + 6;
    // This test comes before the colon search: "Scale 1:100" would be split into "Scale 1:" at the
    // left and "100" at the right, and the mark keeps it whole.
    if (!text.empty() && static_cast<uint8_t>(text[0]) == kWholeTextMark) {
        DrawMenuText(run, x, mid - 4, text.substr(1));
    } else if (text.size() == 1 && static_cast<uint8_t>(text[0]) == kSeparatorText) {
        SetLineStyle(0, 0xFFFF, 1);
        SetPenColourNumber(kSeparatorColour);
        SetCopyMode();
        DrawLine(r.X1 + 4, mid, r.X2 - 4, mid);
    } else if (const size_t colon = text.find(':'); colon != std::string::npos) {
        DrawMenuText(run, x, mid - 4, text.substr(0, colon + 1));
        // The part behind the first colon is set against the right edge. The alignment is put back
        // afterwards because the other texts count on the left one.
        SetTextAlignment(2, 2);
        DrawMenuText(run, run.panel.X2 - 10, mid - 4, text.substr(colon + 1));
        SetTextAlignment(0, 2);
    } else {
        DrawMenuText(run, x, mid - 4, text);
    }
}

void DrawHighlight(const TMenuRun& run, int i) {
    const TScreenRect& r = run.rects[i];
    SetLineStyle(0, 0xFFFF, 1);
    SetCopyMode();
    SetPenColourNumber(274);
    MoveToPoint(r.X1, r.Y2);
    LineToPoint(r.X2, r.Y2);
    LineToPoint(r.X2, r.Y1);
    SetPenColourNumber(261);
    MoveToPoint(r.X2 - 2, r.Y1);
    LineToPoint(r.X1 + 1, r.Y1);
    LineToPoint(r.X1 + 1, r.Y2 - 2);
}

void RemoveHighlight(const TMenuRun& run, int i) {
    const TScreenRect& r = run.rects[i];
    SetLineStyle(0, 0xFFFF, 1);
    SetCopyMode();
    SetPenRgb(BackgroundValue(run, run.menu->ItemStates[i - 1]));
    DrawFrameRect(r.X1, r.Y1, r.X2, r.Y2);
    DrawItem(run, i);
}

void DrawSidePicture(const TMenuRun& run, int topOffset) {
    const TChoiceMenu& menu = *run.menu;
    const std::string file = menu.PictureFile.str();
    const int16_t x = static_cast<int16_t>(run.panel.X1 + 6);
    const int16_t y = static_cast<int16_t>(run.panel.Y1 + topOffset - 2);
    // The extension decides the way: .JPG, .GIF and .BMP files are scaled into the given size, an
    // .HPX file is drawn only when it exists, and a name with another extension or none is taken
    // as a named bitmap.
    const std::string extension = UpperExtension(file);
    if (extension == ".JPG" || extension == ".GIF" || extension == ".BMP") {
        const uint8_t viewEvent = ViewEvent;
        ViewEvent = 0;
        const TScreenRect box{1, x, y, static_cast<int16_t>(x + menu.PictureWidth),
                              static_cast<int16_t>(y + menu.PictureHeight)};
        DrawPictureFileScaled(file, box, 0);
        ViewEvent = viewEvent;
    } else if (extension == ".HPX") {
        if (FileExistsPlain(file))
            DrawBmpFile8(file, 0, x, 1.0f, y, menu.PictureWidth, menu.PictureHeight);
    } else {
        DrawBitmapResource(x, y, menu.PictureWidth, menu.PictureHeight, file, platform::SRCCOPY);
    }
}

void DrawMenu(TMenuRun& run) {
    const TChoiceMenu& menu = *run.menu;
    const TPopupPanel& p = run.panel;
    DrawPanelFace(p.X1, p.Y1, p.X2, p.Y2, menu.Title.str(), menu.PanelStyle, run.hasCaption ? run.rects[0].X1 : 0);
    const int topOffset = run.hasCaption ? 32 : 8;
    // A side area of no width (explanation lines all empty, no picture) gets no separator:
    // it would fall left of the panel, outside its save-under.
    if (run.hasSideArea && run.sideWidth > 0)
        DrawVerticalSeparator(p.X1 + run.sideWidth - 2, p.Y1 + topOffset - 4, p.Y2 - 4);
    if (run.hasPicture) DrawSidePicture(run, topOffset);
    if (menu.InfoLines) {
        SetDrawColour(274);
        for (int i = 0; i < kChoiceMenuInfoLines; ++i) {
            const auto& line = (*menu.InfoLines)[i];
            if (!line.empty())
                DrawMenuText(run, p.X1 + 12, p.Y1 + topOffset + 2 + menu.PictureHeight + 16 * i, line.str());
        }
    }
    if (run.hasCaption) {
        TScreenRect& cancel = run.rects[0];
        // DrawBitmapButton paints a bitmap only together with a caption; with both empty it gives
        // face and edge, and the picture follows in its own call.
        DrawBitmapButton("", "", cancel, kColourFace, kColourBlack, false);
        DrawBitmapResource(cancel.X1 + 3, cancel.Y1 + 2, 16, 16, "Abbruch", platform::SRCCOPY);
    }
    for (int i = 1; i <= run.count; ++i) DrawItem(run, i);
    // The repaint has wiped the highlight; resetting the number makes the loop draw it again.
    run.highlighted = -1;
    // The event is used up by this repaint, otherwise the loop would repaint on every pass.
    ViewEvent = 0;
    if (ChoicesOfferedTestSeam.IsFilled())
        ChoicesOfferedTestSeam(TChoicesOffered{run.menu, {run.rects + 1, run.rects + 1 + run.count}});
}

// Scan codes of Home, Up, PgUp, End, Down and PgDn. The letters G, H, I, O, P and Q have the same
// codes and pass as well.
bool IsPageKey(uint8_t code) {
    return code == 71 || code == 72 || code == 73 || code == 79 || code == 80 || code == 81;
}

}  // namespace

void InitChoiceMenu(TChoiceMenu& menu) { menu = TChoiceMenu{}; }

void SetChoiceMenuStates(TChoiceMenu& menu, uint8_t state) {
    std::fill(std::begin(menu.ItemStates), std::end(menu.ItemStates), state);
}

// When neither a file nor a named bitmap is found, the record keeps the picture it had and the
// caller is not told.
void SetChoiceMenuPicture(const std::string& file, int16_t width, int16_t height, TChoiceMenu& menu) {
    // The side area also draws named bitmaps, which live in the picture folders, not
    // under their own name.
    if (!FileOrMatchExists(file) && !NamedBitmapExists(file)) return;
    menu.PictureFile = file;
    menu.PictureWidth = width;
    menu.PictureHeight = height;
}

// Runs the menu as described in the header: waits for the buttons to be released,
// then polls the pointer tracking until an item, a cancel or (by mode) a page key, a
// view event or a click outside ends it. Writes Choice and, after a drag, X and Y.
void RunChoiceMenuEx(TChoiceMenu& menu, int16_t itemHeight, int16_t mode, int16_t fontKind, int16_t minimumWidth) {
    TMenuRun run;
    run.menu = &menu;
    run.itemHeight = itemHeight;
    run.fontKind = fontKind;
    LayOut(run, minimumWidth);
    ComputeRects(run);

    const uint8_t savedShape = CursorShape;
    CursorShape = kArrowShapeSaved;
    DrawMenu(run);
    WaitMouseButtonsUp();
    menu.Choice = 0;
    bool done = false;
    while (!done) {
        RunDialogTrackStep();
        if (MouseButtons == 2 || MouseButtons == 1) {
            const int hit = HitTest(run);
            // A hit of 0 is the Abbruch button and gives the same Choice as button value 4.
            if (hit >= 0) {
                menu.Choice = static_cast<int16_t>(hit);
                done = true;
            } else if (MouseButtons == 2 && (menu.Options & 1) != 0) {
                DragPanel(run.panel);
                ComputeRects(run);
                menu.X = run.panel.X1;
                menu.Y = run.panel.Y1;
            }
        } else if (MouseButtons == 4) {
            menu.Choice = 0;
            done = true;
        } else if (MouseButtons == 0) {
            const int hit = HitTest(run);
            if (hit >= 1) {
                if (hit != run.highlighted) {
                    // The old highlight goes first: neighbouring items share a border line, and
                    // removing it later would erase part of the new one.
                    if (run.highlighted >= 1) RemoveHighlight(run, run.highlighted);
                    DrawHighlight(run, hit);
                    run.highlighted = hit;
                }
            } else if (run.highlighted >= 1) {
                RemoveHighlight(run, run.highlighted);
                run.highlighted = -1;
            }
        }
        if (menu.PageKeysExit != 0 && IsPageKey(LastKeyCode)) {
            menu.Choice = -1;
            done = true;
        }
        if (ViewEvent > 0) {
            // The other modes repaint and go on: clearing done drops an item or a cancel from the
            // same pass, though a press with button value 2 is still judged by the mode tests
            // below.
            if (mode == kMenuViewEventEnds) {
                menu.Choice = -2;
                done = true;
            } else {
                DrawMenu(run);
                done = false;
            }
        }
        // Any press of button value 2 that has not ended the menu counts as outside, one on the
        // panel's own border too.
        if (mode == kMenuOutsideClick) {
            if (!done && MouseButtons == 2) {
                menu.Choice = -3;
                done = true;
            }
        } else if (mode == kMenuPopup) {
            if (MouseButtons == 2) done = true;
        } else if (done) {
            // Only the modes other than kMenuOutsideClick and kMenuPopup wait for the release;
            // those two can return with the button still down.
            WaitMouseButtonsUp();
        }
    }
    HideSoftwareCursor();
    CursorShape = savedShape;
    ClosePanel(run.panel);
    // The empty list tells the seam that no choices are on offer any more.
    if (ChoicesOfferedTestSeam.IsFilled()) ChoicesOfferedTestSeam(TChoicesOffered{&menu, {}});
}

void RunChoiceMenu(TChoiceMenu& menu) { RunChoiceMenuEx(menu, 21, kMenuNormal, 2, 0); }

void RunChoiceMenuWide(TChoiceMenu& menu) { RunChoiceMenuEx(menu, 21, kMenuNormal, 2, 176); }

}  // namespace zevo
