// Formula text files: every takeoff formula of a database as a block of
// keyword lines, written for people who keep formula libraries in a text
// editor, and read back.
//
// A file is Windows-1252 text with CR LF line ends. A block:
//
//   #Formula  12 Wall Area          code and name
//   #Hidden                         flags, one line each when set
//   #Smart
//   #ShortNames
//   #EnglishUnit  sf                the formula's unit (both slots; Metric first
//   #MetricUnit   m2                when its selector is Metric)
//   #DigiMode     Area              a mode other than the unit's default
//                                   (each variable: an empty line first)
//   #Variable     Length            the next variable
//   #EnglishUnit  ft                its unit, as for the formula; "#Unit" for
//   #MetricUnit   m                 a custom unit or a mode without a unit
//
//   #Begin
//   Length * Height                 the printed expression, width 80
//   #End
//
// Keywords match without regard to case, in full or as their first four
// characters. "//" lines are comments, and "/*" opens a block that the next
// line starting with "*/" closes.
//
// The reader and the writer work on bytes in memory and reach the database
// through FormulaFileDb, so the menu command, the companion and the tests
// share them. Problems go to a log text of "Error on line %d, %s\r\n" lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "formula/formula_format.h"
#include "platform/os/code.h"

// The database as the reader and writer see it.
struct FormulaFileDb {
  void* ctx;
  // Saves the formula under its code, replacing a formula with that code.
  // 0, or the message number of the failure.
  Code (*save)(void* ctx, FormulaRecord* record);
  // Reads formula `code`. 0, or the message number of the failure.
  Code (*read)(void* ctx, int32_t code, FormulaRecord* out);
};

// The reader's messages; their numbers are their positions in the list
// (kFormulaFileMessages[n - 1]).
inline constexpr int kFormulaFileMessageCount = 14;
extern const char* const kFormulaFileMessages[kFormulaFileMessageCount];

// Longest line the reader takes (longer ones are refused with message 10) and
// longest expression text.
inline constexpr size_t kFormulaFileMaxLine = 255;

// True when the English and Metric unit lines of a coded field, in this
// order, read back as its two codes. The writer puts them in the order of
// the selector, and in the other one where only that reads back, except for
// the lines that decide the file's unit system.
bool FormulaFileUnitReadsBack(const UnitField& u, bool metricFirst);

// Logs one line into `log`: "Error on line <line>, <text>\r\n".
void FormulaFileLog(std::string* log, int line, const char* text);

// Reads the formula blocks of `bytes` and saves each complete formula through
// db.save as it ends. A bad formula is dropped and logged; reading resumes at
// the next "#Formula". *saved (may be null) gets the number of formulas saved.
// Log lines are appended to *log.
void FormulaFileRead(const char* bytes, size_t size, const FormulaFileDb& db, std::string* log, int* saved);

// Writes the blocks of the formulas `codes` (in that order, read through
// db.read) to *out, appending. A formula that cannot be read is logged and
// left out; one whose expression cannot be printed (or prints longer than a
// reader takes) gets its block without text and a log line. The line numbers
// of the log are those of *out, counting from 1 at its start.
void FormulaFileWrite(const int32_t* codes, size_t count, const FormulaFileDb& db, std::string* out, std::string* log);
