// Loading, binding and unloading extension modules.
#include "shell/extension.h"

#include <cstring>

#include "estimate/choose_file.h"
#include "platform/os/message_ids.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"
#include "platform/ui/combobox.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/message_queue.h"
#include "shell/extension_request.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/show_message.h"

namespace {

ExtensionSlot g_slots[kExtensionSlots];

// The key's buffer: 124 bytes, 123 characters.
constexpr size_t kKeyBytes = kModulePathChars + 1;

// Built-in defaults: what a plain program and a failed bind leave behind.
uint16_t DefaultRegister(uint16_t, int32_t, int16_t) { return kNotDone; }

uint16_t DefaultCreate(uint16_t, uint16_t) {
  return static_cast<uint16_t>(LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, 16));
}

uint16_t DefaultShow(uint16_t, void*, int16_t) { return kNotDone; }

uint16_t DefaultDestroy(uint16_t instance, int16_t) {
  if (instance) LocalFree(static_cast<HLOCAL>(instance));
  return 0;
}

// The program's own text for a code; valid until the next call.
const char* DefaultErrorText(uint16_t code) {
  static char text[512];
  MessageFormat(text, sizeof text, code);
  return text;
}

void SlotDefaults(ExtensionSlot* slot) {
  slot->registerEntry = &DefaultRegister;
  slot->createEntry = &DefaultCreate;
  slot->showEntry = &DefaultShow;
  slot->destroyEntry = &DefaultDestroy;
  slot->errorTextEntry = &DefaultErrorText;
}

void SlotClearModule(ExtensionSlot* slot) {
  slot->module = 0;
  slot->version = 0;
  slot->instance = 0;
}

// A box with a text that is not a message number's (the module's own, or
// the program's text for the module's code).
void TextShow(const char* text, UINT icon) {
  MessageBeep(icon);
  g_hookShellMessageBox(ShellGet()->main, text ? text : "", kProgramCaption, MB_OK | icon);
}

template <typename T>
bool Bind(HMODULE16 h, const char* name, T* entry) {
  *entry = reinterpret_cast<T>(GetProcAddress(h, name));
  return *entry != nullptr;
}

}  // namespace

ExtensionSlot* ExtensionSlotGet(int which) { return which >= 0 && which < kExtensionSlots ? &g_slots[which] : nullptr; }

Code ExtensionBind(ExtensionSlot* slot, HMODULE16 h) {
  SlotClearModule(slot);
  SlotDefaults(slot);
  char name[4096];
  if (GetModuleFileName(h, name, sizeof name) == 0) return kMsgExtensionInvalid;
  slot->isLibrary = ModulePathIsLibrary(name) ? 1 : 0;
  if (!slot->isLibrary) {
    // The program keeps running on its own; its handle is not kept, so a
    // later command starts it again.
    FreeModule(h);
    return kDone;
  }
  Shell* s = ShellGet();
  Code result = kDone;
  TarvikEeVersion version = nullptr;
  ExtensionSlot bound = *slot;
  if (!Bind(h, TARVIK_EE_VERSION, &version)) {
    result = kMsgExtensionInvalid;
  } else {
    slot->version = version(TARVIK_PROGRAM_VERSION);
    slot->module = h;
    if (!Bind(h, TARVIK_EE_REGISTER, &bound.registerEntry) || !Bind(h, TARVIK_EE_CREATE, &bound.createEntry) ||
        !Bind(h, TARVIK_EE_SHOW, &bound.showEntry) || !Bind(h, TARVIK_EE_DESTROY, &bound.destroyEntry) ||
        !Bind(h, TARVIK_EE_ERRSTRING, &bound.errorTextEntry)) {
      result = kMsgExtensionInvalid;
    } else {
      slot->registerEntry = bound.registerEntry;
      slot->createEntry = bound.createEntry;
      slot->showEntry = bound.showEntry;
      slot->destroyEntry = bound.destroyEntry;
      slot->errorTextEntry = bound.errorTextEntry;
      result = slot->registerEntry(s->instance, TARVIK_PROGRAM_VERSION, 1);
      if (result < kFirstMessage) {
        result = kDone;
        slot->instance = slot->createEntry(s->instance, static_cast<uint16_t>(s->main));
        if (slot->instance == 0) result = kOutOfMemory;
      }
    }
  }
  if (result >= kFirstMessage) {
    SlotClearModule(slot);
    SlotDefaults(slot);
    FreeModule(h);
  }
  return result;
}

int ExtensionLoad(const char* key, ExtensionSlot* slot) {
  if (slot->module != 0) return 1;
  if (!slot->errorTextEntry) SlotDefaults(slot);
  char path[kKeyBytes] = "";
  char chosen[4096] = "";
  SettingRead(key, "", chosen, sizeof chosen);
  bool fits = std::strlen(chosen) <= kModulePathChars;
  if (!chosen[0]) {
    // The dialog starts in the module folder; a file picked there is kept
    // by its name, so that the key stays short and follows the folder.
    char dir[4096] = "";
    size_t n = 0;
    if (ModuleDir(dir, sizeof dir)) {
      n = std::strlen(dir);
      if (n + 1 < sizeof dir && n > 0 && dir[n - 1] != '/') std::memcpy(dir + n++, "/", 2);
      TextCopy(chosen, sizeof chosen, dir);
    }
    if (ChooseFile(static_cast<uintptr_t>(ShellGet()->main), false, chosen, sizeof chosen, kFilterAll) == 0) return 0;
    if (n > 0 && std::strncmp(chosen, dir, n) == 0 && chosen[n] && !std::strchr(chosen + n, '/'))
      std::memmove(chosen, chosen + n, std::strlen(chosen + n) + 1);
    fits = std::strlen(chosen) <= kModulePathChars;
  }
  TextCopy(path, sizeof path, chosen);

  char resolved[4096];
  HMODULE16 h = kModuleFileNotFound;
  if (fits && ModulePathResolve(chosen, resolved, sizeof resolved)) h = LoadModule(resolved, "");
  if (h < kFirstMessage) {
    ShowMessage(ShellGet()->main, MB_OK | MB_ICONEXCLAMATION, kMsgProgramStartFailed, chosen);
    // The key names what the user chose, also when it could not start.
    if (fits) SettingWrite(key, path);
    return 0;
  }
  Code bound = ExtensionBind(slot, h);
  if (bound >= kFirstMessage) {
    if (MessageOutOfMemoryText(bound))
      ShowMessage(ShellGet()->main, MB_OK, bound);
    else
      TextShow(slot->errorTextEntry(bound), MB_ICONEXCLAMATION);
    SettingWrite(key, "");
    return 0;
  }
  SettingWrite(key, path);
  // A started program counts as available: its slot keeps the defaults, so
  // showing it does nothing.
  return 1;
}

void ExtensionUnload(ExtensionSlot* slot, int16_t flag) {
  if (slot->module == 0) return;
  if (slot->instance != 0 && slot->destroyEntry) slot->destroyEntry(slot->instance, flag);
  FreeModule(slot->module);
  *slot = ExtensionSlot{};
}

Code ExtensionShow(ExtensionSlot* slot, void* estimate) {
  if (!slot->showEntry) return kNotDone;
  Code c = slot->showEntry(slot->instance, estimate, 1);
  if (c >= kFirstMessage) TextShow(slot->errorTextEntry ? slot->errorTextEntry(c) : "", MB_ICONINFORMATION);
  return c;
}

uint16_t ExtensionWindowOf(unsigned n) {
  Shell* s = ShellGet();
  switch (n) {
    case 0:
      return static_cast<uint16_t>(s->toolbar);
    case 1:
      return static_cast<uint16_t>(s->statusBar);
    case 3:
      return static_cast<uint16_t>(s->grid);
    case 5:
      return static_cast<uint16_t>(s->pane);
    default:
      return 0;
  }
}

namespace {

int32_t ComboAdd(void*, uint16_t combo, const char* text, int32_t data) {
  LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (at < 0) return -1;
  SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
  return static_cast<int32_t>(at);
}

}  // namespace

int32_t ExtensionRequest(uintptr_t type, intptr_t block) {
  return ExtensionRequestServe(ShellGet()->doc.handle, static_cast<unsigned>(type),
                               reinterpret_cast<TarvikRequest*>(block), &ComboAdd, nullptr);
}

// The program's side of the module interface: exported from the executable.
extern "C" TARVIK_EXPORT intptr_t TarvikSendMessage(uint16_t window, uint32_t message, uintptr_t wParam,
                                                    intptr_t lParam) {
  return SendMessage(window, message, wParam, lParam);
}

extern "C" TARVIK_EXPORT int32_t TarvikPostMessage(uint16_t window, uint32_t message, uintptr_t wParam,
                                                   intptr_t lParam) {
  return PostMessage(window, message, wParam, lParam) ? 1 : 0;
}
