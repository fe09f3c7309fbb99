#pragma once
// The random values every particle system draws from: a table of 65536
// values of the run-time library's generator (each 0..32767), filled on first
// use and read in sequence through a wrapping 16-bit cursor. The cursor and
// the sequential texture-rectangle counter are shared by all systems.
#include <cstdint>

// The next table value, 0..32767.
int ParticleRandomValue();
// lo + (hi - lo) / 32767 x the next table value.
float ParticleRandom(float lo, float hi);
// Refills the table after srand(seed) and puts the cursor and the
// rectangle counter back to 0 (tests and replays).
void ReseedParticleRandom(unsigned seed);

// The shared counter of sequential texture rectangles: advances, wraps to 0
// at count, and answers the new index.
int NextSequentialRect(int count);
