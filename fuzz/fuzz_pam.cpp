// Fuzz target for the machine record file (".PAM"): the input is the file. A file that is
// taken must be the record the drivers and pages can use; one that is refused must leave
// the record as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "machine/MachineParameterPages.h"
#include "machine/MachineRecordFile.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "pam");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::StartFuzzInput(4);
    zevo::fuzz::WriteFuzzFile(Folder, "Fuzz.PAM", data, size);
    auto machine = std::make_unique<zevo::TMachineRecord>();
    zevo::ReadParamSection(zevo::kMachineSection, machine.get(), sizeof *machine);
    const auto before = std::make_unique<zevo::TMachineRecord>(*machine);
    if (zevo::LoadMachineRecordFile(Folder + "Fuzz.PAM", *machine)) {
        if (size != sizeof *machine || std::memcmp(machine.get(), data, size) != 0) std::abort();
        if (!zevo::MachineRecordUsable(*machine)) std::abort();
        const zevo::TMachineRecord& m = *machine;
        if (m.MachineType > 10 || m.CurrentZeroPoint < 1 || m.CurrentZeroPoint > zevo::kZeroPointCount) std::abort();
        if (!(m.StepX > 0.0f) || !(m.StepY > 0.0f) || !(m.StepZ > 0.0f) || !(m.StepA > 0.0f)) std::abort();
        if (m.PortNumber > 4 || (m.MachineByteSize != 7 && m.MachineByteSize != 8)) std::abort();
        // The pages index their row tables by the type.
        (void)zevo::MachineParameterRows(m.MachineType);
        (void)zevo::AxisLetterCount(m.MachineType);
    } else if (std::memcmp(machine.get(), before.get(), sizeof *machine) != 0) {
        std::abort();
    }
    return 0;
}
