#pragma once
// The stream an image decoder reads a file's bytes through. SDL_image's PNG
// reader takes no notice of a read that comes back short: where the file
// ends before the decoder expects, it would go on with whatever its buffer
// held from the read before, and a chunk cut short after its header made
// libpng skip that same chunk over and over, for ever. Here nothing past the
// end is ever stale: what a read could not fill is zeros, which the PNG
// decoder takes for a broken chunk or check value and gives up at once. The
// counts a read returns are the true ones (the JPEG reader, which reads in
// blocks, ends at the end by itself), and the bytes of a partial read are
// the file's own.
#include <string>

struct SDL_RWops;

// A read-only stream over bytes that must outlive it. Once the work of the
// calling thread is asked to stop (engine/work/WorkStop.h), every read fails and
// gives zeros, so a long decoding gives up at its next read. Null when SDL
// can't make one; the decoder closes it.
SDL_RWops* ImageStream(const std::string& bytes);
