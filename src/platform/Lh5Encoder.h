// The -lh5- compressor of the LHA archiver and the CRC-16 of LHA headers and data.
//
// -lh5- is LZSS over an 8 KB window (matches of 3 to 256 bytes) whose literals, match
// lengths and match positions are coded by static Huffman trees sent per block:
//   16 bits  number of codes in the block
//   the code-length tree (19 symbols, 5-bit count), the literal/length tree (510
//   symbols, 9-bit count, its lengths coded by the first tree), the position tree (14
//   symbols, 4-bit count); a tree of one symbol is sent as count 0 and the symbol
//   then the codes, bits most significant first; a position p (distance - 1) is sent as
//   its bit length j through the position tree and, for j > 1, its low j - 1 bits.
// Codes are canonical (shorter codes first, equal lengths in symbol order) and at most
// 16 bits long.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zevo::platform {

// CRC-16 of LHA (polynomial 0xA001 reflected, start 0), continued from crc.
uint16_t LhaCrc16(std::span<const uint8_t> data, uint16_t crc = 0);

// The -lh5- stream of the data (empty for empty data).
std::vector<uint8_t> CompressLh5(std::span<const uint8_t> data);

}  // namespace zevo::platform
