#pragma once
// Finds the setup header of every Vorbis stream in an Ogg file, chained
// links and streams beside other ones included, and checks each before the
// decoder reads any of them.
#include <string>
#include <sys/types.h>

// What in the file's setup headers would make libvorbis fault (see
// CheckVorbisSetup), empty when nothing would. Reads the open descriptor
// from start on without moving its offset; with firstStreamOnly it stops
// once the first Vorbis stream found there (the one vorbisfile decodes) is
// checked.
std::string FindVorbisSetupFault(int fd, off_t start = 0, bool firstStreamOnly = false);
