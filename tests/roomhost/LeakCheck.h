#pragma once
// The room host under LeakSanitizer (the sanitized build): the leak check at
// exit reads the suppressions of tests/lsan.supp (leaks inside system
// libraries only), and the graphics driver SDL loaded stays loaded until
// then, so that the blocks its own data still holds are not taken for leaks
// of an unknown module. Without the sanitizer both do nothing.
void KeepGraphicsDriversForLeakCheck();
