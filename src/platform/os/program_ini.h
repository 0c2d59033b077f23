// The name of the program's own profile file in the settings directory. The
// shell's settings and the remembered unit conversions live in it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/os/profile.h"

inline constexpr char kProgramIni[] = "Tarvik.ini";

// Sections of the program's profile that more than one layer reads.
inline constexpr char kIniSectionProgram[] = "Tarvik2";                       // the shell's own keys
inline constexpr char kIniSectionNetwork[] = "network";                       // key "ComputerName"
inline constexpr char kIniSectionNonConvertible[] = "Non-convertable Units";  // spelled as stored
inline constexpr char kIniSectionConvertible[] = "Convertable Units";         // spelled as stored
inline constexpr char kIniKeyComputerName[] = "ComputerName";

// The keyboard repeat speed lives in section "Windows" of the main profile
// (win.ini), in milliseconds.
inline constexpr char kWinIniSectionWindows[] = "Windows";
inline constexpr char kWinIniKeyKeyboardSpeed[] = "GetKeyBoardSpeed";
inline constexpr int kKeyboardSpeedDefault = 50;

// The user name the item database is opened with: "ComputerName" of section
// "network" in Tarvik.ini, else in system.ini. "Local" (the value of a
// missing key) and the empty value name nobody: then the buffer holds
// "Local" and the result is false, and the caller makes a name up and writes
// it to Tarvik.ini. The one-file form reads `file` only.
inline constexpr char kComputerNameNobody[] = "Local";
inline bool ProgramComputerNameRead(char* buf, size_t size, const char* file) {
  GetPrivateProfileString(kIniSectionNetwork, kIniKeyComputerName, kComputerNameNobody, buf, size, file);
  if (size && !buf[0]) std::snprintf(buf, size, "%s", kComputerNameNobody);
  return std::strcmp(buf, kComputerNameNobody) != 0;
}
inline bool ProgramComputerNameRead(char* buf, size_t size) {
  for (const char* file : {kProgramIni, "system.ini"})
    if (ProgramComputerNameRead(buf, size, file)) return true;
  return false;
}
