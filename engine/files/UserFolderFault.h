#pragma once
// Why the player's files can't be kept: the folder concerned and the cause,
// in the terms the player is told (a link, not a folder, another user's,
// can't be written, a full disk), with the system's error for the log. Found
// when the user folder is made and checked at start, and when a save fails.
#include <string>

enum class FolderFault
{
    None,
    NoHome,    // no home folder is known to save in
    HomeGone,  // the home folder the game's folder goes in doesn't exist
    Link,      // the folder is a link
    NotFolder, // something other than a folder stands at its place
    OtherUser, // the folder belongs to another user
    CantWrite, // the folder can't be written (or entered)
    DiskFull,  // the disk that holds the folder is full
};

struct UserFolderFault
{
    FolderFault kind = FolderFault::None;
    // The folder concerned; empty without one (no home folder).
    std::string folder;
    // The system's error behind it; 0 when there was none.
    int error = 0;

    bool IsFault() const { return kind != FolderFault::None; }
};

// What a failed write's error tells the player: a full disk (ENOSPC,
// EDQUOT), a folder that can't be written (EACCES, EPERM, EROFS), or None
// for any other error.
FolderFault WriteErrorFault(int error);

// Makes every missing folder of path, as "mkdir -p" does. When one can't be
// made, answers the folder in the way: one that is not a folder (a file, a
// FIFO, a link leading nowhere), or the folder it had to go in, which can't
// be written or entered.
UserFolderFault MakeFolderPath(const std::string& path);

// The folder itself (a link is not followed) must be a folder of the user's
// own: a link, something else or another user's folder is a fault.
UserFolderFault CheckOwnFolder(const std::string& folder);

// Writes a small file in the folder, flushes it to disk and removes it: the
// fault when that can't be done.
UserFolderFault TryWritingIn(const std::string& folder);

// The cause as the log gives it, e.g. "a link, not a folder" or
// "can't be written (Permission denied)".
std::string DescribeFolderFault(const UserFolderFault& fault);
