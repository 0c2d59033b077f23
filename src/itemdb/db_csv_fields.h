// The values of the item database's CSV files: texts, whole numbers, reals,
// price update codes and units, each read from its UTF-8 field into the
// record's form and written back in the one form that reads back to the same
// bytes.
//
// Readers return true, or false with *reason saying what is wrong with the
// field (without naming the file or line; the caller adds them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formula/units.h"

// Texts: UTF-8 in the file, Windows-1252 in a fixed field of `width` bytes,
// which holds at most width - 1 characters and a NUL (the rest zero-filled).
// Control characters and characters with no Windows-1252 form are refused.
bool CsvTextRead(std::string_view text, char* field, size_t width, std::string* reason);
std::string CsvTextWrite(const char* field, size_t width);

// Whole numbers: optional sign and decimal digits, within 32 bits.
bool CsvLongRead(std::string_view text, int32_t* out, std::string* reason);
std::string CsvLongWrite(int32_t value);

// Reals: decimal, optional exponent, finite. An empty field is 0. Written in
// the shortest form that reads back to the same double.
bool CsvRealRead(std::string_view text, double* out, std::string* reason);
std::string CsvRealWrite(double value);

// Price update codes: "FIRST/SECOND", two whole numbers; empty is 0/0, and
// 0/0 is written empty.
bool CsvPriceCodeRead(std::string_view text, int32_t out[2], std::string* reason);
std::string CsvPriceCodeWrite(const int32_t code[2]);

// Units. The forms, tried in this order when writing:
//   ""                 no unit (six zero bytes)
//   NAME               a unit of the table: its own code and its counterpart's
//                      as the English and Metric codes, the selector of its
//                      system (Metric 1, else 0), its DigiMode
//   NAME               any other 1..4 letters and digits: a custom unit
//   ENG/MET[@S][:MODE] both codes by name; selector S is E, M or P (the
//                      program-wide system), E when left out; MODE a DigiMode
//                      name (None, Count, Length, Perim, Area), the English
//                      unit's own when left out
//   'NAME'             a custom unit whose name is also a table unit's
//   #HHHHHHHHHHHH      the six bytes in hexadecimal, for anything else
bool CsvUnitRead(std::string_view text, UnitField* out, std::string* reason);
std::string CsvUnitWrite(const UnitField& unit);
