// The picture parameter dialog of the machining features (drilling, helical drilling,
// countersinks, pockets, cut-outs, drill layouts): one cell-aligned panel with the
// caller's explanatory picture, the tool and the layer the feature will use, up to four
// numbers within limits, and the profile of the current tool at the right.
//
// Layout (client pixels; C = X1 div 8 and R = Y1 div 16 in text cells):
//   panel      528 x 238 pixels about the window centre (GetScreenCentre): X1 = cx - 264,
//              Y1 = cy - 112; 15 rows of save-under
//   caption    shaded band (X1 + 4, Y1 + 4)-(X2 - 172, Y1 + 25), title at (X1 + 8, Y1 + 11)
//   buttons    OK at (X2 - 172, Y1 + 4), Abbruch at (X2 - 150, Y1 + 4)
//   picture    top-left at (((X2 - 128) + X1 - W) div 2, Y1 + 35) in a panel box 4 wider
//   profile    (X2 - 128, Y1 + 4)-(X2 - 4, Y2 - 4); a click there opens the tool table
//   rows       field k on text row R + k + 6: caption at column C + 1, value at C + 40
//              k = 1 tool (0 ... 199), 2 layer (0 ... MaxLayer), 3 the separator,
//              4 ... 7 the caller's numbers 1 ... 4 (3 decimals)
//
// A fixed tool (a negative Tool on entry) becomes CurrentLayer, stands boxed instead of
// in an entry field, and cannot be changed: the tool table may only confirm it (anything
// else warns with message 3387 and puts it back). The layer field is then not shown and
// the focus starts on number field 1.
//
// Exit codes: 8 confirmed (OK or F1), 3 cancelled (Abbruch, Esc, the right button). The
// caller's variables keep what was typed in either case. A view change from the toolbar
// or keys while the dialog waits closes it and opens it anew over the changed view, with
// the values typed so far and the focus on its first field.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Message numbers of the dialog's own texts.
inline constexpr int16_t kMsgPictureDialogTool = 682;
inline constexpr int16_t kMsgPictureDialogFixedTool = 540;
inline constexpr int16_t kMsgPictureDialogLayer = 2183;
inline constexpr int16_t kMsgPictureDialogOtherTool = 3387;

// Edits tool, layer and the first fieldCount (0 ... 4) values in place. value1 is edited
// even when fieldCount is 0 and the tool is fixed, so it must be a real variable. Texts
// are as the caller read them from the message file. Tool chooser, layer chooser and the
// tool profile are those of the parameter forms (ChooseToolHook, ChooseLayerHook,
// DrawToolProfileHook of ui/ParamForms.h); an empty hook does nothing.
void ShowPictureParamDialog(const std::string& title, const std::string& pictureName, int16_t pictureWidth,
                            int16_t pictureHeight, int16_t& tool, int16_t& layer, const std::string& caption1,
                            float& value1, float max1, float min1, const std::string& caption2, float& value2,
                            float max2, float min2, const std::string& caption3, float& value3, float max3,
                            float min3, const std::string& caption4, float& value4, float max4, float min4,
                            uint8_t fieldCount, uint8_t& exitCode);

}  // namespace zevo
