// A drawing in a fresh program folder for the tests of the drawing and project files:
// the parameter store with its defaults, empty layer files 0..MaxLayer, and helpers to
// write and read vector files as records.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "reliefmodel/PropertyBlocks.h"
#include "shell/ProjectServices.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/SignText.h"

namespace zevo::test {

inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

class DrawingFolderTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetSignTextState();
        ResetPropertyBlocks();
        LoadParamStore();
        // A drawing of 16 layers, whatever the factory layer count is.
        MaxLayer = 15;
        uint8_t section[120] = {};
        ReadParamSection(3, section, sizeof section);
        section[60] = 16;
        WriteParamSection(3, section, sizeof section);
        // What start-up leaves: empty layer files and a sign text without lines.
        for (int n = 0; n <= MaxLayer; ++n) CreateEmptyFile(LayerFileName(n));
        LoadSignParams();
    }

    std::vector<TVectorRecord> Layer(int n) { return BytesToRecords(ReadFileBytes(Path("Layer" + std::to_string(n) + ".TMP"))); }
    void SetLayer(int n, const std::vector<TVectorRecord>& records) {
        WriteFileBytes(Path("Layer" + std::to_string(n) + ".TMP"), RecordBytes(records));
    }
    void WriteRecords(const std::string& name, const std::vector<TVectorRecord>& records) {
        WriteFileBytes(Path(name), RecordBytes(records));
    }
    uint8_t Section3Byte(int offset) {
        uint8_t section[120] = {};
        ReadParamSection(3, section, sizeof section);
        return section[offset];
    }
};

}  // namespace zevo::test
