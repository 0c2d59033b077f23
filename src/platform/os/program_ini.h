// The name of the program's own profile file in the settings directory. The
// shell's settings and the remembered unit conversions live in it.
#pragma once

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
