/*
 * Turns the current item and the sheet's filter into three pane texts, and creates, places, fills
 * and destroys the bar that shows them. StatusBarMainRefresh picks the item and filter, lets
 * StatusPanesCompose write the texts into plain buffers, and then hands them to the bar. The bar's
 * window handle sits in the shared Shell and is tested with IsWindow before use, so a call without
 * a bar returns quietly or, for errors, falls back to a message box. A newly created bar is laid
 * out first and filled later through a posted kMainStatusRefresh.
 */
#include "shell/status_bar_main.h"

#include <cstdio>
#include <cstring>

#include "estimate/est_list.h"
#include "estimate/item.h"
#include "estimate/list_entry.h"
#include "itemdb/item_lookup.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "sheet/filter.h"
#include "sheet/spread.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/show_message.h"
#include "shell/status_bar.h"
#include "shell/view_providers.h"

namespace {

constexpr char kHiddenErrorCaption[] = "Error (normally displayed on Status Bar)";
constexpr int kPaneText = 120;

// Section, location, filter: the first two share what the filter's pane
// leaves.
constexpr StatusPaneSpec kMainPanes[3] = {{0, kPaneText, -1}, {0, kPaneText, -1}, {-1, kPaneText, -1}};
constexpr int kFilterPaneWidth = 220;

}  // namespace

void StatusPanesCompose(EstFileHandle* h, const EstItem* item, const FilterHeader* filter, char* pane0, char* pane1,
                        char* pane2, size_t size) {
  // Emptying the buffers first makes each early return below leave valid strings; `size` must
  // therefore be at least 1.
  pane0[0] = pane1[0] = pane2[0] = '\0';
  if (filter) {
    // The stored name may fill its field with no terminator, so the copy has one byte more.
    char name[sizeof filter->name + 1];
    std::memcpy(name, filter->name, sizeof filter->name);
    name[sizeof filter->name] = '\0';
    // "\xA7" is the section sign in the program's character set.
    std::snprintf(pane2, size, "%s%s", filter->origin == kFilterFromCfg ? "  " : "\xA7 ", name);
  }
  if (!item || !filter || filter->listedKind != kFilterListsItems) return;
  EstItem it;
  std::memcpy(&it, item, sizeof it);
  // Other record types can reach this point from the grid's current row; their bytes must not be
  // read as item fields.
  if (it.recordType != kItemRecordType) return;
  DbItemKey key{};
  key.minSec = it.minorSection;
  ItemFactValue minor{};
  if (ItemFactLookup(kFactMinor, key, &minor) == kDone) {
    minor.name[sizeof minor.name - 1] = '\0';
    std::snprintf(pane0, size, "%5ld %s", static_cast<long>(it.minorSection), minor.name);
  }
  if (!h) return;
  char list[64], entry[64];
  // The item's location slots start at list type 40, so the list type minus 40 is the index.
  int16_t value = it.wbs[kLocationListType - 40];
  // Both lookups must succeed; a list name without an entry text leaves pane 1 empty.
  if (EstimateListName(h, kLocationListType, list, sizeof list) == kDone &&
      EstimateListEntryText(h, kLocationListType, value, entry, sizeof entry) == kDone)
    std::snprintf(pane1, size, "%s: %s", list, entry);
}

void StatusBarMainPlace(HWND bar, RECT* area) {
  if (!bar || !IsWindow(bar)) return;
  int height = StatusBarHeight(bar);
  int width = area->right - area->left;
  // An area lower than the bar clips the bar, so the bottom edge cannot move above the top: 15
  // pixels of room for a bar of 20 gives height 15.
  if (height > area->bottom - area->top) height = area->bottom - area->top;
  area->bottom -= height;
  MoveWindow(bar, area->left, area->bottom, width, height, TRUE);
  StatusPaneSpec panes[3] = {kMainPanes[0], kMainPanes[1], kMainPanes[2]};
  int shared = width - kFilterPaneWidth;
  if (shared < 0) shared = 0;
  // A width of 721 leaves 501 to share: 501 * 3 / 5 is 300, and pane 1 takes the remaining 201, so
  // rounding loses no pixel.
  panes[0].width = static_cast<int16_t>(shared * 3 / 5);
  panes[1].width = static_cast<int16_t>(shared - shared * 3 / 5);
  // Laying the panes out again keeps their texts.
  char texts[3][kPaneText];
  for (int i = 0; i < 3; ++i) StatusBarText(bar, i, texts[i], sizeof texts[i]);
  StatusBarPanesSet(bar, 3, panes);
  for (int i = 0; i < 3; ++i) StatusBarTextSet(bar, i, texts[i], false);
  ShowWindow(bar, SW_SHOWNA);
}

void StatusBarMainRefresh(const EstItem* item) {
  Shell* s = ShellGet();
  if (!s->statusBar || !IsWindow(s->statusBar) || s->view == kViewTotals) return;
  if (!item && s->grid && s->doc.handle) {
    const auto* row = reinterpret_cast<const SpreadRow*>(SendMessage(s->grid, SPM_GETROW, 0xFFFF, 0));
    // The size is checked before the cast, because a row shorter than an item record cannot be
    // read as one.
    if (row && row->data && row->size >= kItemRecordSize) item = static_cast<const EstItem*>(row->data);
  }
  const Filter* f = ViewSheetFilter();
  char texts[3][kPaneText];
  StatusPanesCompose(s->doc.handle, s->doc.handle ? item : nullptr, f ? f->header : nullptr, texts[0], texts[1],
                     texts[2], kPaneText);
  for (int i = 0; i < 3; ++i) StatusBarTextSet(s->statusBar, i, texts[i], false);
}

void StatusBarMainError(const char* text) {
  Shell* s = ShellGet();
  bool on = text && text[0];
  if (s->statusBar && IsWindow(s->statusBar)) {
    // Clearing when no error shows ends here, which saves a needless refresh.
    if (!on && !StatusBarInError(s->statusBar)) return;
    StatusBarErrorSet(s->statusBar, text);
    // The panes were not kept up to date while the error showed.
    if (!on && s->main) PostMessage(s->main, kMainStatusRefresh, 0, 0);
    return;
  }
  // Without a bar an error still reaches the user, while a request to clear one shows nothing.
  if (on) g_hookShellMessageBox(s->main, text, kHiddenErrorCaption, MB_OK | MB_ICONEXCLAMATION);
}

void StatusBarMainGrossNote() {
  Shell* s = ShellGet();
  if (s->statusBar && IsWindow(s->statusBar))
    StatusBarNoteSet(s->statusBar, "Note: You cannot edit the spreadsheet while showing Gross Costs.", 3500);
}

Code StatusBarCommand(HWND main) {
  Shell* s = ShellGet();
  Settings* set = SettingsCurrent();
  if (s->statusBar && IsWindow(s->statusBar)) {
    DestroyWindow(s->statusBar);
    s->statusBar = 0;
    set->viewFlags &= ~kViewStatusBar;
  } else {
    if (!StatusBarRegister(s->instance)) return kOutOfMemory;
    s->statusBar = StatusBarCreate(main, kStatusBarId);
    if (!s->statusBar) return kOutOfMemory;
    // These are starting widths; StatusBarMainPlace works out the real ones from the window's
    // width.
    StatusBarPanesSet(s->statusBar, 3, kMainPanes);
    set->viewFlags |= kViewStatusBar;
  }
  bool shown = s->statusBar != 0;
  if (HMENU menu = GetMenu(main))
    CheckMenuItem(menu, kCmdStatusBar, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
  MainLayout();
  if (shown && s->started) PostMessage(main, kMainStatusRefresh, 0, 0);
  return kDone;
}
