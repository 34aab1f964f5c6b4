// The copy machinery shared by the row, tile and polar arrays: the active objects open for
// reading, the current layer open for appending, and one transformed copy of the active
// objects appended per call.
#pragma once

#include <cstdint>

namespace zevo {

// How one copy changes the X and Y of records of ops 10, 11 and 12: with Turn first
// turned about the pivot (Cos and Sin of the angle), then moved by (Dx, Dy).
struct TCopyTransform {
    float Dx = 0.0f;
    float Dy = 0.0f;
    bool Turn = false;
    double PivotX = 0.0;
    double PivotY = 0.0;
    double Cos = 1.0;
    double Sin = 0.0;
};

// The channels of one array run.
struct TArrayChannels {
    uint8_t Source = 0;  // kActiveObjectsFile, read
    uint8_t Target = 0;  // the current layer file, appended to
    bool OwnBuffer = false;  // the open allocated the shared record buffer
};

// Opens both channels, holds the shared record buffer and sets the drawing to copy mode
// in the current layer's pen with fill style 8. False (nothing left open) when either
// file could not be opened; the channel layer has reported it.
bool OpenArrayChannels(TArrayChannels& channels);
// Appends one copy: the source is read again from its start in blocks of 5000 records,
// each record transformed, drawn and written. False after a short write (message 8).
bool AppendTransformedCopy(const TArrayChannels& channels, const TCopyTransform& transform);
// Closes both channels and frees the record buffer taken by the open.
void CloseArrayChannels(TArrayChannels& channels);
// The end of an array that ran: the collected filled contour is drawn and the current
// layer recounted; when every copy was written whole the active-object buffer is emptied
// (the first copy stands where the objects stood), otherwise the objects stay active.
void FinishArray(bool complete);

}  // namespace zevo
