#pragma once
// The display ended from inside the GL driver's requests (see
// DisplayCut.cpp for the environment that sets it off).

// True once this process made its cut.
bool DisplayCutMade();
