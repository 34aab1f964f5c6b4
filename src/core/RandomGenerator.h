// The program's one random generator: a 32-bit linear congruential sequence. Tools that store
// a seed set it before they draw, so the same seed gives the same result on every recompute;
// the others randomize it from the clock.
#pragma once

#include <cstdint>

namespace zevo {

// The current seed; every draw replaces it by seed * 134775813 + 1 (mod 2^32).
extern uint32_t RandSeed;

void SetRandomSeed(uint32_t seed);
// Seeds the generator from the clock (milliseconds since start and the time of day).
void Randomize();
// A uniform real value in [0, 1): the new seed / 2^32.
double Random();
// A uniform integer 0 .. n-1: the upper 32 bits of the new seed times n; 0 for n <= 0.
int32_t Random(int32_t n);

// The seed back to 0 (a fixed sequence between tests).
void ResetRandomGenerator();

}  // namespace zevo
