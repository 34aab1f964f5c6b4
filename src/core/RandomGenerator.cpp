/*
 * Advances one global seed per draw and scales it to the wanted range, so all callers share a
 * single sequence.
 */
#include "core/RandomGenerator.h"

#include "core/SystemServices.h"

namespace zevo {

uint32_t RandSeed = 0;

namespace {

uint32_t NextSeed() {
    RandSeed = RandSeed * 134775813u + 1u;
    return RandSeed;
}

}  // namespace

void SetRandomSeed(uint32_t seed) { RandSeed = seed; }

void Randomize() {
    uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
    GetTimeOfDay(hour, minute, second, hundredths);
    const uint32_t ofDay = ((hour * 60u + minute) * 60u + second) * 100u + hundredths;
    RandSeed = GetTickCountMs() * 2654435761u ^ ofDay;
}

double Random() { return static_cast<double>(NextSeed()) / 4294967296.0; }

int32_t Random(int32_t n) {
    if (n <= 0) return 0;
    // The product is taken in 64 bits to keep its upper half: a new seed of 2147483648 and n = 10
    // give 5.
    const uint64_t product = static_cast<uint64_t>(NextSeed()) * static_cast<uint64_t>(n);
    return static_cast<int32_t>(product >> 32);
}

void ResetRandomGenerator() { RandSeed = 0; }

}  // namespace zevo
