// A private home for a fuzz target: per-user files and anything a command writes stay in a
// fresh temporary folder, which becomes the working folder too.
#pragma once

#include <stdlib.h>
#include <unistd.h>

// Makes the folder from the mkdtemp pattern (its X's replaced) and points the home and the
// XDG folders at it; the fuzz target stops at once when it cannot.
inline const char* rumah_fuzz(char* pola) {
    const char* folder = ::mkdtemp(pola);
    if (folder == nullptr || ::chdir(folder) != 0) __builtin_trap();
    ::setenv("HOME", folder, 1);
    ::setenv("XDG_CONFIG_HOME", folder, 1);
    ::setenv("XDG_DATA_HOME", folder, 1);
    ::setenv("XDG_RUNTIME_DIR", folder, 1);
    return folder;
}
