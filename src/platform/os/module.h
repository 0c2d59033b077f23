// Modules: library modules (shared objects) and plain programs.
//
// LoadModule loads a file whose name ends in ".so" (case ignored) with
// dlopen; any other file is started as a process, whose exit is reaped in
// the background so no zombie is left. Both give a module handle (16 bits,
// never below 32, with a generation so a stale handle is refused). A value
// below 32 is the failure:
//   2 the file does not exist     5 access denied (not executable)
//   8 out of memory               11 not a loadable library or program
//   15 the module table is full
#pragma once

#include <cstddef>
#include <cstdint>

using HMODULE16 = uint16_t;

inline constexpr uint16_t kModuleFileNotFound = 2;
inline constexpr uint16_t kModuleAccessDenied = 5;
inline constexpr uint16_t kModuleOutOfMemory = 8;
inline constexpr uint16_t kModuleBadFormat = 11;
inline constexpr uint16_t kModuleTableFull = 15;

// The longest module path a settings key holds (its buffer has 124 bytes).
inline constexpr size_t kModulePathChars = 123;

// True when `path` names a library module: it ends in ".so", case ignored.
bool ModulePathIsLibrary(const char* path);

// The folder the program's modules live in: $TARVIK_MODULE_DIR when set,
// else "lib/tarvik/modules" beside the executable's folder (the build tree
// and an installation keep the same shape). False when it does not fit.
bool ModuleDir(char* out, size_t size);

// The path a module key names: an absolute path as written, else the name
// taken inside the module folder; never searched for. False when the key
// is longer than kModulePathChars characters or the result does not fit.
bool ModulePathResolve(const char* key, char* out, size_t size);

// Loads or starts `path` (as ModulePathResolve gave it). `args` is the
// program's command line (ignored for a library); the program inherits the
// caller's environment. The result: a module handle, or a code below 32.
HMODULE16 LoadModule(const char* path, const char* args);

// The address of `name` exported by a library module, else null (a plain
// program and a stale handle have none).
void* GetProcAddress(HMODULE16 module, const char* name);

// Unloads a library module or forgets a started program (which keeps
// running). A stale handle is ignored.
void FreeModule(HMODULE16 module);

// Copies the file name the module was loaded from into `out` (at most `size`
// bytes, NUL included) and returns its length; 0 for a stale handle.
size_t GetModuleFileName(HMODULE16 module, char* out, size_t size);

// The number of live module handles (tests).
unsigned ModuleLiveCount();
