#pragma once
// Binary save buffers. Every save file is built in memory and written whole,
// and read back whole before it is decoded. All values are little-endian:
//   byte      1 byte
//   int       4 bytes, least significant first
//   float     the int round(value x 1000); read back as int / 1000
//   bool      1 byte, 0 or 1
//   string    unsigned 16-bit length, then the bytes (no terminator)
//   bytes     32-bit length, then the bytes
//   buffer    the other buffer's bytes as a byte block, then their CRC-32
//             with seed 0
// Positions are counted in bits and always move by whole bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The seed of the check value of every save file written with one.
constexpr uint32_t kSaveCrcSeed = 0x52697A75u;

// Longest string WriteString can store: a stored length of 0x8000 or more
// reads back as the empty text.
constexpr size_t kMaxBufferString = 0x7FFF;

class TBaseBuffer
{
public:
    TBaseBuffer() = default;
    virtual ~TBaseBuffer() = default;
    TBaseBuffer(const TBaseBuffer&) = default;
    TBaseBuffer& operator=(const TBaseBuffer&) = default;

    virtual bool Save(const std::string& path, bool withCheck, uint32_t seed);
    virtual bool Load(const std::string& path, bool withCheck, uint32_t seed);

    // Record markers: the key is not written to the stream, so records are
    // matched by order alone.
    virtual void BeginSection(const std::string& key) { (void)key; }
    virtual void OpenSection(const std::string& key) { (void)key; }
    virtual void EndSection() {}

    // Empties the bytes, the positions and the failure flags.
    virtual void Clear();
    // Appends the low 8 bits of value.
    virtual void WriteByte(int value);
    virtual void WriteBuffer(const TBaseBuffer& other);
    // The byte at the read position; 0 at or past the end (position stays).
    virtual uint8_t ReadByte();
    // Replaces other's content with the next nested buffer, ready to be read
    // from its start. False (other emptied) when the block runs past the end.
    virtual bool ReadBuffer(TBaseBuffer& other);
    // CRC-32 (polynomial 0x04C11DB7, MSB first, no reflection, no final XOR)
    // of all bytes with seed as its initial value; 0 for an empty buffer.
    virtual uint32_t Crc(uint32_t seed) const;

    void WriteInt(int32_t value);
    int32_t ReadInt();
    void WriteFloat(float value);
    float ReadFloat();
    void WriteBool(bool value);
    bool ReadBool();
    // A string longer than kMaxBufferString is refused: nothing is written,
    // the refusal is logged, the write-failed flag is set (so the buffer
    // won't be saved) and the answer is false.
    bool WriteString(const std::string& text);
    // A length of 0x8000 or more reads as the empty text (only the length
    // is taken). A length that runs past the end of the data is a read
    // failure: the answer is "", the read position moves to the end (later
    // values read as 0) and the read-failed flag is set.
    std::string ReadString();
    void WriteBytes(const void* data, size_t size);
    void WriteBytes(const std::vector<uint8_t>& bytes) { WriteBytes(bytes.data(), bytes.size()); }
    // Empties out first; a block running past the end fails like ReadString.
    bool ReadBytes(std::vector<uint8_t>& out);

    const std::vector<uint8_t>& Data() const { return mBytes; }
    size_t Size() const { return mBytes.size(); }
    int HighWaterBits() const { return mHighWater; }
    int ReadPosition() const { return mReadPos; }
    int WritePosition() const { return mWritePos; }
    // The read position has reached the end of the data.
    bool IsReadAtEnd() const { return static_cast<size_t>(mReadPos / 8) >= mBytes.size(); }
    size_t BytesLeft() const;
    // A read ran past the end of the data.
    bool ReadFailed() const { return mReadFailed; }
    // A value could not be stored whole.
    bool WriteFailed() const { return mWriteFailed; }

protected:
    // Takes these bytes as the whole content, read position at the start.
    void Assign(std::vector<uint8_t> bytes);
    // Marks a failed read and moves the read position to the end.
    void FailRead();
    void FailWrite() { mWriteFailed = true; }

private:
    std::vector<uint8_t> mBytes;
    int mHighWater = 0;
    int mReadPos = 0;
    int mWritePos = 0;
    bool mReadFailed = false;
    bool mWriteFailed = false;
};

class TBufferBin : public TBaseBuffer
{
public:
    // Writes the buffer to path (path scheme applies): the check value first
    // when asked, then the data, as WriteSaveFile does. While the save writer
    // runs (GetSaveWriter) the file is handed to it and written on its
    // thread, and the answer only says that it was handed over. False when
    // any step fails or the buffer holds a value that could not be stored.
    bool Save(const std::string& path, bool withCheck, uint32_t seed) override;
    // Reads the whole file at path, after any write of it that the save
    // writer still holds. With a check value, a file shorter than
    // four bytes or one whose check value does not match sets the error flag
    // and leaves the buffer empty. False also when the file can't be opened
    // (the error flag then stays as it was).
    bool Load(const std::string& path, bool withCheck, uint32_t seed) override;

    bool Error() const { return mError; }

private:
    bool mError = false;
};

// A save that failed: the name it was given, and where known the folder it
// was written in and the system's error (0 when the cause is not a system
// error, e.g. a name the path scheme refuses).
struct SaveFailure
{
    std::string path;
    std::string folder;
    int error = 0;
};

// Called on the main thread with every save that fails (set by the game,
// which tells the player); none by default. A failure on the save writer's
// thread is passed on by the main thread's next save or its next frame
// (PassOnSaveFailures).
void SetSaveFailureListener(std::function<void(const SaveFailure& failure)> listener);
// Hands a failure of the save writer's thread to the listener (main thread).
void PassOnSaveFailures();

// Waits for a save of path (the name it was saved by) still queued or under
// way, then answers how its last save ended: the failure, or nothing when it
// was written (or not saved at all this session).
std::optional<SaveFailure> FailedSaveOf(const std::string& path);
// How often saves have worked again: each time every file whose last save
// had failed has since been written (or dropped), after a failure since the
// last such time, this count goes up. Failures seen at one count, with no
// change of it, are one run of failing saves.
int SaveRecoveryCount();
// Forgets the failure of path's last save (the file is about to be deleted:
// what it failed to hold no longer matters).
void ForgetSaveFailureOf(const std::string& path);

// For tests: while set, every save whose name fault answers a system error
// (not 0) for fails with that error before anything is written, as a full
// disk would make it fail; null (the default) turns it off.
void SetSaveFaultForTests(std::function<int(const std::string& path)> fault);

// The calls a save makes on the disk: each write of the temporary file, its
// fsync, its rename over the file; the temporary file's open (its lock
// follows), its truncation, the folder's open and fsync.
enum class SaveCall { Write, Fsync, Rename, Open, Truncate, FolderOpen, FolderFsync };
// For tests: while set, before each of those calls of a save the hook is
// asked with the call and the save's name; it may take its time (a slow
// disk) and answers a system error to fail the call with (0: the call is
// made; a failed folder open or fsync leaves the save written; the open's
// answer is not used: a save that can't be opened is SetSaveFaultForTests').
// Null (the default) turns it off.
void SetSaveCallHookForTests(std::function<int(SaveCall call, const std::string& path)> hook);

// Moves a save file that can't be read out of the way of the next save: it
// becomes path + ".damaged" (or ".damaged1", ... when that exists), and this
// is logged. Answers the new name, or "" when there was no regular file to
// keep (an empty one is not kept) or it could not be moved.
std::string KeepDamagedFile(const std::string& path);

// Writes content to the file target (a resolved path; path is the name given
// for the log): beside it under a temporary name, locked against other saves
// of the same file, flushed to disk, renamed over it and the folder flushed,
// so a failed save leaves the previous file as it was. A failure is logged;
// false then.
bool WriteSaveFile(const std::string& target, const std::string& path, const std::vector<uint8_t>& content);

// value x 1000 rounded to the nearest integer, as floats are stored; values
// beyond the int32 range are held at its ends and NaN gives 0.
int32_t FloatToThousandths(float value);

// CRC-32 as TBaseBuffer::Crc computes it, over any byte range (an empty range
// gives the seed).
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t seed);
