// The trade services price update file and its in-memory index.
//
// A text file of lines ended by '\n' (a '\r' before it is dropped):
//   line 1   the title; starts with "DATASELECT" and ends within the first
//            kPriceTitleBytes bytes, with more of the file after it.
//   others   fixed columns, at least kPriceLineMin characters:
//
//   COLUMN SIZE  MEANING
//      0    6    first code number
//      6    5    second code number
//     31    7    a marker ("16-BLK-"), not checked
//     82    8    Retail List Price       } only the first 6 characters are
//     90    8    Column 1 Pricing        } read, as a whole number of cents
//     98    8    Column 2 Pricing        }
//    106    8    Column 3 Pricing        }
//    114    8    Contractors Resale      }
//
// Numbers are decimal with leading blanks, read up to the first other
// character. A line made of blanks only is skipped; any other line shorter
// than kPriceLineMin makes the file corrupt. Characters after column 121 are
// not read, however long the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/code.h"
#include "platform/os/message_ids.h"

inline constexpr size_t kPriceTitleBytes = 180;
inline constexpr size_t kPriceLineMin = 122;
inline constexpr char kPriceTitleMark[] = "DATASELECT";

// The price columns in the order of the dialog's radio buttons.
inline constexpr int kPriceColumnCount = 5;
inline constexpr size_t kPriceColumnStart[kPriceColumnCount] = {82, 90, 98, 106, 114};
inline constexpr size_t kPriceDigits = 6;

// One data line in the index: its price code and the chosen column's price.
struct PriceEntry {
  int32_t code1;  //  0  first code number
  int32_t code2;  //  4  second code number
  int32_t cents;  //  8  price of the chosen column in cents; 0 leaves items alone
} __attribute__((packed));
static_assert(sizeof(PriceEntry) == 12 && offsetof(PriceEntry, cents) == 8);

// Every data line of a file, sorted by (code1, code2); of equal codes the
// first line of the file comes first and is the one found.
struct PriceIndex {
  std::string title;  // the first line, without its line end
  std::vector<PriceEntry> entries;
};

// Reads the file's text for price column `column` (0..4) into *index.
// 0; 563 when the title is wrong; 566 for a short data line;
// kOutOfMemory. *index is only meaningful after 0.
[[nodiscard]] Code PriceIndexParse(const char* text, size_t size, int column, PriceIndex* index);

// PriceIndexParse of the file `path`: 564 when it cannot be opened, 566 when
// it cannot be read to its end.
[[nodiscard]] Code PriceIndexLoad(const char* path, int column, PriceIndex* index);

// The entry of price code (code1, code2), or null.
const PriceEntry* PriceIndexFind(const PriceIndex& index, int32_t code1, int32_t code2);
