// The list choice of filter editing over the chooser (dialog 23): a
// caption, a list of names with values, a preselected entry, an OK button
// with a text of its own and, optionally, New and Delete.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/win_types.h"

struct ListChoiceEntry {
  std::string name;
  int value;
};

struct ListChoiceSpec {
  const char* caption;
  const char* okText;  // null keeps "OK"
  std::vector<ListChoiceEntry> entries;
  int preselected;    // an index into entries, -1 none
  bool newAndDelete;  // show "Ne&w" and "&Delete"
};

// What the user chose.
enum : int { kChoiceCancel = 0, kChoiceOk = 1, kChoiceNew = 2, kChoiceDelete = 3 };

// Runs the dialog over `owner`. OK (or a double click) and Delete give the
// selected entry's value in *value (-1 when none is selected: OK then counts
// as Cancel, Delete does nothing); New gives the selected value or -1.
int ListChoiceRun(HWND owner, const ListChoiceSpec& spec, int* value);

// The chooser's list and buttons; the list's entries are in the order given.
inline constexpr int kListChoiceList = 1400;
inline constexpr int kListChoiceNew = 9350;
inline constexpr int kListChoiceDelete = 9352;
