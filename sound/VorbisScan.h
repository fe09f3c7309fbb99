#pragma once
// Finds the setup header of every Vorbis stream in an Ogg file, chained
// links and streams beside other ones included, and checks each before the
// decoder reads any of them; and chooses what of the file the decoder is
// shown: the links it can open, each with serial numbers of its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct VorbisScanResult
{
    // What in the file's setup headers would make libvorbis fault (see
    // CheckVorbisSetup), empty when nothing would.
    std::string fault;
    // The calling thread's work was asked to stop (engine/work/WorkStop.h)
    // before the scan was over: nothing else here holds.
    bool stopped = false;
    // The pages the decoder is shown, as runs of bytes from the beginning of
    // a page to the end of a later one, in order (the first from where the
    // scan started). Bytes that hold no page (junk), pages of no stream of
    // their link, and the links passed over part two runs; the runs end
    // where the sound does. A file of many small holes would make many
    // runs: once it made kManyRuns, fewer than kKeptJunkBytes of junk
    // between two pages stay inside a run.
    std::vector<std::pair<off_t, off_t>> pageRuns;
    static constexpr size_t kManyRuns = 4096;
    static constexpr off_t kKeptJunkBytes = 65536;
    // A page shown with another serial number than its own, and the check
    // value that goes with it: a link whose stream repeats a serial number
    // of a link before it (files joined with cat) is shown with one of its
    // own, so that the decoder takes it for a link of its own. By offset.
    struct SerialPatch
    {
        off_t page = 0;
        uint32_t serial = 0;
        uint32_t checksum = 0;
    };
    std::vector<SerialPatch> serialPatches;
    // The links in order, each by the offset of its first page, with what
    // became of the first Vorbis stream that began in it.
    struct Link
    {
        off_t start = 0;
        int serial = 0;      // of that stream, as shown to the decoder
        bool vorbis = false; // a stream began with a Vorbis identification header
        bool whole = false;  // and its three headers were read and checked
        bool audio = false;  // and a page of its audio followed them
        // Why its headers are not whole ("is cut short in its headers").
        std::string flaw;
        // It begins with a page of a stream whose headers did not come in
        // it: after the end-of-stream page of the link before, that
        // stream's pages start again (header packets where audio belongs,
        // or numbers at or below the last on a page met for the first time
        // and not beyond the audio before the end mark) without an opening
        // page.
        bool openingLost = false;
    };
    std::vector<Link> links;
    // The first link after the first where the sound ends (the decoder can't
    // open it: it holds no Vorbis stream, or one whose headers are not
    // whole, or it lost its opening page), -1 when none; and why, as the log
    // says it ("link 3 is cut short in its headers"). A later link whose
    // headers are whole but no page of audio follows them (a sound of no
    // samples, or a download that stopped there) is passed over, and so is
    // such a first link when a link after it is shown.
    int endLink = -1;
    std::string endWhy;
    // The links shown to the decoder, each by its place among the links
    // found (from 0), in order.
    std::vector<int> shownLinks;
    // The Vorbis streams whose headers were checked, each as the offset of
    // the first page of its link (the first of the beginning pages that came
    // one after the other with its own) and its serial number as shown to
    // the decoder, in order.
    std::vector<std::pair<off_t, long>> checked;

    // Whether the Vorbis stream of this serial number, in the link that
    // begins at offset, had its headers checked.
    bool Checked(off_t offset, long serial) const;
};

// Reads the open descriptor from start on without moving its offset, as far
// as its end; with firstStreamOnly it stops once the first Vorbis stream
// found there (the one vorbisfile decodes) is checked. Every read is a step
// of the calling thread's work (engine/work/WorkStop.h).
VorbisScanResult FindVorbisSetupFault(int fd, off_t start = 0, bool firstStreamOnly = false);

// Tests: how many setup headers were checked since the start (headers found
// the same as the last ones that passed are not checked again).
size_t VorbisSetupsChecked();
