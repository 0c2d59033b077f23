// The settings directory and the path rules.
//
// The settings directory stands for the old "Windows directory": profiles
// (Tarvik.ini, system.ini, win.ini) and the filter file live there, and a
// relative database path is resolved against it. It is $TARVIK_HOME when set,
// else $XDG_CONFIG_HOME/tarvik, else ~/.config/tarvik.
#pragma once

#include <cstddef>

#include "platform/os/code.h"

// The settings directory without a trailing separator; created on first use.
// Recomputed after SettingsDirReset (tests change the environment).
const char* SettingsDir();
void SettingsDirReset();

// Writes into `out` (at most `size` bytes, NUL included) the path of `name`
// inside the settings directory. Returns false when it does not fit.
bool SettingsDirPath(const char* name, char* out, size_t size);

// Turns a name written the old way ("DB\DBASE", "C:\EST\JOB.EST") into a
// POSIX path: backslashes become '/', a drive prefix is dropped, and a
// relative name is taken inside `base` (the settings directory when null).
// Returns false when the result does not fit.
bool PathFromOld(const char* name, const char* base, char* out, size_t size);

// Parts of a path: the offset of the file name (after the last '/') and of the
// extension's dot in the file name (or the length when there is none).
size_t PathNameOffset(const char* path);
size_t PathExtensionOffset(const char* path);
// Copies `path` with its extension replaced by `ext` (which includes the dot,
// or is empty to drop it). Returns false when it does not fit.
bool PathWithExtension(const char* path, const char* ext, char* out, size_t size);
