// The drawing and milling set-up of the whole-program sessions that mill a rectangle: a
// project whose layer 0 holds a rectangle of 40 x 20 mm, tool 0 a 3 mm end mill cutting
// 2 mm deep, and the milling form's stored values: tool 0, layer 1, outer side, no
// clearing, the short form, and corners rounded in steps of 10 degrees (chords at most
// 0.006 mm inside the arc of 1.5 mm; the default 20 degrees leave 0.023 mm).
#pragma once

#include <cstdint>
#include <vector>

#include "core/MachiningSections.h"
#include "core/ProjectionSections.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "machining/RadiusCorrectedPath.h"
#include "support/ContourFiles.h"
#include "support/ProjectImage.h"

namespace zevo::test {

inline const Contour kMilledRectangle = {{10, 10}, {50, 10}, {50, 30}, {10, 30}};

// The project file; its layer 0 holds rect (the milled rectangle unless told otherwise).
inline std::vector<uint8_t> RectangleProjectFile(const Contour& rect = kMilledRectangle) {
    ProjectImage p;
    p.header.SignFrame = TWorldRect{1, 0, 0, 5, 100, 100};
    p.vectors.push_back({op::PenChange, 0, 0, 0});
    const std::vector<TVectorRecord> records = ContourRecords({rect});
    p.vectors.insert(p.vectors.end(), records.begin(), records.end());
    return p.Bytes();
}

// Tool 0: a 3 mm end mill cutting 2 mm deep in one step.
inline void StoreRectangleEndMill() {
    TToolRecord tool{};
    InitToolRecord(tool, 1);
    tool.FEt = 2.0f;
    tool.FrS = 1.5f;
    tool.SnR = 1.5f;
    tool.FWi = 0;
    tool.VXY = 1.0f;
    tool.EVZ = 1.0f;
    tool.WSt = 1;
    StoreToolRecord(tool, 0);
}

// Tool 0 (above) and the projection's stored values: the drawing as its source ('H'), steps
// of 0.5 mm, no lift pass; more(record) sets further values before they are stored.
template <class More>
void SetUpRectangleProjection(More more) {
    StoreRectangleEndMill();
    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    r.SourceMode = 'H';
    r.StepX = r.StepY = 0.5f;
    r.LiftEnabled = 0;
    more(r);
    WriteParamSection(kProjectionSection, &r, sizeof r);
}
inline void SetUpRectangleProjection() {
    SetUpRectangleProjection([](TProjectionRecord&) {});
}

inline void SetUpRectangleMilling() {
    StoreRectangleEndMill();
    TCamJobRecord job{};
    ReadParamSection(kMillingJobSection, &job, sizeof job);
    job.ToolIndex = 0;
    job.Layer = 1;
    job.Side = 1;
    job.ClearingMethod = kClearingNone;
    job.SaveWithTool = kJobYes;
    job.FormMode = 1;
    job.RoundingAngle = 10;
    WriteParamSection(kMillingJobSection, &job, sizeof job);
}

}  // namespace zevo::test
