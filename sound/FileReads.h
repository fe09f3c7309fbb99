#pragma once
// Reads of a sound file at a given offset, as the check of its headers and
// the decoder make them.
#include <cstddef>
#include <sys/types.h>

// pread: what it gives, -1 with errno on an error.
ssize_t ReadFileAt(int fd, void* dst, size_t bytes, off_t offset);

// Tests: hook is told of every read that gave bytes (null: none is told).
using FileReadHook = void (*)(int fd, off_t offset, size_t bytes);
void SetFileReadHook(FileReadHook hook);
