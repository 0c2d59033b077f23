// FILTER layouts written as text: the built-in sheet filters and the field
// catalogue they name their columns from.
//
//   10099 FILTER BEGIN
//     NAME "EstItem Fields for Filters"  KIND 16  FIXED 0  VIEW 0x0000
//     FIELD "Location", 100, 0x1001, 356, 2, 36, 8, PAD   // label, width, flags, offset, size, type, format
//   END
//   1 FILTER BEGIN
//     NAME "All Item Details"  KIND 16  FIXED 4  VIEW 0x0000
//     COLUMN "Minor|Sect.", "CSI Minor Section Code", 41, 0x0000 [, TYPE 9] [, FORMAT 3]
//     COLUMN "Percent", NONE, 80, 0x4000                // no field: an all-zero binding
//     SORT "CSI Minor Section Code" [, DESCENDING]      SORT NONE: an all-zero key
//   END
//
// A column names a FIELD of a catalogue defined earlier in the script and
// takes its binding, with TYPE and FORMAT replacing the type or format. In
// labels '|' stands for a line feed; PAD fills a catalogue label with spaces
// to a whole 36-byte slot.
//
// The record is laid out as sheet/filter_format.h describes a built-in one:
// the header, the columns, the label area (the name first), the bindings and
// the sort keys, each array with one more all-zero entry than it counts.
#include <cstring>

#include "rc_script.h"
#include "sheet/filter_format.h"

namespace {

bool TakeKeyword(RcParser* p, const char* word) {
  if (!p->IsName(word)) return false;
  p->Take();
  return true;
}

bool TakeString(RcParser* p, const char* what, std::string* out) {
  const RcToken& t = p->Peek();
  if (t.kind != RcToken::kString) return p->Fail(t, std::string("expected ") + what);
  p->Take();
  *out = t.text;
  while (p->Peek().kind == RcToken::kString) *out += p->Take().text;
  return true;
}

bool TakeNumber(RcParser* p, const char* what, long lo, long hi, long* out) {
  return p->TakeComma(what) && RcParseInt(p, what, lo, hi, out);
}

std::string LabelText(const std::string& text) {
  std::string s = text;
  for (char& c : s)
    if (c == '|') c = '\n';
  return s;
}

const RcFilterField* FindField(const RcParser* p, const std::string& name) {
  for (const RcFilterField& f : p->filterFields)
    if (f.label == name) return &f;
  return nullptr;
}

struct Column {
  std::string label;
  FilterColumn column{};
  FilterBinding binding{};
};

// FIELD label, width, flags, offset, size, type, format [, PAD]
bool ParseField(RcParser* p, std::vector<Column>* columns, std::vector<RcFilterField>* fields) {
  RcFilterField f;
  long width, flags, offset, size, type, format;
  if (!TakeString(p, "a field label", &f.label)) return false;
  if (!TakeNumber(p, "width", -1000, 32767, &width) || !TakeNumber(p, "flags", 0, 0xFFFF, &flags) ||
      !TakeNumber(p, "offset", 0, 399, &offset) || !TakeNumber(p, "size", 0, 400 - offset, &size) ||
      !TakeNumber(p, "type", 0, 255, &type) || !TakeNumber(p, "format", 0, 255, &format)) {
    return false;
  }
  f.width = static_cast<int16_t>(width);
  f.flags = static_cast<uint16_t>(flags);
  f.binding = {static_cast<int16_t>(offset), static_cast<int16_t>(size), static_cast<int16_t>(type),
               static_cast<int16_t>(format)};
  Column c;
  c.label = LabelText(f.label);
  if (p->IsPunct(',') && p->PeekAt(1).kind == RcToken::kName && p->PeekAt(1).text == "PAD") {
    p->Take();
    p->Take();
    if (c.label.size() > kFilterLabelSlot - 1) return p->Fail(p->Peek(), "a padded label is longer than 35 characters");
    c.label.resize(kFilterLabelSlot - 1, ' ');
  }
  c.column = {f.width, 0, f.flags, 0};
  c.binding = {f.binding.fieldOffset, f.binding.fieldSize, f.binding.type, f.binding.format};
  columns->push_back(c);
  fields->push_back(f);
  return true;
}

// COLUMN label, (field | NONE), width, flags [, TYPE n] [, FORMAT n]
bool ParseColumn(RcParser* p, std::vector<Column>* columns) {
  Column c;
  std::string label;
  if (!TakeString(p, "a column label", &label) || !p->TakeComma("the label")) return false;
  c.label = LabelText(label);
  if (!TakeKeyword(p, "NONE")) {
    const RcToken& at = p->Peek();
    std::string field;
    if (!TakeString(p, "a catalogue field name or NONE", &field)) return false;
    const RcFilterField* f = FindField(p, field);
    if (!f) return p->Fail(at, "no catalogue field \"" + field + "\"");
    c.binding = {f->binding.fieldOffset, f->binding.fieldSize, f->binding.type, f->binding.format};
  }
  long width, flags;
  if (!TakeNumber(p, "width", -1000, 32767, &width) || !TakeNumber(p, "flags", 0, 0xFFFF, &flags)) return false;
  c.column = {static_cast<int16_t>(width), 0, static_cast<uint16_t>(flags), 0};
  while (p->IsPunct(',')) {
    p->Take();
    long v;
    if (TakeKeyword(p, "TYPE")) {
      if (!RcParseInt(p, "type", 0, 255, &v)) return false;
      c.binding.type = static_cast<int16_t>(v);
    } else if (TakeKeyword(p, "FORMAT")) {
      if (!RcParseInt(p, "format", 0, 255, &v)) return false;
      c.binding.format = static_cast<int16_t>(v);
    } else {
      return p->Fail(p->Peek(), "expected TYPE or FORMAT");
    }
  }
  columns->push_back(c);
  return true;
}

// SORT (field | NONE) [, DESCENDING]
bool ParseSort(RcParser* p, std::vector<SortKey>* keys) {
  SortKey k{};
  if (!TakeKeyword(p, "NONE")) {
    const RcToken& at = p->Peek();
    std::string field;
    if (!TakeString(p, "a catalogue field name or NONE", &field)) return false;
    const RcFilterField* f = FindField(p, field);
    if (!f) return p->Fail(at, "no catalogue field \"" + field + "\"");
    k.fieldOffset = f->binding.fieldOffset;
    k.fieldWidth = f->binding.fieldSize;
    k.fieldKind = f->binding.type;
    k.kindArg = f->binding.format;
    if (p->IsPunct(',')) {
      p->Take();
      if (TakeKeyword(p, "DESCENDING")) {
        k.descending = 1;
      } else if (!TakeKeyword(p, "ASCENDING")) {
        return p->Fail(p->Peek(), "expected ASCENDING or DESCENDING");
      }
    }
  }
  keys->push_back(k);
  return true;
}

template <typename T>
void Put(std::vector<uint8_t>* out, size_t at, const T& v) {
  std::memcpy(out->data() + at, &v, sizeof v);
}

}  // namespace

bool RcParseFilter(RcParser* p, uint16_t number, std::vector<uint8_t>* data) {
  const RcToken& open = p->Peek();
  if (!p->TakeOpen()) return false;
  std::string name;
  long kind = 16, fixed = 0, view = 0;
  std::vector<Column> columns;
  std::vector<RcFilterField> fields;
  std::vector<SortKey> keys;
  bool named = false;
  while (!p->AtClose()) {
    const RcToken& t = p->Peek();
    bool ok;
    if (t.kind == RcToken::kEnd) {
      return p->Fail(open, "filter without END");
    } else if (TakeKeyword(p, "NAME")) {
      ok = TakeString(p, "the filter's name", &name);
      if (ok && name.size() >= kFilterNameSize) ok = p->Fail(t, "a filter name is longer than 35 characters");
      named = true;
    } else if (TakeKeyword(p, "KIND")) {
      ok = RcParseInt(p, "listed kind", 0, 32767, &kind);
    } else if (TakeKeyword(p, "FIXED")) {
      ok = RcParseInt(p, "non-scrolling columns", 0, kFilterColumnsMax, &fixed);
    } else if (TakeKeyword(p, "VIEW")) {
      ok = RcParseExpr(p, &view);
    } else if (TakeKeyword(p, "FIELD")) {
      ok = ParseField(p, &columns, &fields);
    } else if (TakeKeyword(p, "COLUMN")) {
      ok = ParseColumn(p, &columns);
    } else if (TakeKeyword(p, "SORT")) {
      ok = ParseSort(p, &keys);
      if (ok && keys.size() > static_cast<size_t>(kFilterSortKeysMax)) ok = p->Fail(t, "more than 4 sort keys");
    } else {
      ok = p->Fail(t, "expected NAME, KIND, FIXED, VIEW, FIELD, COLUMN or SORT, found '" + t.text + "'");
    }
    if (!ok) return false;
    if (columns.size() > static_cast<size_t>(kFilterColumnsMax)) return p->Fail(t, "more than 64 columns");
  }
  if (!named) return p->Fail(open, "a filter without NAME");
  if (fixed > static_cast<long>(columns.size())) return p->Fail(open, "more non-scrolling columns than columns");
  p->Take();  // END

  // The label area: the name, then each column's label.
  std::string labels = name + '\0';
  for (Column& c : columns) {
    c.column.labelOffset = static_cast<uint16_t>(labels.size());
    labels += c.label + '\0';
  }
  if (labels.size() > 32767) return p->Fail(open, "the labels are longer than 32767 bytes");
  const size_t n = columns.size();
  const size_t columnsSize = (n + 1) * sizeof(FilterColumn);
  const size_t bindingsSize = (n + 1) * sizeof(FilterBinding);
  const size_t keysSize = (keys.size() + 1) * sizeof(SortKey);
  FilterHeader h{};
  std::memcpy(h.magic, kFilterMagic, sizeof h.magic);
  std::strncpy(h.name, name.c_str(), sizeof h.name - 1);
  h.version = kFilterVersion;
  h.listedKind = static_cast<int16_t>(kind);
  h.baseNumber = static_cast<int16_t>(number);
  h.number = static_cast<int16_t>(number);
  h.origin = kFilterBuiltin;
  h.fixedColumns = static_cast<int16_t>(fixed);
  h.columnCount = static_cast<int16_t>(n);
  h.columnsOffset = static_cast<int32_t>(kFilterHeaderSize);
  h.columnsSize = static_cast<int16_t>(columnsSize);
  h.labelsOffset = static_cast<int32_t>(h.columnsOffset + columnsSize);
  h.labelsSize = static_cast<int16_t>(labels.size());
  h.bindingCount = static_cast<int16_t>(n);
  h.bindingsOffset = static_cast<int32_t>(h.labelsOffset + labels.size());
  h.bindingsSize = static_cast<int16_t>(bindingsSize);
  h.sortKeyCount = static_cast<int16_t>(keys.size());
  h.sortKeysOffset = static_cast<int32_t>(h.bindingsOffset + bindingsSize);
  h.sortKeysSize = static_cast<int16_t>(keysSize);
  h.viewFlags = static_cast<int32_t>(view);
  h.size = static_cast<int32_t>(h.sortKeysOffset + keysSize);

  data->assign(static_cast<size_t>(h.size), 0);
  Put(data, 0, h);
  for (size_t i = 0; i < n; ++i) {
    Put(data, h.columnsOffset + i * sizeof(FilterColumn), columns[i].column);
    Put(data, h.bindingsOffset + i * sizeof(FilterBinding), columns[i].binding);
  }
  std::memcpy(data->data() + h.labelsOffset, labels.data(), labels.size());
  for (size_t i = 0; i < keys.size(); ++i) Put(data, h.sortKeysOffset + i * sizeof(SortKey), keys[i]);
  for (RcFilterField& f : fields) p->filterFields.push_back(f);
  return true;
}
