#pragma once
// A source of 16-bit signed little-endian PCM that a stream decodes from.
#include <memory>
#include <string>

class TPcmSource
{
public:
    virtual ~TPcmSource() = default;
    // Decodes up to size bytes into dst: the byte count, 0 at the end of the
    // data, or a negative decoder error code.
    virtual long Read(char* dst, int size) = 0;
    // Goes back to the beginning; false when that fails.
    virtual bool Rewind() = 0;
    virtual int Channels() const = 0;
    virtual long Rate() const = 0;
};
