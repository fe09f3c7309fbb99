#pragma once
// Finds the Theora stream in an Ogg file held in memory, reads its three
// header packets and then hands out its data packets one by one. The file is
// fed to the Ogg parser in chunks of at most 4096 bytes.
#include <theora/theoradec.h>
#include <ogg/ogg.h>

#include <cstddef>
#include <vector>

class VideoPacketReader
{
public:
    VideoPacketReader();
    ~VideoPacketReader();
    VideoPacketReader(const VideoPacketReader&) = delete;
    VideoPacketReader& operator=(const VideoPacketReader&) = delete;

    // Takes the whole file and reads the Theora headers. False when no
    // Theora stream is found, a header is refused or the data ends before
    // the three headers; the reader is then empty again.
    bool Start(std::vector<unsigned char> data);

    // Next data packet of the video stream; false when the data is exhausted.
    // The packet stays valid until the next call.
    bool NextPacket(ogg_packet& packet);

    // Reads the data again from the start (header packets are skipped).
    void Rewind();

    // Frees the parser states, the headers and the data.
    void Clear();

    const th_info& Info() const { return info; }
    // The setup data for creating a decoder; null before Start succeeded.
    th_setup_info* Setup() const { return setup; }
    int HeaderCount() const { return headerCount; }
    std::size_t FileSize() const { return fileData.size(); }

private:
    bool ReadPage();
    bool FindVideoStream();
    bool ReadRemainingHeaders();

    std::vector<unsigned char> fileData;
    std::size_t readOffset = 0;
    ogg_sync_state sync{};
    ogg_page page{};
    ogg_stream_state stream{};
    bool haveStream = false;
    int headerCount = 0;
    th_info info{};
    th_comment comment{};
    th_setup_info* setup = nullptr;
};
