// The commands of tarvik-est, one file each, and the helpers they share.
// Each command takes the arguments after its name and returns the exit code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/os/code.h"

int CommandMessage(int argc, char** argv);
int CommandVersion(int argc, char** argv);
int CommandDump(int argc, char** argv);
int CommandCheck(int argc, char** argv);
int CommandCreate(int argc, char** argv);
int CommandAdd(int argc, char** argv);
int CommandTotals(int argc, char** argv);
int CommandMarkups(int argc, char** argv);
int CommandView(int argc, char** argv);
int CommandSheet(int argc, char** argv);
int CommandReport(int argc, char** argv);
int CommandExport(int argc, char** argv);
int CommandImportQuantities(int argc, char** argv);

// Prints the usage text and returns 2.
int Usage();

// Prints Windows-1252 text as UTF-8, then a line end.
void PrintText(const char* text);
// Prints `n` bytes of Windows-1252 text (up to a NUL) as a JSON string.
void PrintJsonString(const char* text, size_t n);
// Prints the item fields of an item-like record as `, "fields": {...}` (dump).
// 0, or the code of the failed read (nothing printed then).
struct EstFileHandle;
[[nodiscard]] Code PrintItemFields(EstFileHandle* h, int16_t table, int16_t type, int32_t index);
// Prints "N text" for a failure code (the message formatted with `name`, whose
// bytes are printed as they are) to stderr, and below it the system's reason
// when a file operation failed on the way ("(no such file or directory)"). A
// full disk is told as "tarvik-est: NAME: disk full" instead.
void PrintFailure(Code code, const char* name);

// Runs `work` on a temporary copy of estimate `name`, for commands whose views
// write sort tables into the file they read: the item database `db` opened
// first when given (closed after), the copy made under a fresh name with
// prefix `prefix`. `work` deletes the copy. Its exit code, or 1 with the
// reason on stderr ("no temporary file for the <what>", "cannot read NAME").
int RunOnCopy(const char* name, const char* db, const char* prefix, const char* what,
              const std::function<int(const char* copy)>& work);
