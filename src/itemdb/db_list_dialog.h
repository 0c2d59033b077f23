// The Database List dialog: the item database's heading trees walked down to
// the items (By CSI, By Name) or the assemblies (By Assembly). Dialog 10 is
// the Add Items form, with its takeoff list, the work breakdown combos and
// English or Metric; dialog 13 the choosing form, which hands back one item.
#pragma once

#include <cstdint>

#include "itemdb/records.h"
#include "platform/os/code.h"
#include "platform/ui/window.h"
#include "takeoff/add_items.h"

struct EstFileHandle;

inline constexpr int kDbListAddForm = 10;
inline constexpr int kDbListChooseForm = 13;

// Controls. The level boxes are 1400 + level; the combos 1328 + k with their
// labels 168 + k show work breakdown tables 48 + k.
inline constexpr int kDbListLevelFirst = 1400;
inline constexpr int kDbListTakeoffBox = 1410;
inline constexpr int kDbListByCsi = 1420, kDbListByName = 1421, kDbListByAssembly = 1422;
inline constexpr int kDbListEnglish = 1430, kDbListMetric = 1431;
inline constexpr int kDbListAdd = 1440, kDbListRemove = 1441, kDbListWbs = 1442;
inline constexpr int kDbListTakeoffLabel = 9353;  // "Takeoff List", hidden with the list
inline constexpr int kDbListChooseAtTakeoff = 311;
inline constexpr int kDbListComboFirst = 1328, kDbListLabelFirst = 168;

// The block's flags.
inline constexpr uint16_t kDbListFlagTakeoff = 0x02;    // the Add Items form
inline constexpr uint16_t kDbListFlagChoose = 0x04;     // the choosing form
inline constexpr uint16_t kDbListFlagName = 0x08;       // By Name allowed
inline constexpr uint16_t kDbListFlagAssembly = 0x10;   // By Assembly allowed
inline constexpr uint16_t kDbListFlagAtTakeoff = 0x20;  // "Choose Item During Takeoff" shown
inline constexpr uint16_t kDbListFlagPosition = 0x40;   // the boxes open on a passed item
inline constexpr uint16_t kDbListFlagItemTitle = 0x80;  // the passed item's description is the title

// Modes.
inline constexpr int16_t kDbListModeCsi = 0, kDbListModeName = 1, kDbListModeAssembly = 2;

// The takeoff list holds at most this many items.
inline constexpr int32_t kTakeoffListMax = 297;

struct DbListModeState {
  int16_t levels;  // 4 for By CSI and By Name, 1 for By Assembly
  int16_t bar[3];  // splitter positions: horizontal, first and second vertical
  int32_t sel[4];  // remembered positions of the level boxes
};

// What the dialog starts from and leaves behind, so that it reopens where it was.
struct AddItemsBlock {
  uint16_t flags;
  int16_t mode;
  DbListModeState modes[3];
  int16_t wbs[kAddItemsWbsCount];  // the values read at the last Done
  uint16_t unitSystem;             // 0 English, 1 metric
  int16_t atTakeoff;               // "Choose Item During Takeoff" was ticked
};

// Runs the Add Items form over the open item database. `estimate` (may be
// null) gives the work breakdown combos. 0 with *batch filled (items, their
// list kind, the breakdown values and unit system) on Done with a non-empty
// takeoff list, or By Assembly with an assembly selected (kind 10, its code);
// 2 on Cancel or an empty list; 562 with no database open.
[[nodiscard]] Code DbListAddRun(HWND owner, AddItemsBlock* block, EstFileHandle* estimate, AddItemsBatch* batch);

// Runs the choosing form: 0 with the selected item in *item, 2 on Cancel or
// with nothing selected. With kDbListFlagPosition and `at`, the boxes open
// on that item and its headings (message 51 when a heading cannot be read:
// the boxes stay where the block left them); with kDbListFlagItemTitle the
// item's description is the title instead of `title`.
[[nodiscard]] Code DbListChooseRun(HWND owner, AddItemsBlock* block, const char* title, DbItem* item,
                                   const DbItemKey* at = nullptr);
