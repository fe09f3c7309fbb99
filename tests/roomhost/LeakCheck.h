#pragma once
// The room host under LeakSanitizer (the sanitized build). The leak check at
// exit reads the suppressions of tests/lsan.supp (leaks inside system
// libraries only). It doesn't scan thread-local storage: the GL driver's
// dynamic thread-local blocks crash the check's thread walk now and then
// (GCC 12's sanitizer), and without that scan the dynamic loader's own
// records look unreferenced, which the file suppresses. The libraries SDL
// loaded stay loaded until the check, so that the blocks the GL driver's
// data still holds are neither taken for leaks nor put down to an unknown
// module. Without the sanitizer this does nothing.
void KeepLibrariesLoadedForLeakCheck();
