// ChooseFile and the file type lists.
#include "estimate/choose_file.h"

#include <cstring>

#include "estimate/estimate_file_hooks.h"
#include "platform/os/file.h"

namespace {

// The order of each list is the order the dialog shows.
constexpr FileFilterEntry kMainList[] = {
    {"All (*.*)", "*.*"},
    {"Estimates (*.est)", "*.est"},
    {"Programs (*.exe)", "*.exe"},
    {"Text files (*.txt)", "*.txt"},
};
// FileFilterList hard-codes this list's length as 2 and the update entry's position as 1, so a
// change here must be matched there.
constexpr FileFilterEntry kPriceList[] = {
    {"All (*.*)", "*.*"},
    {"Price Update (*.dat)", "*.dat"},
};

}  // namespace

// Filter 17 gives position 1 of the price list and 16 gives 0; 4 to 15 and negative values fall
// back to entry 0 of the main list.
const FileFilterEntry* FileFilterList(int filter, int* count, int* selected) {
  if (filter >= kFilterPriceAll) {
    *count = 2;
    *selected = filter == kFilterPriceUpdate ? 1 : 0;
    return kPriceList;
  }
  *count = 4;
  *selected = filter >= 0 && filter < 4 ? filter : 0;
  return kMainList;
}

bool FileNameWithDefaultExtension(char* name, size_t size, const char* extension) {
  const char* base = std::strrchr(name, '/');
  base = base ? base + 1 : name;
  // Only the last path part counts: "v1.2/job" still gets the extension, while "job." or a path
  // ending in '/' stays as it is.
  if (!*base || std::strchr(base, '.')) return true;
  size_t n = std::strlen(name);
  size_t e = std::strlen(extension);
  // The 1 is for the NUL: "job" with ".est" needs 8 bytes. On failure the name is left unchanged.
  if (n + e + 1 > size) return false;
  std::memcpy(name + n, extension, e + 1);
  return true;
}

Code ChooseFile(uintptr_t owner, bool save, char* name, size_t size, int filter, const char* title) {
  if (!g_hookFileDialog(owner, save, name, size, filter, title) || !name[0]) return 0;
  // Done before the existence check, so that "job" is looked up as "job.est".
  if (filter == kFilterEstimates && !FileNameWithDefaultExtension(name, size, ".est")) return 0;
  bool exists = FileExists(name);
  if (!save && !exists) return kChooseMissing;
  if (save && exists) return kChooseExists;
  return kTrue;
}
