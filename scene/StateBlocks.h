#pragma once
// Nested blocks of a saved state: every object, effector and pocket writes
// its state into a block of its own. A block that is missing, runs short or
// holds more than its reader takes came from another room file; the reader
// then keeps what it had.
#include <functional>

class TBaseBuffer;

using StateWriter = std::function<void(TBaseBuffer&)>;

// Writes one block filled by save.
void SaveStateBlock(TBaseBuffer& buffer, const StateWriter& save);
// Reads the next block into load. False when the block did not match: then
// the target is put back as save described it before the read.
bool LoadStateBlock(TBaseBuffer& buffer, const StateWriter& save, const StateWriter& load);
