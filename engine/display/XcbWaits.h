#pragma once
// The program's versions of libxcb's connection setup and event wait, over
// libxcb's own (exported: CMakeLists.txt, rizurude_game_program; libxcb's
// connecting calls and Xlib reach them through the libraries' symbol
// tables). Each is a wait for the display, for the silence measure
// (engine/display/DisplaySilence.h). A connection setup made where the words of a
// refusal are kept (TKeepConnectionWords) runs with stderr through a tee
// (engine/display/StderrTee.h): libxcb says a server's refusal only there, in the
// server's own words.
#include <string>

// While one lives, the connection setups made on this thread run with
// stderr through a tee, and what libxcb wrote there while one of them failed
// is kept (FailedConnectionWords; what was kept before is forgotten as it
// begins). Not nested.
class TKeepConnectionWords
{
public:
    TKeepConnectionWords();
    ~TKeepConnectionWords();
    TKeepConnectionWords(const TKeepConnectionWords&) = delete;
    TKeepConnectionWords& operator=(const TKeepConnectionWords&) = delete;
};

// What libxcb wrote on stderr while the last connection setup that failed
// under a TKeepConnectionWords ran (at most TStderrTee::kKeptBytes of it);
// empty when none failed, or it said nothing.
std::string FailedConnectionWords();
