/*
 * Checks that the records of a tool header, applied one after another, rebuild the tool they were
 * written from. The round trip builds a header from each sample tool and feeds its records to
 * ApplyToolHeaderRecord, while the other tests hand it single records made by hand. Those cover
 * records that must not touch the tool, the limits of the name and the conversion of the tool
 * number. Record order matters for names, because the first part replaces the old name and the
 * second is added to it.
 */
#include "core/ToolRecordDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "tooltable/ToolHeader.h"

namespace zevo {
namespace {

// A tool whose fields all differ from each other, so that a value read from the wrong
// coordinate or record shows.
struct ToolCase {
    // Tells the failing case in the test output; it is not part of the tool.
    const char* what;
    std::string name;
    float snr, frs, fwi, frk, evz, vxy, fet, off, spd, stz;
    uint16_t number;
};

// The names cover none, 20 characters and 40, and the numbers both ends of 16 bits. The header
// keeps 20 characters, so the name of 40 comes back as "Engraver with a name".
const ToolCase kTools[] = {
    {"V-bit", "V 60 deg", 3.0f, 0.25f, 30.0f, 0.5f, 0.7f, 1.5f, 2.75f, 5.0f, 18000.0f, 1234.5f, 12},
    {"ball, name of 20", "Ball nose 6 mm long.", 6.0f, 3.0f, 0.0f, 3.5f, 0.4f, 2.2f, 1.25f, 8.0f, 12000.0f, 0.0f, 7},
    {"no name, tool 0", "", 1.0f, 0.125f, 45.0f, 0.0f, 0.3f, 0.9f, 0.75f, 2.0f, 0.0f, 99.0f, 0},
    {"name of 40, last tool number", "Engraver with a name forty characters ln", 0.8f, 0.05f, 15.0f, 0.1f, 1.1f,
     3.3f, 0.2f, 4.4f, 24000.0f, 5.5f, 65535},
    {"negative and tiny values", "Neg", 2.0f, 1e-3f, 89.5f, -0.5f, 0.01f, 0.02f, -1.0f, 0.03f, 1.0f, -7.0f, 1},
};

TToolRecord MakeTool(const ToolCase& c) {
    TToolRecord t;
    // Pen 9 differs from the pen 4 of the record that is read back, so a pen carried over by the
    // header would show.
    InitToolRecord(t, 9);
    t.Name = c.name;
    t.SnR = c.snr;
    t.FrS = c.frs;
    t.FWi = c.fwi;
    t.FrK = c.frk;
    t.EVZ = c.evz;
    t.VXY = c.vxy;
    t.FEt = c.fet;
    t.Off = c.off;
    t.Spd = c.spd;
    t.StZ = c.stz;
    t.WSt = c.number;
    return t;
}

// The name a header carries: padded with blanks to 20 characters and cut there.
std::string HeaderName(const std::string& name) {
    // A short name does not come back as it was: "Neg" returns with 17 blanks after it, and no
    // name as 20 blanks.
    std::string padded = name;
    padded.resize(20, ' ');
    return padded;
}

// Builds a name record by hand, so that its length byte can disagree with its text. The 12 bytes
// after the op, otherwise three floats, hold the length and up to 11 characters.
TVectorRecord NameRecord(uint8_t op, uint8_t length, const char* chars) {
    uint8_t bytes[12] = {};
    bytes[0] = length;
    std::memcpy(bytes + 1, chars, std::min<size_t>(std::strlen(chars), 11));
    TVectorRecord r{op, 0, 0, 0};
    // Relies on the coordinates following the op byte without a gap. Copying bytes avoids handling
    // text as floats, which might change it.
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + 1, bytes, sizeof bytes);
    return r;
}

TEST(ToolRecordDecodeTest, ToolHeaderReadsBackTheToolItWasWrittenFrom) {
    for (const ToolCase& c : kTools) {
        SCOPED_TRACE(c.what);
        const TToolRecord tool = MakeTool(c);
        // The header is built with and without a function code, and neither may change the tool
        // that is read back.
        for (const float functionCode : {0.0f, 40.0f}) {
            TToolHeader header;
            BuildToolHeader(3, tool, header, functionCode);
            TToolRecord back;
            InitToolRecord(back, 4);
            int toolRecords = 0;
            for (const TVectorRecord& r : header.Records) {
                const bool taken = ApplyToolHeaderRecord(r, back);
                // The result tells whether the record belongs to the tool, so a caller can pass on
                // the others. The tool records form one unbroken range of op values.
                EXPECT_EQ(taken, r.Op >= op::ToolGeometry && r.Op <= op::ToolSpeed) << "op " << int(r.Op);
                toolRecords += taken ? 1 : 0;
            }
            EXPECT_EQ(toolRecords, 8);
            // The plus sign passes a copy of the value, as EXPECT_EQ takes its arguments by
            // reference. Floats are compared exactly because they are stored without conversion.
            EXPECT_EQ(+back.SnR, c.snr);
            EXPECT_EQ(+back.FrS, c.frs);
            EXPECT_EQ(+back.FWi, c.fwi);
            EXPECT_EQ(+back.FrK, c.frk);
            EXPECT_EQ(+back.EVZ, c.evz);
            EXPECT_EQ(+back.VXY, c.vxy);
            EXPECT_EQ(+back.FEt, c.fet);
            EXPECT_EQ(+back.Off, c.off);
            EXPECT_EQ(+back.Spd, c.spd);
            EXPECT_EQ(+back.StZ, c.stz);
            EXPECT_EQ(+back.WSt, c.number);
            EXPECT_EQ(back.Name.str(), HeaderName(c.name));
            // Left to the callers: the pen colour, the function code and the pass mark.
            EXPECT_EQ(+back.Pen, 4);
            EXPECT_EQ(+back.SourceKind, 0);
            EXPECT_EQ(+back.SourceFlags, 0);
        }
    }
}

TEST(ToolRecordDecodeTest, OtherRecordsLeaveTheToolAlone) {
    // Takes in other header records, path records and numbers without a name here, up to the
    // highest byte value.
    const uint8_t kOps[] = {op::Empty,      op::ExtentsMin, op::ExtentsMax, op::HeaderThird, op::HeaderFourth,
                            op::PathEnd,    op::Point,      op::ContourStart, op::Point3D,   op::Arc,
                            op::RapidMove,  op::PenChange,  op::RotaryAngles, 149,           op::ZCorrection,
                            255};
    const TToolRecord tool = MakeTool(kTools[0]);
    for (const uint8_t o : kOps) {
        TToolRecord t = tool;
        // The three values differ from those of the tool, and the NaN would leave its mark if it
        // were copied into a field.
        EXPECT_FALSE(ApplyToolHeaderRecord(TVectorRecord{o, 7.0f, std::nanf(""), -3.0f}, t)) << "op " << int(o);
        // Comparing bytes covers the fields that no test names one by one.
        EXPECT_EQ(std::memcmp(&t, &tool, sizeof t), 0) << "op " << int(o);
    }
    // The record between the name and the function code carries nothing.
    TToolRecord t = tool;
    // Reported as taken although it changes nothing; it is one of the eight records counted in the
    // round trip.
    EXPECT_TRUE(ApplyToolHeaderRecord(TVectorRecord{op::ToolZero, 7.0f, 8.0f, 9.0f}, t));
    EXPECT_EQ(std::memcmp(&t, &tool, sizeof t), 0);
}

TEST(ToolRecordDecodeTest, NameRecordsReplaceAndAppendWithinTheirLimits) {
    // A part gives at most ten characters, whatever its length byte says, so 11 and 255 both yield
    // ten. The whole name stops at 40: after 35 characters only five of the next ten fit.
    const struct {
        const char* what;
        std::string before;
        TVectorRecord record;
        std::string after;
    } kCases[] = {
        {"first part replaces a longer name", "An old and longer name", NameRecord(op::ToolName1, 3, "New"), "New"},
        {"second part appends", "First part", NameRecord(op::ToolName2, 4, "Next"), "First partNext"},
        {"length 11 as written: ten characters", "", NameRecord(op::ToolName1, 11, "ABCDEFGHIJK"), "ABCDEFGHIJ"},
        {"damaged length 255: ten characters", "x", NameRecord(op::ToolName2, 255, "0123456789Z"), "x0123456789"},
        {"empty part", "Kept", NameRecord(op::ToolName2, 0, "ignored"), "Kept"},
        {"the name stops at 40", std::string(35, 'a'), NameRecord(op::ToolName2, 10, "bcdefghijk"),
         std::string(35, 'a') + "bcdef"},
    };
    for (const auto& c : kCases) {
        TToolRecord tool;
        InitToolRecord(tool, 0);
        tool.Name = c.before;
        EXPECT_TRUE(ApplyToolHeaderRecord(c.record, tool)) << c.what;
        EXPECT_EQ(tool.Name.str(), c.after) << c.what;
    }
}

TEST(ToolRecordDecodeTest, ToolNumberIsRoundedHalvesToEvenAndClamped) {
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values outside 0 to 65535
    // stop at the nearer end, and NaN gives 0.
    const struct {
        float z;
        uint16_t number;
    } kCases[] = {{7.4f, 7}, {2.5f, 2}, {3.5f, 4}, {-5.0f, 0}, {70000.0f, 65535}, {std::nanf(""), 0}};
    for (const auto& c : kCases) {
        TToolRecord tool;
        InitToolRecord(tool, 0);
        // A number that no case expects, so that the results of 0 prove the field was written.
        tool.WSt = 321;
        // The tool number travels as a float in the third coordinate, which is why it needs
        // rounding and limits.
        ApplyToolHeaderRecord(TVectorRecord{op::ToolSpeed, 1.0f, 2.0f, c.z}, tool);
        EXPECT_EQ(+tool.WSt, c.number) << c.z;
    }
}

}  // namespace
}  // namespace zevo
