// The menu calls on the data of menu_impl.h; the toolkit side (bars and
// popups on screen) is in menu_view.cpp.
#include "platform/ui/menu.h"

#include <cctype>
#include <cstring>

#include "platform/os/resource.h"
#include "platform/ui/menu_impl.h"

namespace {

// Keeps menus in a fixed table of slots and hands out numeric handles instead of pointers. A call
// turns its handle into a Menu through MenuGet, finds the item by position or by a search down the
// popups, and then reads or changes it in place. Templates go through the same AppendMenu path as
// items added one by one, so both meet the same checks. An item names its popup by handle, and
// destroying a menu also destroys the popups its items still name. The table is plain shared state
// without a lock.
constexpr int kIndexBits = 10;
constexpr unsigned kSlots = 1u << kIndexBits;
// Bounds the recursive walks: depths 0 to 16 are visited, so an item nested deeper is not found by
// command and a template nested deeper is refused.
constexpr int kMaxDepth = 16;

// Handles: (generation << kIndexBits) | index, index 0 never used, so a
// handle is never 0 and a stale one is refused.
struct Slot {
  // Null marks a free slot; the generation outlives the menu.
  Menu* menu = nullptr;
  // Stays within 1 to 63, the six bits left above the index in a 16-bit handle.
  uint16_t gen = 1;
};
Slot g_slots[kSlots];
unsigned g_next = 1;

// Searches on from the slot after the last one handed out, not from the lowest free one, which
// puts off the reuse of a slot. The first menu gets slot 1 at generation 1, handle (1 << 10) | 1 =
// 1025. Gives 0 once all 1023 usable slots are taken.
HMENU MenuNew(bool popup) {
  for (unsigned n = 0; n < kSlots - 1; ++n) {
    unsigned i = g_next;
    g_next = g_next + 1 < kSlots ? g_next + 1 : 1;
    if (!g_slots[i].menu) {
      g_slots[i].menu = new Menu;
      g_slots[i].menu->isPopup = popup;
      return static_cast<HMENU>((g_slots[i].gen << kIndexBits) | i);
    }
  }
  return 0;
}

constexpr UINT kKeptBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBARBREAK |
                           MF_MENUBREAK | MF_HELP | MF_HILITE;

// Fills an item from the arguments of Append/Insert/ModifyMenu.
bool MakeItem(UINT flags, uintptr_t idOrPopup, LPCSTR text, MenuItem* out) {
  // MF_APPEND has the same value as MF_OWNERDRAW, 0x0100, so it is refused here too.
  if (flags & (MF_BITMAP | MF_OWNERDRAW)) return false;  // only text items are drawn
  MenuItem item;
  item.flags = flags & kKeptBits;
  if (flags & MF_SEPARATOR) {
    // State bits, id and text are dropped for a separator, so its id stays 0.
    item.flags = MF_SEPARATOR | (flags & (MF_MENUBARBREAK | MF_MENUBREAK));
  } else if (flags & MF_POPUP) {
    HMENU popup = static_cast<HMENU>(idOrPopup);
    Menu* m = MenuGet(popup);
    // The largest handle is (63 << 10) | 1023 = 0xFFFF, so a wider value cannot be one even if its
    // low bits match a live menu.
    if (!m || idOrPopup > 0xFFFF) return false;
    item.popup = popup;
    // A menu made by CreateMenu becomes a popup once an item holds it.
    m->isPopup = true;
  } else {
    item.id = static_cast<UINT>(idOrPopup & 0xFFFF);
  }
  if (!(flags & MF_SEPARATOR) && text) item.text = text;
  *out = std::move(item);
  return true;
}

bool Contains(HMENU root, HMENU target, int depth) {
  if (root == target) return true;
  Menu* m = MenuGet(root);
  if (!m || depth > kMaxDepth) return false;
  for (const MenuItem& it : m->items)
    if (it.popup && Contains(it.popup, target, depth + 1)) return true;
  return false;
}

bool FindByCommand(HMENU menu, UINT id, int depth, MenuPlace* out) {
  Menu* m = MenuGet(menu);
  if (!m || depth > kMaxDepth) return false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    // Separators and popups have id 0; without these tests a search for command 0 would stop at
    // them.
    if (!it.popup && !(it.flags & MF_SEPARATOR) && it.id == id) {
      *out = MenuPlace{menu, static_cast<int>(i)};
      return true;
    }
    // A popup's contents come before the items after it, so of two items with the same id the
    // first in this order wins.
    if (it.popup && FindByCommand(it.popup, id, depth + 1, out)) return true;
  }
  return false;
}

bool PathTo(HMENU menu, UINT id, int depth, std::vector<HMENU>* path, std::vector<int>* positions) {
  Menu* m = MenuGet(menu);
  if (!m || depth > kMaxDepth) return false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (!it.popup && !(it.flags & MF_SEPARATOR) && it.id == id) return true;
    if (it.popup) {
      // The step is recorded before going down and taken back if the command is not below, so on
      // success only the popups leading to the item remain.
      path->push_back(it.popup);
      positions->push_back(static_cast<int>(i));
      if (PathTo(it.popup, id, depth + 1, path, positions)) return true;
      path->pop_back();
      positions->pop_back();
    }
  }
  return false;
}

// Builds one level of a template from item *i on; see resource_format.h.
bool BuildLevel(const unsigned char* block, size_t size, size_t count, size_t* i, HMENU menu, int depth) {
  if (depth > kMaxDepth) return false;
  for (;;) {
    if (*i >= count) return false;
    MenuTplItem rec;
    // Copied out because the block need not be aligned for the record type.
    std::memcpy(&rec, block + sizeof(MenuTplHeader) + *i * sizeof rec, sizeof rec);
    // The index is shared by all levels: a nested call consumes the popup's records and this level
    // goes on after them. With File (popup), Open (end), Help (end), the nested call reads record
    // 1 and this level resumes at 2.
    ++*i;
    UINT flags = rec.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBARBREAK |
                              MF_MENUBREAK | MF_HELP);
    const char* text = nullptr;
    if (!(flags & MF_SEPARATOR) && !(text = ResourceText(block, size, rec.text))) return false;
    if (flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      if (!sub) return false;
      // The popup is filled before it is attached. Until AppendMenu succeeds no item names it, so
      // a failure must destroy it here.
      if (!BuildLevel(block, size, count, i, sub, depth + 1) || !AppendMenu(menu, flags, sub, text)) {
        DestroyMenu(sub);
        return false;
      }
    } else if (!AppendMenu(menu, flags, rec.id, text)) {
      return false;
    }
    // Read from the record itself, as the end mark belongs to the template and not to the item's
    // state.
    if (rec.flags & kMenuTplEnd) return true;
  }
}

}  // namespace

Menu* MenuGet(HMENU menu) {
  unsigned i = menu & (kSlots - 1);
  // The generation must match too: after slot 1 is freed at generation 1, handle 1025 fails here
  // while the slot's next menu answers to 2049.
  if (i == 0 || g_slots[i].gen != (menu >> kIndexBits)) return nullptr;
  return g_slots[i].menu;
}

bool MenuFind(HMENU menu, UINT item, UINT flags, MenuPlace* out) {
  Menu* m = MenuGet(menu);
  if (!m) return false;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return false;
    *out = MenuPlace{menu, static_cast<int>(item)};
    return true;
  }
  return FindByCommand(menu, item, 0, out);
}

bool MenuPathTo(HMENU menu, UINT id, std::vector<HMENU>* path, std::vector<int>* positions) {
  path->clear();
  positions->clear();
  return PathTo(menu, id, 0, path, positions);
}

char MenuItemLetter(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size() && text[i] != '\t'; ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return static_cast<char>(toupper(static_cast<unsigned char>(text[i + 1])));
    // Skips the second half of "&&", so "A && &B" gives 'B'.
    ++i;
  }
  return 0;
}

HMENU CreateMenu() { return MenuNew(false); }
HMENU CreatePopupMenu() { return MenuNew(true); }
BOOL IsMenu(HMENU menu) { return MenuGet(menu) != nullptr; }

BOOL DestroyMenu(HMENU menu) {
  Menu* m = MenuGet(menu);
  if (!m) return FALSE;
  unsigned i = menu & (kSlots - 1);
  // The slot is emptied and its generation moved on before the popups are destroyed, so a handle
  // met again further down is already stale and is not deleted twice.
  g_slots[i].menu = nullptr;
  g_slots[i].gen = static_cast<uint16_t>(g_slots[i].gen + 1u < (1u << (16 - kIndexBits)) ? g_slots[i].gen + 1 : 1);
  for (const MenuItem& it : m->items)
    if (it.popup) DestroyMenu(it.popup);
  delete m;
  return TRUE;
}

HMENU LoadMenuIndirect(const void* block, size_t size) {
  const unsigned char* b = static_cast<const unsigned char*>(block);
  if (!b || size < sizeof(MenuTplHeader)) return 0;
  MenuTplHeader h;
  std::memcpy(&h, b, sizeof h);
  // Dividing the space left, rather than multiplying the count, keeps a large count from
  // overflowing the check.
  if (h.count == 0 || (size - sizeof h) / sizeof(MenuTplItem) < h.count) return 0;
  HMENU menu = CreateMenu();
  size_t i = 0;
  // Records left over after the top level's end mark make the block malformed. DestroyMenu refuses
  // a 0 handle, so the failure path also serves when CreateMenu found no slot.
  if (!menu || !BuildLevel(b, size, h.count, &i, menu, 0) || i != h.count) {
    DestroyMenu(menu);
    return 0;
  }
  return menu;
}

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
  const ResourceEntry* e = ResourceFind(MAKEINTRESOURCE(kResMenu), name);
  return e ? LoadMenuIndirect(e->data, e->size) : 0;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, uintptr_t idOrPopup, LPCSTR text) {
  Menu* m = MenuGet(menu);
  MenuItem item;
  if (!m) return FALSE;
  // A popup may not hold itself or a menu it is inside of.
  if ((flags & MF_POPUP) && Contains(static_cast<HMENU>(idOrPopup), menu, 0)) return FALSE;
  if ((flags & MF_POPUP) && MenuGet(static_cast<HMENU>(idOrPopup)) && MenuGet(static_cast<HMENU>(idOrPopup))->window)
    return FALSE;
  if (!MakeItem(flags, idOrPopup, text, &item)) return FALSE;
  MenuPlace at{menu, static_cast<int>(m->items.size())};
  if (position != kMenuNoItem) {
    if (flags & MF_BYPOSITION) {
      // An index past the end keeps the append position set above.
      if (position < m->items.size()) at.index = static_cast<int>(position);
    } else if (!MenuFind(menu, position, MF_BYCOMMAND, &at)) {
      return FALSE;
    }
  }
  // By command the item may sit in a nested popup, and the new one goes in before it there, not
  // into the menu passed in.
  Menu* target = MenuGet(at.menu);
  target->items.insert(target->items.begin() + at.index, std::move(item));
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, uintptr_t idOrPopup, LPCSTR text) {
  return InsertMenu(menu, kMenuNoItem, flags | MF_BYPOSITION, idOrPopup, text);
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, uintptr_t idOrPopup, LPCSTR text) {
  MenuPlace at;
  if (!MenuFind(menu, position, flags, &at)) return FALSE;
  MenuItem& old = MenuGet(at.menu)->items[at.index];
  // Giving an item the popup it already holds changes its text or state and must not destroy that
  // popup.
  bool samePopup = (flags & MF_POPUP) && static_cast<HMENU>(idOrPopup) == old.popup;
  if ((flags & MF_POPUP) && !samePopup && Contains(static_cast<HMENU>(idOrPopup), at.menu, 0)) return FALSE;
  MenuItem item;
  if (!MakeItem(flags, idOrPopup, text, &item)) return FALSE;
  // Read before the assignment below, which overwrites the item that old refers to.
  HMENU oldPopup = samePopup ? 0 : old.popup;
  MenuGet(at.menu)->items[at.index] = std::move(item);
  if (oldPopup) DestroyMenu(oldPopup);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  MenuPlace at;
  if (!MenuFind(menu, position, flags, &at)) return FALSE;
  Menu* m = MenuGet(at.menu);
  m->items.erase(m->items.begin() + at.index);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  MenuPlace at;
  if (!MenuFind(menu, position, flags, &at)) return FALSE;
  HMENU popup = MenuGet(at.menu)->items[at.index].popup;
  // Uses the place already found, so the item removed is the one whose popup was just read.
  RemoveMenu(at.menu, static_cast<UINT>(at.index), MF_BYPOSITION);
  if (popup) DestroyMenu(popup);
  return TRUE;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  MenuPlace at;
  if (!MenuFind(menu, item, enable, &at)) return kMenuNoItem;
  MenuItem& it = MenuGet(at.menu)->items[at.index];
  UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
  // MF_ENABLED is 0, so passing it clears both bits. On a grayed item MF_DISABLED returns 1 and
  // leaves 2.
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  MenuPlace at;
  if (!MenuFind(menu, item, check, &at)) return kMenuNoItem;
  MenuItem& it = MenuGet(at.menu)->items[at.index];
  UINT old = it.flags & MF_CHECKED;
  it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = MenuGet(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = MenuGet(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return kMenuNoItem;
  const MenuItem& it = m->items[position];
  return it.popup ? kMenuNoItem : it.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuPlace at;
  if (!MenuFind(menu, item, flags, &at)) return kMenuNoItem;
  const MenuItem& it = MenuGet(at.menu)->items[at.index];
  UINT state = it.flags & ~static_cast<UINT>(MF_BYPOSITION);
  if (!it.popup) return state;
  Menu* sub = MenuGet(it.popup);
  UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
  // A grayed popup with 3 items gives 0x0311: count 3, MF_POPUP 0x10 and MF_GRAYED 0x01. The count
  // is cut to 8 bits, so 256 items read as 0.
  return ((count & 0xFF) << 8) | (state & 0xFF);
}

int GetMenuString(HMENU menu, UINT item, LPSTR out, int size, UINT flags) {
  MenuPlace at;
  // Done before the lookup, so the caller has an empty string even when there is no such item.
  if (out && size > 0) out[0] = '\0';
  if (!MenuFind(menu, item, flags, &at)) return 0;
  const std::string& text = MenuGet(at.menu)->items[at.index].text;
  if (!out) return static_cast<int>(text.size());
  if (size <= 0) return 0;
  // Leaves room for the NUL: "Save As" with size 5 copies "Save" and returns 4.
  size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = MenuGet(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0;
  // An item without a popup gives 0, the same as a bad position.
  return m->items[position].popup;
}
