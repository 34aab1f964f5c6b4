/*
 * Turns a byte buffer into one bit stream of LZSS codes packed with Huffman trees. CompressLh5
 * walks the data once, replaces repeats by matches found through hash chains and gathers the codes
 * into blocks of at most 16,384. WriteBlock counts the symbols of a block, derives code lengths
 * and canonical codes from the counts, and sends the trees ahead of the codes, since a decoder
 * needs them first. One BitWriter serves all blocks, so a block may begin in the middle of a byte
 * and the flush comes once, at the very end. LhaCrc16 stands apart and shares no state with the
 * compressor.
 */
#include "platform/Lh5Encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <queue>

namespace zevo::platform {

namespace {

constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;
// The largest position sent is therefore 8190, which has 13 bits, so the bit lengths 0 ... 13 fill
// exactly the 14 position symbols.
constexpr int kMaxDistance = 8191;  // within the 8 KB window of -lh5-
// Candidates tried per position: bounds the time on data that repeats the same three bytes often,
// at the price of missing matches further down the chain.
constexpr int kChainDepth = 128;
constexpr int kHashBits = 14;
// Has to stay below 65536, because the number of codes is sent in 16 bits.
constexpr size_t kBlockCodes = 16384;
constexpr int kMaxCodeLength = 16;

constexpr int kLiteralSymbols = 510;  // 256 literals and the lengths 3 ... 256
constexpr int kLiteralCountBits = 9;
constexpr int kLengthSymbols = 19;    // the tree that codes the literal tree's lengths
constexpr int kLengthCountBits = 5;
constexpr int kPositionSymbols = 14;
constexpr int kPositionCountBits = 4;

// Bits most significant first.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    // Sends the low `count` bits of value: Put(3, 5) sends 1, 0, 1. A count of 0 sends nothing,
    // which WriteBlock relies on for the symbol of a one-symbol tree, whose code length is 0.
    void Put(int count, uint32_t value) {
        for (int i = count - 1; i >= 0; --i) {
            acc_ = static_cast<uint8_t>((acc_ << 1) | ((value >> i) & 1u));
            if (++used_ == 8) {
                out_.push_back(acc_);
                acc_ = 0;
                used_ = 0;
            }
        }
    }
    // Pads the last byte with zeros on the right: pending bits 101 become 10100000. Calling it
    // between blocks would put padding into the stream where the next block is expected.
    void Flush() {
        if (used_ > 0) out_.push_back(static_cast<uint8_t>(acc_ << (8 - used_)));
        acc_ = 0;
        used_ = 0;
    }

private:
    std::vector<uint8_t>& out_;
    uint8_t acc_ = 0;
    int used_ = 0;
};

// Huffman code lengths of the frequencies, at most 16 bits: when a tree grows deeper,
// the frequencies are halved (used symbols stay used) and the tree is built again.
std::vector<uint8_t> CodeLengths(std::vector<uint32_t> freq) {
    const size_t n = freq.size();
    std::vector<uint8_t> lengths(n, 0);
    size_t used = 0;
    for (uint32_t f : freq) used += f != 0;
    // A lone symbol has no tree to take a length from, so all lengths stay 0 and the caller has to
    // send the one-symbol form instead.
    if (used < 2) return lengths;
    for (;;) {
        // Nodes 0 ... n-1 are the symbols; parents follow.
        std::vector<int> parent(2 * n, -1);
        using Item = std::pair<uint64_t, int>;
        // Smallest weight first; equal weights come out by node number, so the same frequencies
        // give the same lengths on each run.
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        for (size_t i = 0; i < n; ++i)
            if (freq[i] != 0) queue.push({freq[i], static_cast<int>(i)});
        int next = static_cast<int>(n);
        while (queue.size() > 1) {
            const Item a = queue.top();
            queue.pop();
            const Item b = queue.top();
            queue.pop();
            parent[static_cast<size_t>(a.second)] = next;
            parent[static_cast<size_t>(b.second)] = next;
            queue.push({a.first + b.first, next++});
        }
        int deepest = 0;
        for (size_t i = 0; i < n; ++i) {
            if (freq[i] == 0) {
                lengths[i] = 0;
                continue;
            }
            int depth = 0;
            // The root is the one node in use without a parent, so the steps up to it are the
            // length of the code.
            for (int node = static_cast<int>(i); parent[static_cast<size_t>(node)] >= 0;
                 node = parent[static_cast<size_t>(node)])
                ++depth;
            lengths[i] = static_cast<uint8_t>(std::min(depth, 255));
            deepest = std::max(deepest, depth);
        }
        if (deepest <= kMaxCodeLength) return lengths;
        // The | 1 keeps a used symbol from falling to 0 and losing its code: 1 stays 1, 4 becomes
        // 3, 100 becomes 51. Each round brings the counts closer together, which flattens the tree
        // until it fits.
        for (uint32_t& f : freq)
            if (f != 0) f = (f >> 1) | 1u;
    }
}

// Canonical codes of the lengths.
std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
    std::array<uint32_t, kMaxCodeLength + 2> count{};
    for (uint8_t l : lengths) ++count[l];
    // Unused symbols have length 0 and take no code; left in, their number would shift the first
    // code of each length.
    count[0] = 0;
    std::array<uint32_t, kMaxCodeLength + 2> next{};
    uint32_t code = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
        // The first code of a length follows the last one of the length before, with a bit
        // appended. Lengths 1, 2, 2 give the first codes 0 and 2, hence the codes 0, 10 and 11.
        code = (code + count[static_cast<size_t>(len - 1)]) << 1;
        next[static_cast<size_t>(len)] = code;
    }
    std::vector<uint16_t> codes(lengths.size(), 0);
    for (size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i] != 0) codes[i] = static_cast<uint16_t>(next[lengths[i]]++);
    return codes;
}

// Gives the last used symbol, which is the only one when count is 1, and 0 when none is used.
int UsedSymbol(const std::vector<uint32_t>& freq, size_t& count) {
    count = 0;
    int symbol = 0;
    for (size_t i = 0; i < freq.size(); ++i)
        if (freq[i] != 0) {
            ++count;
            symbol = static_cast<int>(i);
        }
    return symbol;
}

int PositionBits(uint32_t p) { return p == 0 ? 0 : static_cast<int>(std::bit_width(p)); }

// Lengths of the code-length and position trees: 0 ... 6 in three bits, longer ones as
// 111 followed by (length - 7) ones and a zero. After index special - 1 a 2-bit count
// of following zero lengths (up to index 5) is sent.
void WriteTreeLengths(BitWriter& out, const std::vector<uint8_t>& lengths, int countBits, int special) {
    int n = static_cast<int>(lengths.size());
    while (n > 0 && lengths[static_cast<size_t>(n - 1)] == 0) --n;
    out.Put(countBits, static_cast<uint32_t>(n));
    int i = 0;
    while (i < n) {
        const int k = lengths[static_cast<size_t>(i++)];
        // Length 7 is sent as the 4 bits 1110, length 9 as the 6 bits 111110.
        if (k <= 6)
            out.Put(3, static_cast<uint32_t>(k));
        else
            out.Put(k - 3, (1u << (k - 3)) - 2);
        // Reached once, after the lengths of symbols 0 ... 2. If symbols 3 and 4 are unused and 5
        // is used, i moves on to 5 and 2 is sent. The scan may pass n, but index 5 is still inside
        // the 19 entries. The position tree passes -1, which i never equals.
        if (i == special) {
            while (i < 6 && lengths[static_cast<size_t>(i)] == 0) ++i;
            out.Put(2, static_cast<uint32_t>((i - 3) & 3));
        }
    }
}

// A literal leaves Position at 0 and WriteBlock does not send it; a Symbol of 256 or more is what
// marks a match.
struct Code {
    uint16_t Symbol;    // literal byte, or 256 + length - 3
    uint16_t Position;  // distance - 1 of a match
};

// One block: trees and codes.
void WriteBlock(BitWriter& out, const std::vector<Code>& codes) {
    std::vector<uint32_t> literalFreq(kLiteralSymbols, 0), positionFreq(kPositionSymbols, 0);
    for (const Code& c : codes) {
        ++literalFreq[c.Symbol];
        if (c.Symbol >= 256) ++positionFreq[static_cast<size_t>(PositionBits(c.Position))];
    }
    out.Put(16, static_cast<uint32_t>(codes.size()));

    size_t literalUsed = 0;
    const int literalOnly = UsedSymbol(literalFreq, literalUsed);
    std::vector<uint8_t> literalLengths = CodeLengths(literalFreq);
    std::vector<uint16_t> literalCodes = CanonicalCodes(literalLengths);
    // Both trees go out as count 0 and a symbol, and the codes themselves then take no bits. The
    // one-byte input "a" gives 16 + 5 + 5 + 9 + 9 bits here and 4 + 4 for the empty position tree:
    // 52 bits, or 7 bytes once flushed.
    if (literalUsed == 1) {
        out.Put(kLengthCountBits, 0);
        out.Put(kLengthCountBits, 0);
        out.Put(kLiteralCountBits, 0);
        out.Put(kLiteralCountBits, static_cast<uint32_t>(literalOnly));
    } else {
        int n = kLiteralSymbols;
        while (n > 0 && literalLengths[static_cast<size_t>(n - 1)] == 0) --n;
        // The literal tree's lengths as symbols of the code-length tree: 0 one zero,
        // 1 + 4 bits 3 ... 18 zeros, 2 + 9 bits 20 ... 529 zeros, k + 2 a length k.
        struct LengthCode {
            uint8_t Symbol;
            int ExtraBits;
            uint32_t Extra;
        };
        // Collected whole before anything is sent, because the code-length tree stands ahead of it
        // in the stream and is built from its counts.
        std::vector<LengthCode> sequence;
        for (int i = 0; i < n;) {
            const int k = literalLengths[static_cast<size_t>(i++)];
            if (k != 0) {
                sequence.push_back({static_cast<uint8_t>(k + 2), 0, 0});
                continue;
            }
            int run = 1;
            while (i < n && literalLengths[static_cast<size_t>(i)] == 0) {
                ++i;
                ++run;
            }
            if (run <= 2) {
                for (int r = 0; r < run; ++r) sequence.push_back({0, 0, 0});
            } else if (run <= 18) {
                sequence.push_back({1, 4, static_cast<uint32_t>(run - 3)});
            } else if (run == 19) {
                // Nineteen zeros fit neither run form, as 4 bits reach 18 and the 9-bit form
                // starts at 20, so they go out as one zero and a run of 18.
                sequence.push_back({0, 0, 0});
                sequence.push_back({1, 4, 15});
            } else {
                sequence.push_back({2, kLiteralCountBits, static_cast<uint32_t>(run - 20)});
            }
        }
        std::vector<uint32_t> lengthFreq(kLengthSymbols, 0);
        for (const LengthCode& s : sequence) ++lengthFreq[s.Symbol];
        size_t lengthUsed = 0;
        const int lengthOnly = UsedSymbol(lengthFreq, lengthUsed);
        const std::vector<uint8_t> lengthLengths = CodeLengths(lengthFreq);
        const std::vector<uint16_t> lengthCodes = CanonicalCodes(lengthLengths);
        if (lengthUsed == 1) {
            out.Put(kLengthCountBits, 0);
            out.Put(kLengthCountBits, static_cast<uint32_t>(lengthOnly));
        } else {
            WriteTreeLengths(out, lengthLengths, kLengthCountBits, 3);
        }
        out.Put(kLiteralCountBits, static_cast<uint32_t>(n));
        for (const LengthCode& s : sequence) {
            out.Put(lengthLengths[s.Symbol], lengthCodes[s.Symbol]);
            if (s.ExtraBits > 0) out.Put(s.ExtraBits, s.Extra);
        }
    }

    size_t positionUsed = 0;
    const int positionOnly = UsedSymbol(positionFreq, positionUsed);
    const std::vector<uint8_t> positionLengths = CodeLengths(positionFreq);
    const std::vector<uint16_t> positionCodes = CanonicalCodes(positionLengths);
    // Also covers a block without matches, where positionOnly is 0 and no code refers to the tree.
    if (positionUsed <= 1) {
        out.Put(kPositionCountBits, 0);
        out.Put(kPositionCountBits, static_cast<uint32_t>(positionOnly));
    } else {
        WriteTreeLengths(out, positionLengths, kPositionCountBits, -1);
    }

    for (const Code& c : codes) {
        out.Put(literalLengths[c.Symbol], literalCodes[c.Symbol]);
        if (c.Symbol < 256) continue;
        const int j = PositionBits(c.Position);
        out.Put(positionLengths[static_cast<size_t>(j)], positionCodes[static_cast<size_t>(j)]);
        // The top bit is known from j and left out: distance 6 is position 5 (binary 101), so j is
        // 3 and the bits 01 follow.
        if (j > 1) out.Put(j - 1, c.Position & ((1u << (j - 1)) - 1));
    }
}

// Reads three bytes, so callers check that many remain. Different triples may share a value; the
// byte comparison in CompressLh5 sorts them out.
uint32_t Hash3(const uint8_t* p) {
    const uint32_t v = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

// Nothing is inverted at the end, so passing the result of one piece as crc for the next equals a
// single pass over both.
uint16_t LhaCrc16(std::span<const uint8_t> data, uint16_t crc) {
    for (uint8_t byte : data) {
        crc ^= byte;
        for (int i = 0; i < 8; ++i) crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

std::vector<uint8_t> CompressLh5(std::span<const uint8_t> data) {
    std::vector<uint8_t> out;
    if (data.empty()) return out;
    BitWriter bits(out);
    const size_t size = data.size();
    // The chains: head holds the newest position of each hash, previous the next older position
    // with the same hash, and -1 ends a chain.
    std::vector<int32_t> head(size_t{1} << kHashBits, -1);
    std::vector<int32_t> previous(size, -1);
    std::vector<Code> block;
    block.reserve(kBlockCodes);

    auto insert = [&](size_t pos) {
        if (pos + kMinMatch > size) return;
        const uint32_t h = Hash3(&data[pos]);
        previous[pos] = head[h];
        head[h] = static_cast<int32_t>(pos);
    };

    size_t pos = 0;
    // Greedy: the longest match found at a position is taken at once, without trying whether the
    // next position has a better one. For "aaaaa" the first byte is a literal, then a match of
    // length 4 at distance 1 follows, as a match may run into the bytes it produces itself.
    while (pos < size) {
        int bestLength = 0;
        size_t bestDistance = 0;
        if (pos + kMinMatch <= size) {
            const size_t limit = std::min<size_t>(kMaxMatch, size - pos);
            int32_t candidate = head[Hash3(&data[pos])];
            for (int depth = 0; candidate >= 0 && depth < kChainDepth; ++depth) {
                const size_t distance = pos - static_cast<size_t>(candidate);
                // Chains run from new to old, so the candidates after this one are even further
                // away.
                if (distance > kMaxDistance) break;
                size_t length = 0;
                while (length < limit && data[static_cast<size_t>(candidate) + length] == data[pos + length]) ++length;
                // Only a longer match replaces the best, so among equal lengths the nearest stays,
                // which never needs more position bits.
                if (static_cast<int>(length) > bestLength) {
                    bestLength = static_cast<int>(length);
                    bestDistance = distance;
                    if (length == limit) break;
                }
                candidate = previous[static_cast<size_t>(candidate)];
            }
        }
        if (bestLength >= kMinMatch) {
            block.push_back({static_cast<uint16_t>(256 + bestLength - kMinMatch), static_cast<uint16_t>(bestDistance - 1)});
            // Positions enter the chains only after their search, or a position would find itself
            // at distance 0. Those inside the match are entered too, so that later matches can
            // start there.
            for (int i = 0; i < bestLength; ++i) insert(pos + static_cast<size_t>(i));
            pos += static_cast<size_t>(bestLength);
        } else {
            block.push_back({data[pos], 0});
            insert(pos);
            ++pos;
        }
        if (block.size() == kBlockCodes) {
            WriteBlock(bits, block);
            block.clear();
        }
    }
    // The rest goes out as a shorter block; an exactly filled last block has already been written
    // and no empty one follows.
    if (!block.empty()) WriteBlock(bits, block);
    bits.Flush();
    return out;
}

}  // namespace zevo::platform
