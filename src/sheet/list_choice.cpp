/*
 * Gives the chooser a plain array of names, runs it, and turns the position left in its arguments
 * back into the chosen entry's value.
 */
#include "sheet/list_choice.h"

#include "itemdb/list_chooser.h"
#include "platform/ui/dialog.h"

int ListChoiceRun(HWND owner, const ListChoiceSpec& spec, int* value) {
  // These pointers borrow the strings inside spec.entries, which must stay unaltered until
  // ChooserRun returns.
  std::vector<const char*> names;
  names.reserve(spec.entries.size());
  for (const ListChoiceEntry& e : spec.entries) names.push_back(e.name.c_str());
  ChooserArgs args;
  args.title = spec.caption ? spec.caption : "";
  args.button = spec.okText;
  args.flags = spec.newAndDelete ? kChooserShowNew | kChooserShowDelete : 0;
  args.names = names.data();
  args.nameCount = static_cast<int32_t>(names.size());
  args.position = spec.preselected;
  int ended = ChooserRun(owner, &args);
  int chosen = args.position >= 0 && args.position < static_cast<int32_t>(spec.entries.size())
                   ? spec.entries[static_cast<size_t>(args.position)].value
                   : -1;
  if (value) *value = chosen;
  switch (ended) {
    case IDOK:
      // A negative value stands for nothing selected, so an entry whose own value is negative
      // would also end as Cancel.
      return chosen >= 0 ? kChoiceOk : kChoiceCancel;
    case kChooserNew:
      return kChoiceNew;
    case kChooserDelete:
      return chosen >= 0 ? kChoiceDelete : kChoiceCancel;
    default:
      return kChoiceCancel;
  }
}
