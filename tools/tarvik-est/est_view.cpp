// tarvik-est view FILE --keys FIELD[:desc][,FIELD...] [--options LIST|0xNNNN] [--db PATH]
//
// The estimate as a sorted view shows it, as JSON: the sort table used and
// every row with its kind, key, description and eight sums. The view is built
// on a temporary copy, so FILE is left byte for byte as it was.
//
// FIELD is a field name of the item field list (without regard to case) or
// its number; ":desc" sorts it descending, ":blanks-last" and ":blanks-first"
// place its blank values. The options are names joined by commas:
// hide-details, headings, totals, separators, assembly, heading-totals,
// labor, materials, equipment, subcontractor, other.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "est_commands.h"
#include "estimate/item.h"
#include "estimate/item_fields.h"
#include "estimate/sort_definition.h"
#include "estimate/sort_table.h"
#include "platform/os/file.h"
#include "store/est_file.h"
#include "store/record.h"
#include "store/table.h"

namespace {

// Pairs a word accepted by --options with the bit it sets in the options mask.
struct OptionName {
  const char* name;
  int32_t bit;
};

// The first six entries shape the view and the last five name cost categories. Both kinds are ORed
// into one mask, so no two entries may share a bit. ParseOptions compares the names exactly,
// including case.
const OptionName kOptions[] = {
    {"hide-details", kSortHideDetails},
    {"headings", kSortHeadings},
    {"totals", kSortTotals},
    {"separators", kSortSeparators},
    {"assembly", kSortAssemblies},
    {"heading-totals", kSortHeadingTotals},
    {"labor", kCategoryLabor},
    {"materials", kCategoryMaterial},
    {"equipment", kCategoryEquipment},
    {"subcontractor", kCategorySubcontractor},
    {"other", kCategoryOther},
};

// Peels known suffixes off the right end until none is left, then looks up what remains as a field
// name or number. "5:desc:blanks-last" loses blanks-last first, then desc, and "5" is looked up.
// If both blanks suffixes are given, the leftmost is read last and wins.
bool ParseKey(const std::string& text, SortKey* key) {
  std::string name = text;
  bool descending = false;
  uint8_t blanks = kBlanksAfter;
  for (;;) {
    size_t colon = name.rfind(':');
    if (colon == std::string::npos) break;
    std::string suffix = name.substr(colon + 1);
    if (suffix == "desc") {
      descending = true;
    } else if (suffix == "asc") {
    } else if (suffix == "blanks-last") {
      blanks = kBlanksLast;
    } else if (suffix == "blanks-first") {
      blanks = kBlanksFirst;
    } else {
      // An unknown suffix is left on the name, so the lookup sees the text with its colon and the
      // error message shows it in full.
      break;
    }
    name.resize(colon);
  }
  int number = ItemFieldFind(name.c_str());
  // The text is tried as a number only when no field has it as a name.
  if (number < 0) {
    char* end = nullptr;
    long n = std::strtol(name.c_str(), &end, 10);
    // strtol gives 0 for an empty string and stops at its end, so without the empty test a key
    // such as ":desc" could pass as field 0. The *end test turns away text like "12x".
    if (!name.empty() && *end == '\0' && ItemFieldGet(static_cast<int>(n))) number = static_cast<int>(n);
  }
  if (number < 0) {
    std::fprintf(stderr, "tarvik-est: no item field \"%s\"\n", name.c_str());
    return false;
  }
  *key = SortKeyForField(number, descending, blanks);
  return true;
}

// Fills keys in the order given and skips empty pieces, so "a,,b" gives two keys. The caller's
// array must have room for kSortKeysMax entries. Empty text succeeds with a count of 0.
bool ParseKeys(const char* text, SortKey* keys, int* count) {
  *count = 0;
  std::string all = text;
  size_t start = 0;
  // start may equal the size after a trailing comma. For "a," the second pass starts at 2, takes
  // an empty piece, skips it and leaves through the break.
  while (start <= all.size()) {
    size_t comma = all.find(',', start);
    std::string one = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!one.empty()) {
      // Tested before ParseKey writes to keys[*count], so one key too many is refused rather than
      // stored past the end.
      if (*count == kSortKeysMax) {
        std::fprintf(stderr, "tarvik-est: at most %d sort keys\n", kSortKeysMax);
        return false;
      }
      if (!ParseKey(one, &keys[*count])) return false;
      ++*count;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// Takes either a hex mask or a comma list of names. Names add up by OR, so their order and any
// repeats make no difference, and empty text leaves the mask at 0.
bool ParseOptions(const char* text, int32_t* options) {
  *options = 0;
  if (std::strncmp(text, "0x", 2) == 0 || std::strncmp(text, "0X", 2) == 0) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text + 2, &end, 16);
    // A bare "0x" would otherwise pass as 0, since strtoul stops at the terminator at once. Bits
    // within range are taken as given, without a check against kOptions.
    if (text[2] == '\0' || *end != '\0' || v > 0xFFFF) {
      std::fprintf(stderr, "tarvik-est: options %s are not 0x0000..0xFFFF\n", text);
      return false;
    }
    *options = static_cast<int32_t>(v);
    return true;
  }
  std::string all = text;
  size_t start = 0;
  while (start <= all.size()) {
    size_t comma = all.find(',', start);
    std::string one = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!one.empty()) {
      bool found = false;
      for (const OptionName& o : kOptions)
        if (one == o.name) {
          *options |= o.bit;
          found = true;
        }
      if (!found) {
        std::fprintf(stderr, "tarvik-est: unknown option \"%s\"\n", one.c_str());
        return false;
      }
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// Names the row's kind in the JSON. A record type not listed here still gets its row, as "other".
const char* KindName(int16_t type) {
  switch (type) {
    case kTypeItem:
      return "item";
    case kTypeScratch32:
      return "heading";
    case kTypeScratch33:
      return "subtotal";
    case kTypeScratch34:
      return "heading-total";
    case kTypeFreePlaceholder:
      return "separator";
    case kTypeAssembly:
      return "assembly";
    default:
      return "other";
  }
}

void PrintNumber(double v) {
  if (std::isfinite(v)) {
    std::printf("%.17g", v);
  } else {
    std::printf("null");
  }
}

// Writes one element of the rows array; first suppresses the comma that otherwise separates it
// from the row before. The code and description are passed with their field sizes as the limit.
void PrintRow(const EstItem& r, bool first) {
  std::printf("%s\n    {\"kind\": \"%s\", \"minor\": %d, \"code\": ", first ? "" : ",", KindName(r.recordType),
              r.minorSection);
  PrintJsonString(r.itemCode, sizeof r.itemCode);
  std::printf(", \"description\": ");
  PrintJsonString(r.description, sizeof r.description);
  // Pairing each key with its value lets one loop print the sums and fixes their order in the
  // output.
  const struct {
    const char* name;
    double value;
  } sums[] = {{"laborTotal", r.laborTotal},       {"laborHours", r.laborHours},     {"materialTotal", r.matTotal},
              {"subcontractorTotal", r.subTotal}, {"equipmentTotal", r.equipTotal}, {"equipmentHours", r.equipHours},
              {"otherTotal", r.otherTotal},       {"grandTotal", r.grandTotal}};
  std::printf(", \"sums\": {");
  for (size_t i = 0; i < sizeof sums / sizeof sums[0]; ++i) {
    std::printf("%s\"%s\": ", i ? ", " : "", sums[i].name);
    PrintNumber(sums[i].value);
  }
  std::printf("}}");
}

// copy is the file that is opened and changed, while name is the path the user typed and is used
// only in messages. The result is the exit status.
int View(const char* copy, const char* name, const SortKey* keys, int keyCount, int32_t options) {
  EstFileHandle* h = nullptr;
  Code c = EstFileOpen(copy, 1, OF_READWRITE, &h);  // temporary: deleted when closed
  // Tested ahead of the general failure check because it has its own message and closes the handle
  // before returning.
  if (c == kEstOldFile) {
    (void)EstFileClose(h, false);
    std::fprintf(stderr, "tarvik-est: %s is an estimate of the older format; open it in Tarvik first\n", name);
    return 1;
  }
  if (CodeIsFailure(c)) {
    PrintFailure(c, name);
    return 1;
  }
  SortHooksInstall();
  int16_t table = 0;
  // table receives the number of the sort table; the row count and every read below depend on it.
  c = SortTableShow(h, keyCount, keys, options, &table);
  if (CodeIsFailure(c)) {
    PrintFailure(c, name);
    (void)EstFileClose(h, false);
    return 1;
  }
  int32_t count = TableCount(h, table, kTypeItem);
  std::printf("{\"table\": %d, \"options\": %d, \"rows\": [", table, options);
  for (int32_t i = 0; i < count; ++i) {
    EstItem r;
    if (Code rc = RecordRead(h, table, kTypeItem, i, &r, sizeof r); rc != kDone) {
      // Ends the array and object before reporting, so the output stays well-formed JSON even when
      // rows are missing. Status 1 tells the caller that the list is incomplete.
      std::printf("]}\n");
      PrintFailure(rc, name);
      (void)EstFileClose(h, false);
      return 1;
    }
    PrintRow(r, i == 0);
  }
  std::printf("\n  ]}\n");
  (void)EstFileClose(h, false);
  return 0;
}

}  // namespace

int CommandView(int argc, char** argv) {
  if (argc < 1) return Usage();
  const char* name = argv[0];
  const char* keysText = nullptr;
  const char* optionsText = nullptr;
  const char* db = nullptr;
  for (int i = 1; i < argc; ++i) {
    // slot points at the variable that takes the option's value, or is null for an unknown option.
    // An option given twice keeps its last value.
    const char** slot = std::strcmp(argv[i], "--keys") == 0      ? &keysText
                        : std::strcmp(argv[i], "--options") == 0 ? &optionsText
                        : std::strcmp(argv[i], "--db") == 0      ? &db
                                                                 : nullptr;
    // The second test catches an option that ends the line without a value, before argv[++i] steps
    // past the arguments.
    if (!slot || i + 1 == argc) return Usage();
    *slot = argv[++i];
  }
  SortKey keys[kSortKeysMax] = {};
  int keyCount = 0;
  int32_t options = 0;
  // The null test comes first, so ParseKeys never gets a null text. A missing --keys ends with the
  // usage text and status 2; a bad key list has already printed its reason and gives 1.
  if (!keysText || !ParseKeys(keysText, keys, &keyCount)) return keysText ? 1 : Usage();
  // Both lists are parsed before RunOnCopy is called, so a mistyped option ends the command before
  // any view is built.
  if (optionsText && !ParseOptions(optionsText, &options)) return 1;
  // The view writes its sort table into the file: it is built on a copy.
  return RunOnCopy(name, db, "tvw", "view", [&](const char* copy) { return View(copy, name, keys, keyCount, options); });
}
