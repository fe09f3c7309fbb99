/*
 * Puts a state in a buffer of its own, so a reader that stops early cannot shift what follows.
 */
#include "scene/StateBlocks.h"

#include "engine/files/BufferBin.h"

void SaveStateBlock(TBaseBuffer& buffer, const StateWriter& save)
{
    TBufferBin block;
    save(block);
    buffer.WriteBuffer(block);
}

bool LoadStateBlock(TBaseBuffer& buffer, const StateWriter& save, const StateWriter& load)
{
    TBufferBin block;
    if (!buffer.ReadBuffer(block))
        return false;
    // Taken before load runs, because load changes the target.
    TBufferBin before;
    save(before);
    load(block);
    if (!block.ReadFailed() && block.IsReadAtEnd())
        return true;
    load(before);
    return false;
}
