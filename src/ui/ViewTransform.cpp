#include "ui/ViewTransform.h"

namespace zevo {

TScreenRect GraphicArea;
float ViewScaleX = 0, ViewScaleY = 0;
float ViewMinX = 0, ViewMinY = 0;
float ViewMaxX = 0, ViewMaxY = 0;
TWorldRect ViewRequestRect;
float PenWorldX = 0, PenWorldY = 0;
uint8_t PenUpPending = 1;
float CursorCircleRadiusMm = 0;
TWorldRect PlateRect;
TWorldRect PlateMargins;

void ResetViewTransform() {
    GraphicArea = TScreenRect{};
    ViewScaleX = ViewScaleY = 0;
    ViewMinX = ViewMinY = 0;
    ViewMaxX = ViewMaxY = 0;
    ViewRequestRect = TWorldRect{};
    PenWorldX = PenWorldY = 0;
    PenUpPending = 1;
    CursorCircleRadiusMm = 0;
    PlateRect = TWorldRect{};
    PlateMargins = TWorldRect{};
}

}  // namespace zevo
