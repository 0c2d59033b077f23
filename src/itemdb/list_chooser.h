// The chooser: one list to pick an entry from, over an item database list
// (drawn with its layout) or over a plain list of names. Dialog 23 shows the
// list alone, dialog 24 a name box above it: choosing an entry copies its
// name into the box, typing selects the first entry of that name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "itemdb/db_list.h"
#include "platform/ui/window.h"

inline constexpr int kChooserDialog = 23;
inline constexpr int kChooserNamedDialog = 24;

// Controls. The buttons end the dialog with their id.
inline constexpr int kChooserList = 1400;
inline constexpr int kChooserName = 1410;
inline constexpr int kChooserNew = 9350, kChooserEdit = 9351, kChooserDelete = 9352;

// Flags. The three buttons are hidden unless asked for.
inline constexpr uint16_t kChooserNameBox = 0x01;  // dialog 24
inline constexpr uint16_t kChooserLoad = 0x02;     // load and sort `list` when the dialog opens
inline constexpr uint16_t kChooserShowEdit = 0x10;
inline constexpr uint16_t kChooserShowNew = 0x20;
inline constexpr uint16_t kChooserShowDelete = 0x40;

struct ChooserArgs {
  const char* title = "";
  const char* button = nullptr;  // the OK button's text; null keeps "OK"
  uint16_t flags = 0;
  // What is listed: `list` in its shown order, else `names` (`nameCount` of them).
  const DbList* list = nullptr;
  // With kChooserLoad: kind `loadKind` (no parent) is loaded into *loadInto,
  // sorted with `sortSetting`, and listed.
  DbList* loadInto = nullptr;
  int16_t loadKind = -1;
  uint8_t sortSetting = 0;
  const char* const* names = nullptr;
  int32_t nameCount = 0;
  // In: the shown position selected when the dialog opens (-1 none).
  // Out: the position selected when it ended (-1 none).
  int32_t position = -1;
  // Out: the name box's text (dialog 24), else the chosen entry's name.
  char name[80] = "";
};

// Runs the chooser centred on `owner`. Returns the id of the button that
// ended it: IDOK (also a double click on an entry), IDCANCEL (also a load
// that failed, after its message was shown), kChooserNew, kChooserEdit or
// kChooserDelete. OK, Edit and Delete are enabled only with an entry selected.
int ChooserRun(HWND owner, ChooserArgs* args);
