/*
 * Looks up message texts by number and builds the text shown for a result code. MessageFormatArgs
 * tries the literals for memory shortages first, then the string table through StringFind, then a
 * plain "Error" with the number. LoadString uses the same lookup but copies the text without
 * formatting it.
 */
#include "platform/os/strings.h"

#include <cstring>

#include "platform/os/text.h"

// Binary search over the half-open range [lo, hi); it finds entries reliably only while
// kStringTable stays sorted by id.
const char* StringFind(unsigned id) {
  size_t lo = 0, hi = kStringTableCount;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (kStringTable[mid].id < id) {
      lo = mid + 1;
    } else if (kStringTable[mid].id > id) {
      // `hi` is exclusive, so `mid` itself is ruled out here; mid - 1 would skip an entry.
      hi = mid;
    } else {
      return kStringTable[mid].text;
    }
  }
  return nullptr;
}

int LoadString(unsigned id, char* buf, int size) {
  // Stops a negative size before the cast below turns it into a huge capacity.
  if (size <= 0) return 0;
  const char* text = StringFind(id);
  return static_cast<int>(TextCopy(buf, static_cast<size_t>(size), text ? text : ""));
}

// Kept in the code so that they can be shown when nothing can be loaded.
const char* MessageOutOfMemoryText(Code code) {
  switch (code) {
    case kOutOfMemory:
      return "There is not enough memory to complete the operation.\nPlease close another application and try again.";
    case kOutOfMemoryMarkups:
      return "There is not enough memory to edit Markups or Bonds.\nClose another application and try again.";
    case kOutOfMemoryTotals:
      return "There is not enough global memory to calculate all totals.\nContents of the spreadsheet will be "
             "incomplete.";
    case kOutOfMemorySummarize:
      return "There is not enough global memory to Summarize the items.\nPlease close another application and try "
             "again.";
    case kOutOfMemoryLists:
      return "There is not enought Global Memory to fill\nthe all of the lists.  List contents will be incomplete.";
    case kOutOfMemoryAssembly:
      return "Could not allocate enough memory to load all the items in this Assembly\nPlease close another "
             "application and try again.";
    // Null sends MessageFormatArgs on to the string table.
    default:
      return nullptr;
  }
}

size_t MessageFormatArgs(char* out, size_t size, Code code, const FormatArg* args, size_t count) {
  if (const char* oom = MessageOutOfMemoryText(code)) return TextCopy(out, size, oom);
  if (const char* text = StringFind(code)) return FormatArgs(out, size, text, args, count);
  // The caller's arguments are dropped here, since they belong to a text that was not found.
  const FormatArg number(static_cast<int>(code));
  return FormatArgs(out, size, "Error %d", &number, 1);
}
