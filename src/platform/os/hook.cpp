#include "platform/os/hook.h"

namespace {

// Function-local so that hooks constructed during static initialisation of
// other files always find the list ready.
HookBase*& HookHead() {
  static HookBase* head = nullptr;
  return head;
}

}  // namespace

void HookRegister(HookBase* hook) {
  hook->next = HookHead();
  HookHead() = hook;
}

void HookResetAll() {
  for (HookBase* h = HookHead(); h; h = h->next) h->reset(h);
}

HookBase* HookFind(const char* name) {
  for (HookBase* h = HookHead(); h; h = h->next)
    if (std::strcmp(h->name, name) == 0) return h;
  return nullptr;
}
