#pragma once
// A source of 16-bit signed little-endian PCM that a stream decodes from.
#include <memory>
#include <string>

class TPcmSource
{
public:
    virtual ~TPcmSource() = default;
    // Read gives this where a slice's work was done without a sample (see
    // BeginSlice): the next read goes on from there.
    static constexpr long kLater = -0x40000000L;

    // Decodes up to size bytes into dst: the byte count, 0 at the end of the
    // data, kLater, or a negative decoder error code.
    virtual long Read(char* dst, int size) = 0;
    // Once called, the reads up to the next call share one slice's work (a
    // few tens of milliseconds' worth, counted in bytes read and links
    // opened, never timed); when it is done, Read gives kLater. A source
    // whose reads are all short does nothing here.
    virtual void BeginSlice() {}
    // Goes back to the beginning; false when that fails.
    virtual bool Rewind() = 0;
    virtual int Channels() const = 0;
    virtual long Rate() const = 0;
};
