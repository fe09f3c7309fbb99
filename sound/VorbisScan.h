#pragma once
// Finds the setup header of every Vorbis stream in an Ogg file, chained
// links and streams beside other ones included, and checks each before the
// decoder reads any of them.
#include <string>

// What in the file's setup headers would make libvorbis fault (see
// CheckVorbisSetup), empty when nothing would. Reads the open descriptor
// from its start without moving its offset.
std::string FindVorbisSetupFault(int fd);
