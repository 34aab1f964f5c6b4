#include "machine/MachineJobIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/Markers.h"
#include "ui/Panels.h"
#include "ui/PointInput.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"

namespace zevo {

TestSeam<void(TChoiceMenu& menu)> RunJobListMenuTestSeam{RunChoiceMenu};
TestSeam<bool(int16_t title, TToolRecord* tools, int16_t& index, int16_t lastIndex, uint8_t mode)>
    ChooseJobToolTestSeam{ChooseToolFromList};

namespace {

constexpr int kHeaderRecords = 12;
constexpr int kToolSlots = 200;

bool IsObjectStart(uint8_t op) { return op == 11 || op == 13 || op == 27; }
bool IsDrawing(uint8_t op) { return op == 10 || op == 12; }

std::string Msg(int16_t number, int length) { return GetMessageText(number, -length); }

// Reads the file from record first on in blocks of 5000; visit(record number, record)
// returns false to stop. Nothing when the file cannot be opened.
template <typename Visit>
void WalkRecords(const std::string& fileName, int32_t first, Visit visit) {
    TFileVar f;
    AssignFileChecked(f, fileName);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) return;
    std::vector<TVectorRecord> block(kBlockRecords);
    SeekFile(f, std::max(first, 0));
    int32_t number = std::max(first, 0);
    int32_t read = 0;
    do {
        BlockReadLong(f, block.data(), kBlockRecords, read);
        for (int32_t i = 0; i < read; ++i, ++number)
            if (!visit(number, block[static_cast<size_t>(i)])) {
                CloseFileChecked(f);
                return;
            }
    } while (read == kBlockRecords);
    CloseFileChecked(f);
}

TVectorRecord ReadRecordAt(const std::string& fileName, int32_t n) {
    TVectorRecord rec{0, 0, 0, 0};
    WalkRecords(fileName, n, [&rec](int32_t, const TVectorRecord& r) {
        rec = r;
        return false;
    });
    return rec;
}

// ---- Rewrites ------------------------------------------------------------------------------

// The new file is written by write(backup, target) from the backup; true when complete.
// Otherwise the new file goes and the backup becomes the file again.
template <typename Write>
bool RewriteThroughBackup(const std::string& fileName, Write write) {
    const int32_t savedError = CalcErrorCode;
    CalcErrorCode = 0;
    const std::string backup = MakeBackupName(fileName);
    RenameFileTo(fileName, backup);
    if (CalcErrorCode != 0) return false;
    TFileVar in, out;
    AssignFileChecked(in, backup);
    ResetFileChecked(in, sizeof(TVectorRecord), 0);
    AssignFileChecked(out, fileName);
    if (in.IsOpen()) RewriteFileChecked(out, sizeof(TVectorRecord));
    bool complete = in.IsOpen() && out.IsOpen() && write(in, out) && CalcErrorCode == 0;
    if (out.IsOpen()) CloseFileChecked(out);
    if (in.IsOpen()) CloseFileChecked(in);
    complete = complete && CalcErrorCode == 0;
    if (complete) {
        DeleteFileIfExists(backup);
        RedrawView(fileName, 1);
    } else {
        const int32_t error = CalcErrorCode;
        DeleteFileIfExists(fileName);
        RenameFileTo(backup, fileName);
        CalcErrorCode = error != 0 ? error : 1;
    }
    if (CalcErrorCode == 0) CalcErrorCode = savedError;
    return complete;
}

bool WriteAll(TFileVar& out, const TVectorRecord* records, int32_t count) {
    if (count <= 0) return true;
    int32_t done = 0;
    BlockWriteLong(out, records, count, done);
    return done == count;
}

}  // namespace

// ---- The index -----------------------------------------------------------------------------

void BuildMachineJobIndex(const std::string& fileName, TMachineJobIndex& index) {
    index = TMachineJobIndex{};
    index.RecordCount = GetRecordCount(fileName);
    index.ToolBlocks.resize(1);
    TVectorRecord previous{0, 0, 0, 0};
    int32_t lastDrawing = 0;
    bool open = false;
    TMachineJobObject current{};
    int32_t currentBlock = 0;
    auto close = [&] {
        current.LastRecord = lastDrawing;
        index.TotalLength += current.Length;
        index.ToolBlocks[static_cast<size_t>(currentBlock)].Length += current.Length;
        index.Objects.push_back(current);
        ++index.ObjectCount;
    };
    WalkRecords(fileName, 0, [&](int32_t n, const TVectorRecord& r) {
        switch (r.Op) {
            case 1: index.ToolBlocks[static_cast<size_t>(index.BlockIndex)].FirstRecord = n; break;
            case 9:
                index.ToolBlocks[static_cast<size_t>(index.BlockIndex)].LastRecord = n;
                ++index.BlockIndex;
                index.ToolBlocks.emplace_back();
                break;
            case 157: ++index.ToolCount; break;
            case 10:
            case 12:
                current.Length += PointDistance2D(previous, r);
                previous = r;
                lastDrawing = n;
                break;
            case 11:
            case 13:
            case 27:
                if (open) close();
                open = true;
                current = TMachineJobObject{n, n, 0};
                currentBlock = index.BlockIndex;
                previous = r;
                break;
            default: break;
        }
        return true;
    });
    // The last object is closed, also when none was opened (one object at record 0).
    close();
}

// ---- Counters ------------------------------------------------------------------------------

void SyncMachineJobCounters(const std::string& fileName, const TMachineJobIndex& index, TMachineJobCounters& c,
                            int kind) {
    const auto& objects = index.Objects;
    const auto& blocks = index.ToolBlocks;
    auto objectLengthBefore = [&](int32_t end) {
        float sum = 0;
        for (int32_t i = 0; i < std::min<int32_t>(end, index.ObjectCount); ++i) sum += objects[static_cast<size_t>(i)].Length;
        return sum;
    };
    auto firstObjectReaching = [&](int32_t position) {
        int32_t i = 0;
        while (i < index.ObjectCount && objects[static_cast<size_t>(i)].LastRecord < position) ++i;
        return i;
    };
    auto firstBlockReaching = [&](int32_t position) {
        int32_t i = 0;
        while (i < index.ToolCount && i < static_cast<int32_t>(blocks.size()) &&
               blocks[static_cast<size_t>(i)].LastRecord < position)
            ++i;
        return i;
    };
    auto objectStart = [&](int32_t i) {
        return i >= 0 && i < index.ObjectCount ? objects[static_cast<size_t>(i)].FirstRecord : 0;
    };
    switch (kind) {
        case 1: {
            const bool inside = c.ToolIndex >= 0 && c.ToolIndex < static_cast<int32_t>(blocks.size());
            c.Position = inside ? blocks[static_cast<size_t>(c.ToolIndex)].FirstRecord : 0;
            c.ObjectIndex = firstObjectReaching(c.Position);
            float sum = 0;
            for (int32_t i = 0; i < c.ToolIndex && i < static_cast<int32_t>(blocks.size()); ++i)
                sum += blocks[static_cast<size_t>(i)].Length;
            c.LengthPosition = sum;
            break;
        }
        case 2:
            c.Position = objectStart(c.ObjectIndex);
            c.ToolIndex = firstBlockReaching(c.Position);
            c.LengthPosition = objectLengthBefore(c.ObjectIndex);
            break;
        case 3: {
            c.ToolIndex = firstBlockReaching(c.Position);
            c.ObjectIndex = firstObjectReaching(c.Position);
            float length = objectLengthBefore(c.ObjectIndex);
            const int32_t first = objectStart(c.ObjectIndex);
            if (c.ObjectIndex < index.ObjectCount && first < c.Position) {
                bool havePrevious = false;
                TVectorRecord previous{};
                const int32_t last = c.Position;
                WalkRecords(fileName, first, [&](int32_t n, const TVectorRecord& r) {
                    if (!havePrevious) {
                        previous = r;
                        havePrevious = true;
                    } else if (IsDrawing(r.Op)) {
                        length += PointDistance2D(previous, r);
                        previous = r;
                    }
                    return n < last;
                });
            }
            c.LengthPosition = length;
            break;
        }
        case 4: {
            float sum = 0;
            int32_t t = 0;
            for (; t < index.ToolCount && t < static_cast<int32_t>(blocks.size()); ++t) {
                sum += blocks[static_cast<size_t>(t)].Length;
                if (sum >= c.LengthPosition) break;
            }
            c.ToolIndex = t;
            sum = 0;
            int32_t o = 0;
            for (; o < index.ObjectCount; ++o) {
                sum += objects[static_cast<size_t>(o)].Length;
                if (sum >= c.LengthPosition) break;
            }
            c.ObjectIndex = o;
            c.Position = objectStart(o);
            float running = objectLengthBefore(o);
            if (o < index.ObjectCount && running < c.LengthPosition) {
                bool havePrevious = false;
                TVectorRecord previous{};
                WalkRecords(fileName, c.Position, [&](int32_t, const TVectorRecord& r) {
                    if (!havePrevious) {
                        previous = r;
                        havePrevious = true;
                        return true;
                    }
                    if (IsDrawing(r.Op)) {
                        const float segment = PointDistance2D(previous, r);
                        if (running + segment > c.LengthPosition) return false;
                        ++c.Position;
                        running += segment;
                        previous = r;
                    } else if (IsObjectStart(r.Op)) {
                        previous = r;
                    }
                    return true;
                });
            }
            break;
        }
        default: break;
    }
}

// ---- Picking -------------------------------------------------------------------------------

void FindNearestJobSegment(const std::string& fileName, float x, float y, int kind, int32_t& object,
                           int32_t& position) {
    TFileVar probe;
    AssignFile(probe, fileName);
    ResetFile(probe, sizeof(TVectorRecord));
    const bool readable = probe.IsOpen();
    if (readable) CloseFile(probe);
    TakeIOResult();
    if (!readable) {
        object = 0;
        position = 0;
        return;
    }
    float px = 0, py = 0;
    int32_t counter = 0, currentObject = 0;
    float best = 9999.0f;
    int32_t bestRecord = position, bestObject = object;
    WalkRecords(fileName, 0, [&](int32_t n, const TVectorRecord& r) {
        if (IsDrawing(r.Op)) {
            const float length = std::hypot(r.X - px, r.Y - py);
            const float d0 = std::hypot(px - x, py - y);
            const float d1 = std::hypot(r.X - x, r.Y - y);
            float d = 0;
            if (d0 > length || d1 > length) {
                d = std::min(d0, d1);
            } else {
                float divisor = d0 * length;
                if (std::fabs(divisor) < 0.0001f) divisor = 0.0001f;
                const float cross = (px - x) * (r.Y - py) - (py - y) * (r.X - px);
                d = d0 * std::fabs(cross / divisor);
            }
            if (d < best) {
                best = d;
                bestRecord = n;
                bestObject = currentObject;
            }
            px = r.X;
            py = r.Y;
        } else if (IsObjectStart(r.Op)) {
            currentObject = counter++;
            px = r.X;
            py = r.Y;
        }
        return true;
    });
    if (kind == 2) object = bestObject;
    else position = bestRecord;
}

// ---- Rewriting -----------------------------------------------------------------------------

bool RewriteMachineJobFromPosition(const std::string& fileName, int32_t headerRecord, int32_t position) {
    return RewriteThroughBackup(fileName, [&](TFileVar& in, TFileVar& out) {
        TVectorRecord header[kHeaderRecords];
        SeekFile(in, std::max(headerRecord, 0));
        int32_t read = 0;
        BlockReadLong(in, header, kHeaderRecords, read);
        if (read != kHeaderRecords || !WriteAll(out, header, kHeaderRecords)) return false;
        int64_t written = kHeaderRecords;
        SeekFile(in, std::max(position, headerRecord + kHeaderRecords));
        TVectorRecord first{};
        BlockReadLong(in, &first, 1, read);
        if (read == 1) {
            TVectorRecord move = first;
            move.Op = 11;
            if (first.Op == 10) {
                if (!WriteAll(out, &move, 1)) return false;
                ++written;
            } else if (IsObjectStart(first.Op)) {
                if (!WriteAll(out, &first, 1)) return false;
                ++written;
            } else if (first.Op == 12) {
                const TVectorRecord pair[2] = {move, first};
                if (!WriteAll(out, pair, 2)) return false;
                written += 2;
            }
        }
        bool countStored = false;
        std::vector<TVectorRecord> block(kBlockRecords);
        do {
            BlockReadLong(in, block.data(), kBlockRecords, read);
            if (!WriteAll(out, block.data(), read)) return false;
            if (!countStored) {
                for (int32_t i = 0; i < read; ++i) {
                    if (block[static_cast<size_t>(i)].Op != 9) continue;
                    // The header's op-1 record carries the record count of the block.
                    const int32_t count = static_cast<int32_t>(written + i + 1);
                    std::memcpy(&header[0].Z, &count, sizeof count);
                    const int64_t at = written + read;
                    SeekFile(out, 0);
                    if (!WriteAll(out, header, kHeaderRecords)) return false;
                    SeekFile(out, at);
                    countStored = true;
                    break;
                }
            }
            written += read;
        } while (read == kBlockRecords);
        return true;
    });
}

bool ExtractMachineJobBlock(const std::string& fileName, int32_t firstRecord) {
    return RewriteThroughBackup(fileName, [&](TFileVar& in, TFileVar& out) {
        SeekFile(in, std::max(firstRecord, 0));
        std::vector<TVectorRecord> block(kBlockRecords);
        int32_t read = 0;
        do {
            BlockReadLong(in, block.data(), kBlockRecords, read);
            int32_t keep = read;
            bool end = false;
            for (int32_t i = 0; i < read; ++i)
                if (block[static_cast<size_t>(i)].Op == 9) {
                    keep = i + 1;
                    end = true;
                    break;
                }
            if (!WriteAll(out, block.data(), keep)) return false;
            if (end) break;
        } while (read == kBlockRecords);
        return true;
    });
}

void StartFileAtToolObject(const std::string& fileName) {
    std::vector<TToolRecord> tools(kToolSlots);
    for (int i = 0; i < kToolSlots; ++i) InitToolRecord(tools[static_cast<size_t>(i)], GetPenColour(static_cast<int16_t>(i)));
    std::vector<int32_t> positions;
    int16_t count = 0;
    uint8_t channel = 0;
    OpenChannel(fileName, 1, channel, 2);
    if (channel != 0) {
        ReadToolHeadersOfChannel(tools, positions, count, channel);
        CloseChannel(channel);
    }
    if (count <= 0) {
        ShowErrorMessage(kMsgNoToolHeaders);
    } else {
        int16_t chosen = 0;
        if (ChooseJobToolTestSeam(kMsgChooseToolTitle, tools.data(), chosen, static_cast<int16_t>(count - 1), 0) &&
            chosen >= 0 && chosen < count && static_cast<size_t>(chosen) < positions.size())
            ExtractMachineJobBlock(fileName, positions[static_cast<size_t>(chosen)] - 4);
    }
    ClearKeyQueue();
}

// ---- The menu ------------------------------------------------------------------------------

namespace {

struct TJobListRun {
    std::string File;
    TMachineJobIndex Index;
    TMachineJobCounters C;
};

void DrawJobMarker(const std::string& file, int32_t record) {
    const TVectorRecord r = ReadRecordAt(file, record);
    if (!IsDrawing(r.Op) && !IsObjectStart(r.Op)) return;
    SetDrawMode(7, 12);
    DrawMarker(12, r.X, r.Y);
}

void DrawJobRange(const std::string& file, int32_t a, int32_t b, uint16_t colour) {
    SetDrawMode(13, colour);
    WalkRecords(file, a, [&](int32_t n, const TVectorRecord& r) {
        if (n == a) MoveToWorld(r.X, r.Y);
        else if (IsDrawing(r.Op)) LineToWorld(r.X, r.Y);
        else if (IsObjectStart(r.Op)) MoveToWorld(r.X, r.Y);
        return n < b;
    });
}

void MoveMachineJobMarker(TJobListRun& run, int32_t position) {
    DrawJobMarker(run.File, run.C.MarkerRecord);
    if (run.C.MarkerRecord < position) DrawJobRange(run.File, run.C.MarkerRecord, position, kJobPathForwardColour);
    else if (position < run.C.MarkerRecord) DrawJobRange(run.File, position, run.C.MarkerRecord, kJobPathBackColour);
    run.C.MarkerRecord = position;
    DrawJobMarker(run.File, position);
}

void PickMachineJobPoint(TJobListRun& run, int kind) {
    TVectorRecord2D point{};
    InputPoint(ReadMessageRaw(kind == 2 ? 45 : 32).substr(0, 39), point);
    if (point.Op == 0) return;
    FindNearestJobSegment(run.File, point.X, point.Y, kind, run.C.ObjectIndex, run.C.Position);
}

// The counter of a kind as the panel shows it, and back.
float CounterValue(const TMachineJobCounters& c, int kind) {
    switch (kind) {
        case 1: return static_cast<float>(c.ToolIndex + 1);
        case 2: return static_cast<float>(c.ObjectIndex + 1);
        case 3: return static_cast<float>(c.Position + 1);
        default: return c.LengthPosition;
    }
}
void SetCounter(TMachineJobCounters& c, int kind, float value) {
    const int32_t whole = static_cast<int32_t>(std::nearbyint(value)) - 1;
    switch (kind) {
        case 1: c.ToolIndex = whole; break;
        case 2: c.ObjectIndex = whole; break;
        case 3: c.Position = whole; break;
        default: c.LengthPosition = value; break;
    }
}

void TakeCounter(TJobListRun& run, int kind, float value) {
    SetCounter(run.C, kind, value);
    SyncMachineJobCounters(run.File, run.Index, run.C, kind);
    MoveMachineJobMarker(run, run.C.Position);
}

void StepMachineJobCounter(TJobListRun& run, int kind) {
    const TMachineJobIndex& ix = run.Index;
    TStepDialog d;
    std::string caption;
    d.Value = CounterValue(run.C, kind);
    d.Step = 1;
    d.Decimals = 0;
    switch (kind) {
        case 1:
            caption = Msg(kMsgJobListTool, 20);
            d.Minimum = 1;
            d.Maximum = static_cast<float>(ix.ToolCount);
            break;
        case 2:
            caption = Msg(kMsgJobListObject, 15);
            d.Minimum = 1;
            d.Maximum = static_cast<float>(ix.ObjectCount);
            break;
        case 3:
            caption = Msg(kMsgJobListPosition, 15);
            d.Minimum = static_cast<float>(ix.Objects.empty() ? 1 : ix.Objects[0].FirstRecord + 1);
            d.Maximum = static_cast<float>(ix.ToolCount > 0 ? ix.RecordCount - 2 : ix.RecordCount - 1);
            break;
        default: {
            caption = Msg(kMsgJobListLength, 19);
            d.Minimum = 0;
            d.Maximum = ix.TotalLength;
            const float total = std::nearbyint(ix.TotalLength);
            if (total < 10000) { d.Decimals = 3; d.Step = 1; }
            else if (total < 100000) { d.Decimals = 2; d.Step = 10; }
            else if (total < 1000000) { d.Decimals = 1; d.Step = 100; }
            else { d.Decimals = 0; d.Step = 500; }
            break;
        }
    }
    const float before = d.Value;
    float seen = d.Value;
    OpenStepDialogCaption(static_cast<int16_t>(ScreenWidth / 8), 10, caption, d);
    WaitMouseButtonsUp();
    ClearKeyQueue();
    while (d.Result == 0) {
        RunStepDialogStep(d, true);
        if (d.Value != seen) {
            seen = d.Value;
            TakeCounter(run, kind, d.Value);
        }
    }
    ClosePanel(d.Panel);
    if (d.Result == 3) {
        TakeCounter(run, kind, before);
        return;
    }
    const std::string text = d.Text.str();
    if (text.empty()) return;
    int16_t errorPos = 0;
    float value = EvaluateNumberEntry(text, errorPos);
    if (errorPos == 0) value = std::clamp(value, d.Minimum, d.Maximum);
    else value = d.Value;
    TakeCounter(run, kind, value);
}

std::string Whole(float value) { return FormatNumber(0, 0, value); }

}  // namespace

void ShowMachineHpglJobList(const std::string& fileName) {
    HideSoftwareCursor();
    CursorShape = 4;
    if (ViewInitialised != 1) RedrawInRect(fileName, PlateRect, 1);
    TJobListRun run;
    run.File = fileName;
    BuildMachineJobIndex(fileName, run.Index);
    const TMachineJobIndex& ix = run.Index;
    run.C.Position = run.C.MarkerRecord = ix.Objects.empty() ? 0 : ix.Objects[0].FirstRecord;
    DrawJobMarker(fileName, run.C.MarkerRecord);
    TChoiceMenuInfoLines info;
    info[0] = Msg(2920, 29);
    info[1] = Msg(2921, 29);
    info[2] = Msg(2922, 29);
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = CursorX;
        menu.Y = CursorY;
        SetChoiceMenuPicture("MASCHINEHPGL", 170, 100, menu);
        menu.InfoLines = &info;
        menu.Title = Msg(kMsgJobListTitle, 17);
        menu.Items[0] = Msg(2923, 19);
        menu.Items[1] = Msg(2924, 19);
        menu.Items[2] = ("+/- " + Msg(kMsgJobListTool, 20) + " " + FormatInteger(run.C.ToolIndex + 1, 0) + " / " +
                         FormatInteger(ix.ToolCount, 0)).substr(0, 49);
        menu.Items[3] = ("+/- " + Msg(2925, 19) + " " + FormatInteger(run.C.ObjectIndex + 1, 0) + " / " +
                         FormatInteger(ix.ObjectCount, 0)).substr(0, 49);
        menu.Items[4] = ("+/- " + Msg(2926, 19) + " " + FormatInteger(run.C.Position + 1, 0) + " / " +
                         FormatInteger(ix.RecordCount, 0)).substr(0, 49);
        menu.Items[5] = ("+/- " + Msg(1050, 16) + " " + Whole(run.C.LengthPosition) + " / " + Whole(ix.TotalLength))
                            .substr(0, 49);
        menu.Items[6] = Msg(787, 20);
        const char* pictures[] = {"PaintObjekt", "AbPosition", "Werkzeug", "PaintObjekt", "AbPosition", "AbStartweg", "OK"};
        for (int i = 0; i < 7; ++i) menu.ItemPictures[i] = pictures[i];
        menu.Choice = 1;
        RunJobListMenuTestSeam(menu);
        const int16_t choice = menu.Choice;
        if (choice == 0) break;
        if (choice == 1 || choice == 2) {
            const int kind = choice == 1 ? 2 : 1;
            PickMachineJobPoint(run, kind);
            SyncMachineJobCounters(fileName, ix, run.C, choice == 1 ? 2 : 3);
            MoveMachineJobMarker(run, run.C.Position);
        } else if (choice == 3) {
            if (ix.ToolCount > 1) StepMachineJobCounter(run, 1);
        } else if (choice == 4) {
            if (ix.ObjectCount > 1) StepMachineJobCounter(run, 2);
        } else if (choice == 5) {
            if (ix.RecordCount > 1) StepMachineJobCounter(run, 3);
        } else if (choice == 6) {
            if (ix.TotalLength > 0) StepMachineJobCounter(run, 4);
        } else if (choice == 7) {
            if (!AskYesNo(Msg(kMsgJobListConfirm, 20) + "\r\n" + Msg(kMsgJobListConfirm2, 39))) continue;
            const int32_t tool = std::clamp<int32_t>(run.C.ToolIndex, 0, static_cast<int32_t>(ix.ToolBlocks.size()) - 1);
            RewriteMachineJobFromPosition(fileName, ix.ToolBlocks[static_cast<size_t>(tool)].FirstRecord,
                                          run.C.Position);
            break;
        } else if (choice > 7) {
            break;
        }
    }
    DrawJobMarker(fileName, run.C.Position);
}

}  // namespace zevo
