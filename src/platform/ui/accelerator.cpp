/*
 * Keeps accelerator tables behind generation-checked handles and turns key messages into
 * WM_COMMAND. LoadAccelerators decodes a resource and passes it to CreateAcceleratorTable, whose
 * copy TableAdd places in a free slot. TranslateAccelerator finds the table again, takes the first
 * entry that matches, and has RunCommand update the menus and send the command.
 */
#include "platform/ui/accelerator.h"

#include <cstring>
#include <vector>

#include "platform/os/resource.h"
#include "platform/ui/menu.h"
#include "platform/ui/menu_impl.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace {

constexpr int kIndexBits = 8;
constexpr unsigned kSlots = 1u << kIndexBits;
constexpr int kMaxEntries = 32767;
constexpr LPARAM kAltDown = 0x20000000;  // the key message's Alt bit (29)

// Handles as in the menu table: (generation << kIndexBits) | index, index 0 unused.
struct Slot {
  // Owned by the slot; null marks the slot as free.
  std::vector<ACCEL>* table = nullptr;
  uint16_t gen = 1;
};
Slot g_slots[kSlots];

std::vector<ACCEL>* TableGet(HACCEL h) {
  unsigned i = h & (kSlots - 1);
  // A different generation means that the table behind this handle was destroyed, even if the slot
  // now holds another one.
  if (i == 0 || g_slots[i].gen != (h >> kIndexBits)) return nullptr;
  return g_slots[i].table;
}

HACCEL TableAdd(std::vector<ACCEL>* table) {
  for (unsigned i = 1; i < kSlots; ++i) {
    if (!g_slots[i].table) {
      g_slots[i].table = table;
      // The first table goes into slot 1 with generation 1, so its handle is (1 << 8) | 1 = 257.
      return static_cast<HACCEL>((g_slots[i].gen << kIndexBits) | i);
    }
  }
  // Ownership passes in on failure too: with all 255 usable slots taken the table is freed here,
  // and the caller must not free it.
  delete table;
  return 0;
}

bool Matches(const ACCEL& a, const MSG& m, bool shift, bool ctrl, bool alt) {
  bool keyDown = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
  if (a.fVirt & FVIRTKEY) {
    // The modifiers must match exactly, so an entry for Ctrl+S does not fire on Ctrl+Shift+S.
    return keyDown && a.key == (m.wParam & 0xFFFF) && shift == !!(a.fVirt & FSHIFT) && ctrl == !!(a.fVirt & FCONTROL) &&
           alt == !!(a.fVirt & FALT);
  }
  // Shift and Ctrl are not compared for character entries; the character code already reflects
  // them.
  return !keyDown && a.key == (m.wParam & 0xFFFF) && alt == !!(a.fVirt & FALT);
}

// Runs `cmd` for `hwnd` as the accelerator rules say.
void RunCommand(HWND hwnd, WORD cmd) {
  // The command is dropped here, yet TranslateAccelerator still returns TRUE, so the key counts as
  // used.
  if (!IsWindowEnabled(hwnd) || IsIconic(hwnd) || GetCapture()) return;
  HMENU menu = GetMenu(hwnd);
  std::vector<HMENU> path;
  std::vector<int> positions;
  if (menu && MenuPathTo(menu, cmd, &path, &positions)) {
    // The menu messages go out first so that handlers can enable or gray items before the states
    // are read below.
    SendMessage(hwnd, WM_INITMENU, menu, 0);
    for (size_t k = 0; k < path.size() && IsWindow(hwnd); ++k)
      SendMessage(hwnd, WM_INITMENUPOPUP, path[k], MAKELPARAM(static_cast<unsigned>(positions[k]), FALSE));
    // A handler may have destroyed the window or exchanged its menu, which would make `menu` and
    // `path` stale.
    if (!IsWindow(hwnd) || GetMenu(hwnd) != menu) return;
    // The handlers may have rebuilt the popups: look again.
    if (!MenuPathTo(menu, cmd, &path, &positions)) return;
    HMENU parent = menu;
    for (size_t k = 0; k < path.size(); ++k) {
      // positions[k] is the place of popup path[k] in its parent; a grayed popup blocks the
      // commands beneath it.
      if (GetMenuState(parent, static_cast<UINT>(positions[k]), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) return;
      parent = path[k];
    }
    if (GetMenuState(menu, cmd, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) return;
  }
  // Also reached when the window has no menu or the menu lacks the command; there is then no state
  // to check.
  SendMessage(hwnd, WM_COMMAND, CommandWParam(cmd), CommandLParam(0, 1));
}

}  // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count < 1 || count > kMaxEntries) return 0;
  return TableAdd(new std::vector<ACCEL>(entries, entries + count));
}

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
  const ResourceEntry* e = ResourceFind(MAKEINTRESOURCE(kResAccelerator), name);
  if (!e) return 0;
  std::vector<ACCEL> table;
  // Only whole records are read, and memcpy spares the resource bytes any alignment requirement.
  for (size_t at = 0; at + sizeof(AccelTplEntry) <= e->size; at += sizeof(AccelTplEntry)) {
    AccelTplEntry rec;
    std::memcpy(&rec, e->data + at, sizeof rec);
    // The end marker belongs to the resource format and is stripped so that it does not reach
    // fVirt.
    table.push_back(ACCEL{static_cast<BYTE>(rec.flags & ~kAccelTplLast), rec.key, rec.cmd});
    if (rec.flags & kAccelTplLast) return CreateAcceleratorTable(table.data(), static_cast<int>(table.size()));
  }
  return 0;  // no last entry: not a table
}

BOOL DestroyAcceleratorTable(HACCEL h) {
  std::vector<ACCEL>* t = TableGet(h);
  if (!t) return FALSE;
  unsigned i = h & (kSlots - 1);
  g_slots[i].table = nullptr;
  // The new generation makes existing handles to this slot invalid at once. It has 8 bits and goes
  // from 255 back to 1, skipping 0.
  g_slots[i].gen = static_cast<uint16_t>(g_slots[i].gen + 1u < (1u << (16 - kIndexBits)) ? g_slots[i].gen + 1 : 1);
  delete t;
  return TRUE;
}

int CopyAcceleratorTable(HACCEL h, ACCEL* out, int count) {
  std::vector<ACCEL>* t = TableGet(h);
  if (!t) return 0;
  // A null `out` asks for the number of entries.
  if (!out) return static_cast<int>(t->size());
  int n = count < static_cast<int>(t->size()) ? count : static_cast<int>(t->size());
  for (int i = 0; i < n; ++i) out[i] = (*t)[i];
  return n > 0 ? n : 0;
}

int TranslateAccelerator(HWND hwnd, HACCEL h, MSG* msg) {
  std::vector<ACCEL>* t = TableGet(h);
  if (!t || !msg || !IsWindow(hwnd)) return 0;
  UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_CHAR && m != WM_SYSCHAR) return 0;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  // Alt comes from the message itself, so a plain WM_KEYDOWN or WM_CHAR counts as pressed without
  // it.
  bool alt = (m == WM_SYSKEYDOWN || m == WM_SYSCHAR) && (msg->lParam & kAltDown);
  for (const ACCEL& a : *t) {
    if (!Matches(a, *msg, shift, ctrl, alt)) continue;
    // The handler may destroy this very table, so neither `t` nor `a` may be used after the call.
    RunCommand(hwnd, a.cmd);
    return TRUE;
  }
  return 0;
}
