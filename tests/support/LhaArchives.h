// Hand-made LHA archives and project archives (".PRO") for tests: stored (-lh0-) members
// with any name, so that archives with hostile names, cut-short members and unknown
// versions can be built byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Lh5Encoder.h"

namespace zevo::test {

// One stored member with a level-2 header (OS 'U', the header CRC and the file name). The
// header declares `declaredSize` as the original size (-1: the data's size), so that members
// that claim more or less than they hold can be built.
inline std::vector<uint8_t> StoredLhaMember(const std::string& name, const std::vector<uint8_t>& data,
                                            int64_t declaredSize = -1) {
    std::vector<uint8_t> h;
    auto put16 = [&h](uint32_t v) {
        h.push_back(static_cast<uint8_t>(v));
        h.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(0);
    const std::string method = "-lh0-";
    h.insert(h.end(), method.begin(), method.end());
    put32(static_cast<uint32_t>(data.size()));
    put32(static_cast<uint32_t>(declaredSize < 0 ? static_cast<int64_t>(data.size()) : declaredSize));
    put32(1700000000u);
    h.push_back(0x20);
    h.push_back(2);
    put16(platform::LhaCrc16(data));
    h.push_back('U');
    put16(5);
    const size_t crcAt = h.size() + 1;
    h.push_back(0x00);
    put16(0);
    put16(static_cast<uint32_t>(3 + name.size()));
    h.push_back(0x01);
    h.insert(h.end(), name.begin(), name.end());
    put16(0);
    if ((h.size() & 0xFF) == 0) h.push_back(0);
    h[0] = static_cast<uint8_t>(h.size());
    h[1] = static_cast<uint8_t>(h.size() >> 8);
    const uint16_t crc = platform::LhaCrc16(h);
    h[crcAt] = static_cast<uint8_t>(crc);
    h[crcAt + 1] = static_cast<uint8_t>(crc >> 8);
    h.insert(h.end(), data.begin(), data.end());
    return h;
}

// An archive of stored members, ended by the 0 byte.
inline std::vector<uint8_t> StoredLhaArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& members) {
    std::vector<uint8_t> out;
    for (const auto& [name, data] : members) {
        const std::vector<uint8_t> m = StoredLhaMember(name, data);
        out.insert(out.end(), m.begin(), m.end());
    }
    out.push_back(0);
    return out;
}

// A ".PRO" file: the version, for version 2 a title and the description, then the archive.
inline std::vector<uint8_t> ProjectArchiveFile(uint16_t version, const std::string& description,
                                               const std::vector<uint8_t>& archive) {
    std::vector<uint8_t> out = {static_cast<uint8_t>(version), static_cast<uint8_t>(version >> 8)};
    if (version == 2) {
        std::string title = " ZVSoft-Project \r\ntest";
        title.resize(76, ' ');
        title += "\r\n";
        std::string text = description;
        text.resize(200, ' ');
        out.insert(out.end(), title.begin(), title.end());
        out.insert(out.end(), text.begin(), text.end());
    }
    out.insert(out.end(), archive.begin(), archive.end());
    return out;
}

}  // namespace zevo::test
