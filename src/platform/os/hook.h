// Hooks: the way a logic function shows something in the middle of its work
// (a note, the hourglass, a question) without knowing about windows.
//
// A hook is a function pointer with a context pointer and a quiet default. It
// is declared where it is used:
//
//   Hook<void(const char* text)> g_hookFlashNote("FlashNote", QuietNote);
//
// and called like a function: g_hookFlashNote("Sorting...").
// CoreInit() puts every hook back to its default; the shell then sets its own
// with HookSet. Companions, tests and benchmarks run with the defaults.
#pragma once

#include <cstring>

// Registry of every hook in the program, for CoreInit and for tests.
struct HookBase {
  const char* name;
  HookBase* next;
  void (*reset)(HookBase* self);
};
void HookRegister(HookBase* hook);
// Resets every registered hook to its default.
void HookResetAll();
// The registered hook named `name`, or null.
HookBase* HookFind(const char* name);

template <typename Sig>
class Hook;

template <typename R, typename... A>
class Hook<R(A...)> : public HookBase {
 public:
  using Fn = R (*)(void* ctx, A... args);

  Hook(const char* hookName, Fn quietDefault, void* defaultCtx = nullptr)
      : HookBase{hookName, nullptr, &Hook::ResetThunk},
        fn_(quietDefault),
        ctx_(defaultCtx),
        defaultFn_(quietDefault),
        defaultCtx_(defaultCtx) {
    HookRegister(this);
  }
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;

  R operator()(A... args) const { return fn_(ctx_, args...); }
  // Replaces the hook; a null `fn` restores the default.
  void Set(Fn fn, void* ctx = nullptr) {
    fn_ = fn ? fn : defaultFn_;
    ctx_ = fn ? ctx : defaultCtx_;
  }
  void Reset() { Set(nullptr); }
  bool IsDefault() const { return fn_ == defaultFn_ && ctx_ == defaultCtx_; }

 private:
  static void ResetThunk(HookBase* self) { static_cast<Hook*>(self)->Reset(); }

  Fn fn_;
  void* ctx_;
  Fn defaultFn_;
  void* defaultCtx_;
};
