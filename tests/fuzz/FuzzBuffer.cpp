// Save buffer reader. Input layout: byte 0 gives the number k (0..31) of
// operation bytes that follow; the rest is the buffer's content. Each
// operation byte picks one read; once they are used up the remaining content
// is read as strings. Nested buffers are read the same way with the
// operations that follow.
#include "engine/files/BufferBin.h"
#include "fuzz/FuzzEnv.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class ByteBuffer : public TBaseBuffer
{
public:
    ByteBuffer(const uint8_t* data, size_t size) { Assign(std::vector<uint8_t>(data, data + size)); }
    ByteBuffer() = default;
};

void ReadAll(TBaseBuffer& buffer, const uint8_t* ops, size_t opCount, int depth)
{
    for (size_t i = 0; i < opCount; ++i) {
        const size_t before = buffer.BytesLeft();
        switch (ops[i] % 8) {
        case 0:
            buffer.ReadByte();
            break;
        case 1:
            buffer.ReadInt();
            break;
        case 2:
            buffer.ReadFloat();
            break;
        case 3:
            buffer.ReadBool();
            break;
        case 4: {
            const std::string s = buffer.ReadString();
            FUZZ_CHECK(s.size() <= before);
            break;
        }
        case 5: {
            std::vector<uint8_t> bytes;
            if (buffer.ReadBytes(bytes))
                FUZZ_CHECK(bytes.size() + 4 <= before);
            else
                FUZZ_CHECK(bytes.empty() && buffer.ReadFailed());
            break;
        }
        case 6: {
            ByteBuffer nested;
            if (buffer.ReadBuffer(nested)) {
                FUZZ_CHECK(nested.ReadPosition() == 0);
                FUZZ_CHECK(nested.Size() + 8 <= before);
                if (depth < 4)
                    ReadAll(nested, ops + i + 1, opCount - i - 1, depth + 1);
            } else {
                FUZZ_CHECK(nested.Size() == 0);
            }
            break;
        }
        default:
            FUZZ_CHECK(buffer.Crc(kSaveCrcSeed) == (buffer.Size() ? Crc32(buffer.Data().data(), buffer.Size(), kSaveCrcSeed) : 0u));
            break;
        }
        // Reads only move forward and never past the end.
        FUZZ_CHECK(buffer.BytesLeft() <= before);
        FUZZ_CHECK(buffer.ReadPosition() % 8 == 0);
        FUZZ_CHECK(static_cast<size_t>(buffer.ReadPosition() / 8) <= buffer.Size());
    }
    while (!buffer.IsReadAtEnd() && !buffer.ReadFailed())
        buffer.ReadString();
    // Past the end every value is 0.
    FUZZ_CHECK(buffer.ReadInt() == 0);
    FUZZ_CHECK(buffer.ReadString().empty());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t opCount = std::min<size_t>(data[0] % 32, size - 1);
    const uint8_t* ops = data + 1;
    const uint8_t* content = data + 1 + opCount;
    const size_t contentSize = size - 1 - opCount;

    ByteBuffer buffer(content, contentSize);
    ReadAll(buffer, ops, opCount, 0);

    // The same bytes through the file loader, with and without a check value.
    if (!FuzzWriteUserFile("user:fuzz_buffer.dat", content, contentSize))
        return 0;
    TBufferBin plain;
    FUZZ_CHECK(plain.Load("user:fuzz_buffer.dat", false, kSaveCrcSeed));
    FUZZ_CHECK(plain.Size() == contentSize && !plain.Error());
    FUZZ_CHECK(contentSize == 0 || std::memcmp(plain.Data().data(), content, contentSize) == 0);
    ReadAll(plain, ops, opCount, 0);

    TBufferBin checked;
    const bool ok = checked.Load("user:fuzz_buffer.dat", true, kSaveCrcSeed);
    FUZZ_CHECK(ok != checked.Error());
    if (ok) {
        FUZZ_CHECK(checked.Size() + 4 == contentSize);
        ReadAll(checked, ops, opCount, 0);
    } else {
        FUZZ_CHECK(checked.Size() == 0);
    }
    return 0;
}
