// The export table of the Totals Page: its rows as the page lists them, the
// columns "Percent", "Dollar Amount", "Category" and "Hours" as values:
// percentages with 1 decimal and " %", amounts without decimals, hours with
// 1 decimal, the job size with its unit and the total per unit of job size
// ("$" and 2 decimals, "/" and the unit). The subtotal and total rows are
// total rows, the blank row an empty one.
#pragma once

#include "exchange/export_table.h"
#include "platform/os/code.h"

struct Totals;

struct ExportTotals {
  const Totals* totals = nullptr;  // computed (TotalsCompute)
  double jobSize = 0;              // from the estimate information; 0 none
  char unit[8] = "";               // its unit, at most 4 characters
  char perUnit[8] = "";            // "/" and the unit
  char sizeUnit[8] = "";           // " " and the unit
};

// Fills `t` from `s` (which must outlive it) and `title`.
void ExportTotalsTable(ExportTotals* s, const char* title, ExportTable* t);
