/*
 * Calls the platform modules' own resets in turn; passing null to FileOpsSet brings back the POSIX
 * file operations.
 */
#include "platform/os/core_init.h"

#include "platform/os/file.h"
#include "platform/os/hook.h"
#include "platform/os/mem.h"
#include "platform/os/profile.h"
#include "platform/os/settings_dir.h"

void CoreInit() {
  HookResetAll();
  MemFailOff();
  MemLimitBytes(0);
  FileOpsSet(nullptr);
  SettingsDirReset();
  ProfileCacheDrop();
}
