// Markups, sales taxes and bonds from CSV text, for the companion's
// `markups` command.
//
// The one CSV rule of the house (platform/os/csv_reader.h). The first record
// names the columns (case and surrounding blanks ignored, each at most
// once): "kind" (required: net, gross, tax or bond), "name", "percent" (a
// rate: 5 means 5 %), "amount" (a lump sum; gross markups and taxes only),
// "apply" (the categories, blank-separated words of labor, material,
// subcontractor, equipment, other, or all; empty means all), "from" and "to"
// (a CSI minor section range, net and gross markups only), "bonds" (taxes:
// yes to tax the bonds too) and "steps" (bonds: up to five "limit:rate"
// pairs separated by ";").
//
// Every row is checked first: a bad one refuses the whole file with its
// line and reason. A markup has a percent or an amount, not both; a net
// markup is always a percentage.
#pragma once

#include <cstddef>
#include <cstdint>

#include "estimate/markup.h"
#include "platform/os/code.h"

struct MarkupCsvError {
  long line;         // where the refused record starts; 0 for the whole input
  char reason[200];  // UTF-8
};

struct MarkupCsvResult {
  int32_t markupCount;
  MarkupRecord markups[kMarkupsMax];
  int32_t bondCount;
  BondRecord bonds[kBondsMax];
};

// Reads `n` bytes of CSV. kDone with `out` filled; kNotDone with `error`
// set (nothing in `out` counts); kOutOfMemory.
[[nodiscard]] Code MarkupCsvRead(const char* bytes, size_t n, MarkupCsvResult* out, MarkupCsvError* error);
