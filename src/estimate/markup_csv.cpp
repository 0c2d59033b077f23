#include "estimate/markup_csv.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/os/csv_reader.h"
#include "platform/os/text.h"

namespace {

enum Column { kKind, kName, kPercent, kAmount, kApply, kFrom, kTo, kBonds, kSteps, kColumns };
constexpr const char* kColumnNames[kColumns] = {"kind", "name", "percent", "amount", "apply",
                                                "from", "to",   "bonds",   "steps"};

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A finite number that reads completely.
bool Number(const std::string& text, double* out) {
  if (text.empty() || text.size() > 40) return false;
  char* end = nullptr;
  double v = strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool Whole(const std::string& text, int32_t* out) {
  if (text.empty() || text.size() > 11) return false;
  char* end = nullptr;
  long v = strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

struct Reader {
  MarkupCsvError* error;
  long line = 0;
  bool Fail(const char* text) {
    error->line = line;
    snprintf(error->reason, sizeof error->reason, "%s", text);
    return false;
  }
  // `fmt` holds one "%s", for `arg`.
  bool Fail(const char* fmt, const std::string& arg) {
    error->line = line;
    snprintf(error->reason, sizeof error->reason, fmt, arg.c_str());
    return false;
  }
};

bool Mask(Reader* r, const std::string& text, int32_t* mask) {
  std::string words = Lower(text);
  if (words.empty() || words == "all") {
    *mask = kApplyAll;
    return true;
  }
  struct Word {
    const char* name;
    int32_t bit;
  };
  constexpr Word kWords[] = {{"labor", kApplyLabor},
                             {"material", kApplyMaterial},
                             {"subcontractor", kApplySubcontractor},
                             {"equipment", kApplyEquipment},
                             {"other", kApplyOther}};
  *mask = 0;
  size_t at = 0;
  while (at < words.size()) {
    size_t end = words.find_first_of(" ;", at);
    std::string w = words.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? words.size() : end + 1;
    if (w.empty()) continue;
    bool known = false;
    for (const Word& k : kWords)
      if (w == k.name) {
        *mask |= k.bit;
        known = true;
      }
    if (!known) return r->Fail("\"%s\" is not a cost category", w);
  }
  return true;
}

bool Steps(Reader* r, const std::string& text, BondRecord* b) {
  int j = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(';', at);
    std::string pair = Trim(std::string_view(text).substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end + 1;
    if (pair.empty()) continue;
    size_t colon = pair.find(':');
    double limit = 0, rate = 0;
    if (colon == std::string::npos || !Number(Trim(std::string_view(pair).substr(0, colon)), &limit) ||
        !Number(Trim(std::string_view(pair).substr(colon + 1)), &rate))
      return r->Fail("the step \"%s\" is not LIMIT:RATE", pair);
    if (j == kBondSteps) return r->Fail("a bond has at most five steps");
    if (limit <= 0) return r->Fail("a step's limit must be above 0");
    b->steps[j].limit = limit;
    b->steps[j].rate = rate;
    ++j;
  }
  b->stepCount = BondStepCount(*b);
  return true;
}

bool Name(Reader* r, const std::string& text, char* out, size_t size) {
  size_t written = 0;
  if (TextFromUtf8(text.data(), text.size(), out, size, &written) != kTextOk)
    return r->Fail("the name \"%s\" is longer than 35 characters or has a character without a Windows-1252 form", text);
  return true;
}

}  // namespace

Code MarkupCsvRead(const char* bytes, size_t n, MarkupCsvResult* out, MarkupCsvError* error) {
  memset(out, 0, sizeof *out);
  *error = MarkupCsvError{};
  CsvReader* csv = nullptr;
  if (Code c = CsvReaderOpenBytes(bytes, n, CsvLimits{}, &csv); c != kDone) return c;
  Reader r{error};
  int columns[kColumns];
  for (int& c : columns) c = -1;
  bool header = true, ok = true;
  CsvError ce{};
  for (;;) {
    CsvResult got = CsvRecordRead(csv, &ce);
    if (got == kCsvEnd) break;
    if (got == kCsvBad) {
      error->line = ce.line;
      snprintf(error->reason, sizeof error->reason, "%s", ce.reason);
      ok = false;
      break;
    }
    r.line = CsvRecordLine(csv);
    int cells = CsvRecordCells(csv);
    auto cell = [&](int col) {
      return columns[col] < 0 || columns[col] >= cells ? std::string() : Trim(CsvRecordCell(csv, columns[col]));
    };
    if (header) {
      header = false;
      for (int i = 0; i < cells && ok; ++i) {
        std::string name = Lower(Trim(CsvRecordCell(csv, i)));
        int found = -1;
        for (int k = 0; k < kColumns; ++k)
          if (name == kColumnNames[k]) found = k;
        if (found < 0)
          ok = r.Fail("\"%s\" is not a column of a markup file", name);
        else if (columns[found] >= 0)
          ok = r.Fail("the column \"%s\" is named twice", name);
        else
          columns[found] = i;
      }
      if (ok && columns[kKind] < 0) ok = r.Fail("the column \"kind\" is missing");
      if (!ok) break;
      continue;
    }
    std::string kind = Lower(cell(kKind));
    if (kind == "bond") {
      if (out->bondCount == kBondsMax) {
        ok = r.Fail("an estimate has at most 10 bonds");
        break;
      }
      BondRecord b = BondEmpty();
      if (!(ok = Name(&r, cell(kName), b.name, sizeof b.name)) || !(ok = Steps(&r, cell(kSteps), &b))) break;
      for (int col : {kPercent, kAmount, kApply, kFrom, kTo, kBonds})
        if (!cell(col).empty()) {
          ok = r.Fail("a bond has no \"%s\"", kColumnNames[col]);
          break;
        }
      if (!ok) break;
      if (BondIsEmpty(b)) {
        ok = r.Fail("the bond has no name and no steps");
        break;
      }
      out->bonds[out->bondCount++] = b;
      continue;
    }
    int16_t k = kind == "net" ? kMarkupNet : kind == "gross" ? kMarkupGross : kind == "tax" ? kMarkupTax : -1;
    if (k < 0) {
      ok = r.Fail("the kind \"%s\" is not net, gross, tax or bond", kind);
      break;
    }
    if (out->markupCount == kMarkupsMax) {
      ok = r.Fail("an estimate has at most 100 markups");
      break;
    }
    MarkupRecord m = MarkupEmpty(k);
    if (!(ok = Name(&r, cell(kName), m.name, sizeof m.name))) break;
    std::string pct = cell(kPercent), amt = cell(kAmount);
    double v = 0;
    if (!pct.empty() && !amt.empty()) {
      ok = r.Fail("a markup has a percent or an amount, not both");
      break;
    }
    if (!amt.empty()) {
      if (k == kMarkupNet) {
        ok = r.Fail("a net markup is a percentage");
        break;
      }
      if (!Number(amt, &v)) {
        ok = r.Fail("the amount \"%s\" is not a number", amt);
        break;
      }
      m.percent = 0;
      m.amount = v;
    } else {
      if (!pct.empty() && !Number(pct, &v)) {
        ok = r.Fail("the percent \"%s\" is not a number", pct);
        break;
      }
      m.rate = v;
    }
    int32_t mask = kApplyAll;
    if (!(ok = Mask(&r, cell(kApply), &mask))) break;
    m.mask = mask;
    std::string from = cell(kFrom), to = cell(kTo);
    if (!from.empty() || !to.empty()) {
      int32_t a = 0, b = 0;
      if (k == kMarkupTax) {
        ok = r.Fail("a sales tax has no CSI range");
        break;
      }
      if (!Whole(from, &a) || !Whole(to, &b) || a > b) {
        ok = r.Fail("the CSI range \"%s\" needs a from and a to, from not above to", from + ".." + to);
        break;
      }
      m.range = 1;
      m.rangeFrom = a;
      m.rangeTo = b;
    }
    std::string onBonds = Lower(cell(kBonds));
    if (!onBonds.empty()) {
      if (k != kMarkupTax) {
        ok = r.Fail("only a sales tax is taxed on bonds");
        break;
      }
      if (onBonds != "yes" && onBonds != "no") {
        ok = r.Fail("\"bonds\" is yes or no, not \"%s\"", onBonds);
        break;
      }
      m.range = onBonds == "yes" ? 1 : 0;
    }
    if (!cell(kSteps).empty()) {
      ok = r.Fail("only a bond has steps");
      break;
    }
    if (MarkupIsEmpty(m)) {
      ok = r.Fail("the markup has no name, no percent and no amount");
      break;
    }
    out->markups[out->markupCount++] = m;
  }
  CsvReaderClose(csv);
  return ok ? kDone : kNotDone;
}
