/*
 * Lets the user choose the filter that is shown, or edit, create and delete filters. Both commands
 * offer the same list of choices; editing then works on a separate copy, which is saved under its
 * number before the sheet takes it over. The copy has one owner at a time: it is released here on
 * each way out unless the sheet receives it.
 */
#include "shell/filter_commands.h"

#include <cstdio>
#include <string>

#include "platform/os/message_ids.h"
#include "platform/os/profile.h"
#include "platform/os/program_ini.h"
#include "sheet/filter_cfg.h"
#include "sheet/filter_edit_dialog.h"
#include "sheet/list_choice.h"
#include "shell/main_window.h"
#include "shell/view_providers.h"
#include "shell/view_show.h"
#include "store/item_cache.h"

namespace {

// The filters of Tarvik.cfg and the built-in ones, `selected` preselected.
ListChoiceSpec FilterChoices(const char* caption, int selected) {
  ListChoiceSpec spec{caption, nullptr, {}, -1, false};
  FilterList(
      [](void* ctx, int number, const char* name) {
        static_cast<ListChoiceSpec*>(ctx)->entries.push_back({name, number});
      },
      &spec);
  // The preselection is a position in the list, not a filter number: filter 12 in the third place
  // gives 2. It stays -1 when the number is not listed.
  for (size_t i = 0; i < spec.entries.size(); ++i)
    if (spec.entries[i].value == selected) spec.preselected = static_cast<int>(i);
  return spec;
}

void WidthMemoryDelete(int number) {
  // Filter 7 has the key "Widths7"; the null value below removes the key instead of emptying it.
  char key[16];
  std::snprintf(key, sizeof key, "Widths%d", number);
  WritePrivateProfileString(kIniSectionProgram, key, nullptr, kProgramIni);
}

// The copy the editor works on: a new filter from `base` (or empty), or the
// chosen filter itself.
Code CopyMake(int choice, int number, Filter** copy) {
  *copy = nullptr;
  bool fresh = choice == kChoiceNew || number > kFilterResourceFirst;
  Filter* loaded = nullptr;
  if (number >= 0) {
    Code c = FilterLoad(number, &loaded);
    // A base that cannot be loaded stops an edit, but a new filter then simply starts empty.
    if (c != kDone) {
      FilterRelease(loaded);
      loaded = nullptr;
      if (!fresh) return c;
    }
  }
  if (!fresh && number >= 1 && number <= kFilterBuiltinLast) WidthMemoryDelete(number);
  Code c = FilterPrepareEdit(loaded, copy);
  FilterRelease(loaded);
  if (c != kDone) return c;
  // A new filter must not keep the name and number of its base, or saving it would replace that
  // filter.
  if (fresh) {
    (*copy)->header->name[0] = '\0';
    (*copy)->header->number = 0;
  }
  return kDone;
}

}  // namespace

Code FilterChooseCommand(HWND main) {
  Shell* s = ShellGet();
  ListChoiceSpec spec = FilterChoices("Tarvik - Choose Filter", s->filter);
  int number = -1;
  if (ListChoiceRun(main, spec, &number) != kChoiceOk || number < 0) return kCancelled;
  if (s->doc.handle) (void)ItemCacheFlush(s->doc.handle);
  if (ShowFilter(number)) {
    ViewRefill();
    ViewSheetColumnsHome();
  }
  return kDone;
}

Code FilterEditCommand(HWND main) {
  Shell* s = ShellGet();
  SheetFilters* shown = ViewSheetFilters();
  // The editor loads its filter by number, so changes held only in the sheet's filter are saved
  // first; without this the copy would start from the older stored state.
  if (shown->current && shown->current->header->origin == kFilterFromCfg && shown->number > 0) {
    int16_t n = shown->number;
    if (Code c = FilterSave(&n, shown->current); c != kDone) return c;
  }
  ListChoiceSpec spec = FilterChoices("Tarvik - Choose Filter to Edit", s->filter);
  spec.okText = "&Edit";
  spec.newAndDelete = true;
  int number = -1;
  int choice = ListChoiceRun(main, spec, &number);
  if (choice == kChoiceCancel) return kCancelled;
  if (choice == kChoiceDelete) {
    if (number == s->filter) return kMsgFilterInUse;
    Code c = FilterDelete(number);
    // A filter that is not stored has nothing left to delete, so that counts as success.
    return c == kNotFound ? kDone : c;
  }
  Filter* copy = nullptr;
  if (Code c = CopyMake(choice, number, &copy); c != kDone) return c;
  if (FilterEditDialogRun(main, copy) != kDone) {
    FilterRelease(copy);
    return kCancelled;
  }
  // FilterSave takes the number by address and can replace it, as for a new filter that comes in
  // with 0; the steps below must use the saved number.
  int16_t saved = copy->header->number;
  if (Code c = FilterSave(&saved, copy); c != kDone) {
    FilterRelease(copy);
    return c;
  }
  // The grid showing this number takes the copy at once; the Estimate Sheet
  // then shows the edited filter (loaded from Tarvik.cfg when it is another).
  Code c = kDone;
  if (s->doc.handle) (void)ItemCacheFlush(s->doc.handle);
  if (shown->current && shown->number == saved)
    c = ViewSheetFilterReady(copy, saved);
  else
    FilterRelease(copy);
  if (s->view == kViewSheet) ShowFilter(saved);
  ViewRefill();
  ViewSheetColumnsHome();
  return c;
}
