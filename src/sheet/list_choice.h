// The list-choice dialog of filter editing: a caption, a list of names with
// values, a preselected entry, an OK button with a text of its own and,
// optionally, New and Delete.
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

// The dialog's template and controls (free numbers of this program).
inline constexpr int kListChoiceDialog = 9605;
inline constexpr int kListChoiceList = 9606;
inline constexpr int kListChoiceNew = 9607;
inline constexpr int kListChoiceDelete = 9608;
