/*
 * Prints six listings from the open item database, each described by one entry of a definition
 * table that is looked up by command number. ReportDatabaseDefine puts the title, header and
 * column widths into the PrintContext and must run before ReportDatabaseLinesPrint, which prints
 * with those columns and the context's range. Item listings go out line by line while the sections
 * are walked. Formulas and assemblies are first built in memory as blocks, so that a block's
 * length is known before its first line is placed on a page. A zero from the ReportSink ends the
 * printing without an error code.
 */
#include "reports/report_database.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "formula/formula_printer.h"
#include "formula/formula_view.h"
#include "formula/units.h"
#include "itemdb/assembly_buffer.h"
#include "itemdb/db_list.h"
#include "itemdb/formula_records.h"
#include "itemdb/item_db_open.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"
#include "platform/os/tick.h"
#include "reports/report_generators.h"
#include "sheet/number_format.h"
#include "shell/date_time_text.h"

namespace {

// One report's fixed layout. Only the first `columns` entries of `widths` count, and the header
// holds one tab-ended label for each of them, so the three must change together. An empty label,
// as in the assembly header, still takes a column.
struct Definition {
  int command;
  const char* title;
  const char* header;
  int32_t rangeKind;
  int columns;
  int16_t widths[16];
};

// Widths in characters, negative right-aligned.
const Definition kDefinitions[] = {
    {kReportDbItems, "Database Item Dump", "Code\tDescription\t", kPrintRangeEstimate, 2, {6, 70}},
    {kReportDbLabor,
     "Database Labor Item Report",
     "Code\tDescription\tUnit\tProductivity\tRate\t",
     kPrintRangeEstimate,
     5,
     {6, 40, 6, -12, -10}},
    {kReportDbMaterial,
     "Database Material Item Report",
     "Code\tDescription\tTakeoff Unit\tOrder Unit\tConversion\tPrice\t",
     kPrintRangeEstimate,
     6,
     {6, 36, 8, 8, -10, -10}},
    {kReportDbUnitProd,
     "Database Unit & Productivity Report",
     "Code\tDescription\tItem Code\tTakeoff Unit\tFormula\tProductivity\tHourly\tMat Conv\tMat Unit\tMat "
     "Price\tWaste\tSubs\tEquip Rate\tOther Price\tPrice Update Code\tUpdate Date\t",
     kPrintRangeEstimate,
     16,
     {6, 30, 6, 6, 16, -8, -8, -8, 6, -9, -5, -9, -9, -9, 13, 21}},
    {kReportDbAssemblies,
     "Assembly Report",
     "Code\tAssembly Name\t\tUnit\tDigi\tSU\tFormula\t",
     kPrintRangeAssemblies,
     7,
     {6, 40, 2, 6, 8, 3, 40}},
    {kReportDbFormulas,
     "Formula Report",
     "Code\tFormula Name\tUnit\tDigi-Mode\tSU\t",
     kPrintRangeFormulas,
     5,
     {-6, 36, 8, 10, 3}},
};

// The formula text's lines span the page.
constexpr int16_t kFormulaTextWidth = 100;
constexpr char kSevenTabs[] = "\t\t\t\t\t\t\t";

const Definition* DefinitionFind(int command) {
  for (const Definition& d : kDefinitions)
    if (d.command == command) return &d;
  return nullptr;
}

// Fixed-size record fields may fill their last byte without a terminator. strnlen stops at `size`,
// so a full 6-byte code gives 6 characters and a shorter one ends at its NUL.
std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

std::string Unit(const UnitField& u) {
  char name[kUnitNameSize];
  UnitFieldCurrentName(u, kUnitWhichOwn, name);
  return name;
}

std::string Number(double v, int format, bool money = false) {
  char text[kNumberTextMax + 2];
  NumberCellText(v, format, text, sizeof text, money);
  return text;
}

// The name of formula `code` when the takeoff formula list holds it.
std::string FormulaName(int32_t code) {
  // Code 0 stands for no formula and gives a blank cell, as does a code the list does not hold.
  if (code == 0) return "";
  int32_t pos = DbFormulaPosition(code);
  const DbList* list = DbFormulaList();
  if (pos < 0 || list == nullptr) return "";
  const uint8_t* entry = DbListEntry(*list, pos);
  if (entry == nullptr) return "";
  // Only the bytes before `unit` are copied from the list entry and the rest of `f` stays zero, so
  // `name` has to lie before `unit` in the record.
  DbTakeForm0 f{};
  std::memcpy(&f, entry, offsetof(DbTakeForm0, unit));
  return Field(f.name, sizeof f.name);
}

// The item's line, or "" when the report leaves the item out.
std::string ItemLine(int command, const DbItem& it) {
  // Each item line starts with a blank first cell, because the code column belongs to the
  // section's heading line.
  const std::string descrip = Field(it.descrip, sizeof it.descrip);
  switch (command) {
    case kReportDbItems:
      return " \t" + descrip + "\t";
    case kReportDbLabor:
      // Items without a labor rate are no labor items. The empty string tells ItemReportPrint to
      // print nothing, not even a blank line.
      if (it.laborRate == 0) return "";
      return " \t" + descrip + " \t" + Unit(it.takeoffUnit) + " \t" + Number(it.laborProd, 1) + "\t" +
             Number(it.laborRate, 2, true) + "\t";
    case kReportDbMaterial:
      if (it.matPrice == 0) return "";
      return " \t" + descrip + " \t" + Unit(it.takeoffUnit) + " \t" + Unit(it.matUnit) + " \t" + Number(it.matConv, 1) +
             "\t" + Number(it.matPrice, 2, true) + "\t";
    case kReportDbUnitProd: {
      char date[48];
      DateTimeText(TimeStampFromSlot(it.priceUpdateTime), date, sizeof date);
      char price[32];
      // The two halves of the price code share one cell: 3 and 12 print as "3-12".
      std::snprintf(price, sizeof price, "%ld-%ld", static_cast<long>(it.priceCode1[0]),
                    static_cast<long>(it.priceCode1[1]));
      const char* sep = " \t";
      // The leading separator leaves column 1 blank and the 15 values after it fill columns 2 to
      // 16. Their order must stay that of the labels in the definition's header.
      return sep + descrip + sep + Field(it.itemCode, sizeof it.itemCode) + sep + Unit(it.takeoffUnit) + sep +
             FormulaName(it.takeoffCode) + sep + Number(it.laborProd, 1) + sep + Number(it.laborRate, 2, true) + sep +
             Number(it.matConv, 1) + sep + Unit(it.matUnit) + sep + Number(it.matPrice, 2, true) + sep +
             Number(it.matWaste, 5) + sep + Number(it.subconPrice, 2, true) + sep + Number(it.equipRate, 2, true) +
             sep + Number(it.otherPrice, 2, true) + sep + price + sep + date + "\t";
    }
    default:
      return "";
  }
}

// Two nested walks: the outer one follows the MIN_CODE key over the sections, the inner one the
// MINOR_TO_ITEM set of the current section. A record that cannot be read is passed over, and a
// stopped job returns kDone.
Code ItemReportPrint(int command, PrintContext* pc, const ReportSink& out) {
  for (DbStatus s = DbKeyFirst(kDbFirst, MIN_CODE); s == kDbOkay; s = DbKeyNext(kDbFirst, MIN_CODE)) {
    DbHeading minor{};
    if (DbRecordRead(kDbFirst, &minor, sizeof minor) != kDbOkay) continue;
    // Keys come in ascending order, so a code below the range is skipped while the first one above
    // it ends the walk. With the range 100 to 200, section 99 is skipped and 201 stops the report.
    if (minor.code < pc->rangeFrom) continue;
    if (minor.code > pc->rangeTo) break;
    char head[64];
    std::snprintf(head, sizeof head, "%5ld\t%s\t", static_cast<long>(minor.code),
                  Field(minor.name, sizeof minor.name).c_str());
    // The heading goes out before the items are looked at, so a section whose items are all
    // filtered out still shows its heading.
    if (!out.line(pc, head)) return kDone;
    // The section just read has to become the set's owner first, since the member walk below runs
    // over the current owner's items.
    if (DbOwnerMake(kDbFirst, MINOR_TO_ITEM) != kDbOkay) continue;
    for (DbStatus m = DbMemberFirst(kDbFirst, MINOR_TO_ITEM); m == kDbOkay; m = DbMemberNext(kDbFirst, MINOR_TO_ITEM)) {
      DbItem it{};
      if (DbRecordRead(kDbFirst, &it, sizeof it) != kDbOkay) continue;
      std::string line = ItemLine(command, it);
      if (!line.empty() && !out.line(pc, line.c_str())) return kDone;
    }
  }
  return kDone;
}

// Every formula code of both formula types, ascending (Hidden ones too).
std::vector<int32_t> FormulaCodes() {
  std::vector<int32_t> codes;
  // The two keys give two separate ascending runs, such as 3, 9 and then 5. The sort below merges
  // them to 3, 5, 9, which lets FormulaReportPrint stop at the first code above its range.
  for (int32_t key : {TF_CODE, TF0_CODE})
    for (DbStatus s = DbKeyFirst(kDbFirst, key); s == kDbOkay; s = DbKeyNext(kDbFirst, key)) {
      int32_t code = 0;
      uint8_t head[sizeof(DbTakeForm)];
      if (DbRecordRead(kDbFirst, head, sizeof head) != kDbOkay) continue;
      // Both record types are read into the same buffer and only the leading four bytes are used,
      // so each type must keep its code as its first field.
      std::memcpy(&code, head, sizeof code);
      codes.push_back(code);
    }
  std::sort(codes.begin(), codes.end());
  return codes;
}

std::string UnitDigi(const UnitField& u) { return DigiModeName(UnitFieldDigiMode(u)); }

// A block of lines kept on one page: each line with the width of a single
// column when it stands alone (formula text), else in the report's columns,
// or in `widths` when given (assembly members).
struct BlockLine {
  std::string text;
  // A value above 0 wins over `widths`, because BlockPrint tests it first.
  int16_t alone;  // 0: the report's columns
  // Not owned: the array must outlive the block, as the static kMemberWidths does.
  const int16_t* widths = nullptr;
  int columns = 0;
};
using Block = std::vector<BlockLine>;

// The formula's printed text, a line a piece (no line ends).
std::vector<std::string> PrintedLines(const FormulaView& v, int width) {
  // The text is limited to this buffer. The length FormulaPrint reports, not its result, decides
  // how much of it is kept.
  std::string text(4096, '\0');
  size_t length = 0;
  (void)FormulaPrint(v, text.data(), text.size(), width, &length);
  text.resize(length);
  std::vector<std::string> lines;
  // Splits at each CR LF: "a\r\nb" gives "a" and "b". A line end at the very end adds no empty
  // line, because `at` then equals the size and the loop stops.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// On paper a block that does not fit below the current line starts a new
// page, unless it would not fit on a page of its own either.
void BlockKeepTogether(PrintContext* pc, size_t lines) {
  // A text file has no pages, a line height of 0 would divide by zero below, and at the top of a
  // page there is nothing to gain by moving on.
  if (pc->textFile != nullptr || pc->lineHeight <= 0 || pc->linePos <= pc->topMargin) return;
  const int32_t bottom = pc->pageHeight - pc->topMargin;
  // With a page height of 1000, a top margin of 50 and lines of 20, the bottom is 950. At position
  // 810 there is room for 7 lines, and `page` comes to (950 - 100) / 20 = 42. A block of 8 to 42
  // lines moves to the next page, while one of 43 starts where it is.
  const size_t room = pc->linePos < bottom ? static_cast<size_t>((bottom - pc->linePos) / pc->lineHeight) : 0;
  const size_t page = static_cast<size_t>(std::max(0, (bottom - 2 * pc->topMargin) / pc->lineHeight));
  if (lines > room && lines <= page) pc->linePos = pc->pageHeight;  // the next line begins a page
}

// Prints the block's lines, then a rule and an empty line as separator. Returns false once the
// sink stops the job, and the callers then end their walk.
bool BlockPrint(const Block& block, PrintContext* pc, const ReportSink& out) {
  BlockKeepTogether(pc, block.size());
  for (const BlockLine& l : block) {
    int go;
    if (l.alone > 0) {
      go = ReportLineAlone(pc, out, l.text.c_str(), l.alone);
    } else if (l.widths != nullptr) {
      int16_t saved[kPrintMaxColumns];
      // The lines after this one, and the rule below, need the report's own columns. They are put
      // back before `go` is tested, so a stopped job leaves them intact too.
      std::memcpy(saved, pc->widths, sizeof saved);
      int32_t columns = pc->columns;
      ReportWidthsSet(pc, l.widths, l.columns);
      go = out.line(pc, l.text.c_str());
      std::memcpy(pc->widths, saved, sizeof saved);
      pc->columns = columns;
    } else {
      go = out.line(pc, l.text.c_str());
    }
    if (!go) return false;
  }
  out.rule(pc, 1, pc->columns);
  return out.line(pc, "") != 0;
}

// One formula's block: its line, its variables between two lines of tabs,
// its printed text; a separator follows.
Block FormulaBlock(FormulaRecord* record) {
  FormulaView v = FormulaViewOfRecord(record);
  char name[kFormulaNameSize + 40];
  FormulaViewName(v, name, sizeof name);
  char head[160];
  std::snprintf(head, sizeof head, "%ld\t%s\t%s\t%s\t%s\t", static_cast<long>(FormulaViewCode(v)), name,
                Unit(FormulaViewUnit(v)).c_str(), UnitDigi(FormulaViewUnit(v)).c_str(),
                (FormulaViewFlags(v) & kFormulaSmartUnits) ? "X" : " ");
  Block block = {{head, 0}, {kSevenTabs, 0}};
  for (int n = 1; n <= FormulaViewVarCount(v); ++n) {
    // Variable numbers start at 1 and may have gaps.
    if (!FormulaViewVarExists(v, n)) continue;
    char var[kFormulaNameSize];
    FormulaViewVarName(v, n, var);
    // Five cells: the name, a blank, the unit, its digitizer mode and a blank, so unit and mode
    // stand under those of the formula's own line.
    block.push_back({std::string(var) + " \t \t" + Unit(FormulaViewVarUnit(v, n)) + " \t" +
                         UnitDigi(FormulaViewVarUnit(v, n)) + " \t \t",
                     0});
  }
  block.push_back({kSevenTabs, 0});
  // The text is wrapped to the same width as the single column it is printed in.
  for (std::string& line : PrintedLines(v, kFormulaTextWidth)) block.push_back({line, kFormulaTextWidth});
  return block;
}

Code FormulaReportPrint(PrintContext* pc, const ReportSink& out) {
  // The codes are all collected before the first FormulaDbRead, so these reads cannot disturb the
  // key walk.
  for (int32_t code : FormulaCodes()) {
    if (code < pc->rangeFrom) continue;
    if (code > pc->rangeTo) break;
    FormulaRecord record{};
    if (FormulaDbRead(code, &record) != kDone) continue;
    if (!BlockPrint(FormulaBlock(&record), pc, out)) break;
  }
  return kDone;
}

// Member lines: narrower first columns than the assembly's line.
constexpr int16_t kMemberWidths[] = {-6, 6, 40, 6, 8, 3, 40};

// The current formula of the buffer on one line: the last column.
std::string CurrentText(AssemblyBuffer* buffer, bool* smart) {
  // Reads the formula that AssemblyMemberMakeCurrent last placed in the buffer's image, so that
  // call must have succeeded just before.
  FormulaView v = FormulaViewOfAssembly(&buffer->image);
  *smart = (FormulaViewFlags(v) & kFormulaSmartUnits) != 0;
  std::string text;
  for (std::string& line : PrintedLines(v, 0)) text += line;
  return text;
}

// Builds the assembly's line followed by one line for each member. Every line has seven cells, but
// the members use kMemberWidths, where the section number and item code take the first two.
Block AssemblyBlock(AssemblyBuffer* buffer) {
  const DbAssembly& a = buffer->record;
  bool smart = false;
  // Number 0 is the assembly's own formula, while members count from 1. If it cannot be made
  // current, the formula cell stays blank and the line is still printed.
  std::string formula = AssemblyMemberMakeCurrent(buffer, 0) == kDone ? CurrentText(buffer, &smart) : "";
  const char* sep = " \t";
  Block block = {{Field(a.code, sizeof a.code) + sep + Field(a.name, sizeof a.name) + sep + sep + Unit(a.unit) + sep +
                      UnitDigi(a.unit) + sep + (smart ? "X" : "") + sep + formula + "\t",
                  0}};
  for (int32_t n = 1; n <= AssemblyMemberCount(*buffer); ++n) {
    DbAssyMember m{};
    std::memcpy(&m, AssemblyMember(*buffer, n), sizeof m);
    bool memberSmart = false;
    std::string expression = AssemblyMemberMakeCurrent(buffer, n) == kDone ? CurrentText(buffer, &memberSmart) : "";
    char minor[16];
    std::snprintf(minor, sizeof minor, "%ld", static_cast<long>(m.minSec));
    // A picked member shows "Pick" in place of an item code.
    std::string code = m.group == kAssyMemberPicked ? "Pick" : Field(m.itemCode, sizeof m.itemCode);
    block.push_back({minor + std::string(sep) + code + sep + Field(m.descrip, sizeof m.descrip) + sep + Unit(m.unit) +
                         sep + UnitDigi(m.unit) + sep + (memberSmart ? "X" : "") + sep + expression + "\t",
                     0, kMemberWidths, static_cast<int>(sizeof kMemberWidths / sizeof kMemberWidths[0])});
  }
  return block;
}

// Assemblies in A_CODE order; a code read as a number (0 when it is none,
// always printed) outside the range is left out. The walk does not end at
// the first code above the range: A_CODE order is the order of the texts,
// so a later code can still be a smaller number ("10" before "9").
Code AssemblyReportPrint(PrintContext* pc, const ReportSink& out) {
  AssemblyBuffer* buffer = nullptr;
  if (Code c = AssemblyBufferCreate(&buffer); c != kDone) return kOutOfMemory;
  Code result = kDone;
  std::string last;
  // AssemblyRead gets the pointer's address, so `buffer` must be taken afresh after each call and
  // not kept in a copy.
  for (Code c = AssemblyRead(&buffer, kAssemblyFirst); c != kMsgNoNextRecord && c != kMsgNoPreviousRecord;
       c = AssemblyRead(&buffer, kAssemblyNext)) {
    if (c == kOutOfMemoryAssembly) {
      result = kOutOfMemory;
      break;
    }
    char code[7];
    AssemblyBufferCode(*buffer, code);
    if (c != kDone) {
      // A record that cannot be read is skipped, as long as the walk moves on.
      if (c == kMsgNoDatabase || last == code) break;
      last = code;
      continue;
    }
    last = code;
    long number = std::strtol(code, nullptr, 10);
    // With the range 10 to 20, "15A" reads as 15 and is printed, "9" is left out, and "ABC" reads
    // as 0 and is printed.
    if (number != 0 && (number < pc->rangeFrom || number > pc->rangeTo)) continue;
    // Leaves the loop instead of returning, so that the buffer is freed below.
    if (!BlockPrint(AssemblyBlock(buffer), pc, out)) break;
  }
  AssemblyBufferFree(buffer);
  return result;
}

}  // namespace

bool ReportDatabaseKnown(int command) { return DefinitionFind(command) != nullptr; }

// Fills the context before the print dialog opens. An unknown command leaves `pc` untouched.
Code ReportDatabaseDefine(int command, PrintContext* pc) {
  const Definition* d = DefinitionFind(command);
  if (!d) return kFirstMessage;
  std::snprintf(pc->title, sizeof pc->title, "%s", d->title);
  std::snprintf(pc->header, sizeof pc->header, "%s", d->header);
  ReportWidthsSet(pc, d->widths, d->columns);
  pc->pageNumbers = 1;
  pc->textAllowed = 1;
  pc->rangeKind = d->rangeKind;
  return kDone;
}

Code ReportDatabaseLinesPrint(int command, PrintContext* pc, const ReportSink& out) {
  if (!DefinitionFind(command)) return kFirstMessage;
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  // The strings and vectors of the line makers throw when memory runs out. The exception becomes a
  // code here, and lines already sent stay sent.
  try {
    if (command == kReportDbFormulas) return FormulaReportPrint(pc, out);
    if (command == kReportDbAssemblies) return AssemblyReportPrint(pc, out);
    return ItemReportPrint(command, pc, out);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}
