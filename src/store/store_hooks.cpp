/*
 * Defines the store's hooks, each built with a name and a fallback that does nothing or gives a
 * neutral answer. The fallbacks ignore their arguments, including a leading void* that the hook
 * signatures don't have.
 */
#include "store/store_hooks.h"

namespace {

int NoCompare(void*, EstFileHandle*, const TableSort*, const uint8_t*, const uint8_t*, Code*) { return 0; }
// 0x1F is 1 + 2 + 4 + 8 + 16, so bits 0 to 4, labor to other, are all set.
int AllCategories(void*, const uint8_t*) { return 0x1F; }
void NoMark(void*, EstFileHandle*, int16_t, const uint8_t*, const uint8_t*) {}
bool GrossOff(void*) { return false; }
void NoGrossView(void*, EstFileHandle*, int32_t, uint8_t*) {}
void NoNote(void*, const char*) {}
void NoHide(void*) {}

}  // namespace

Hook<int(EstFileHandle* h, const TableSort* sort, const uint8_t* a, const uint8_t* b, Code* error)> g_hookItemsCompare(
    "ItemsCompare", NoCompare);
Hook<int(const uint8_t* item)> g_hookItemCategories("ItemCategories", AllCategories);
Hook<void(EstFileHandle* h, int16_t type, const uint8_t* newItem, const uint8_t* oldItem)> g_hookItemsMarkChanged(
    "ItemsMarkChanged", NoMark);
Hook<bool()> g_hookGrossCostsShown("GrossCostsShown", GrossOff);
Hook<void(EstFileHandle* h, int32_t row, uint8_t* record)> g_hookGrossView("GrossView", NoGrossView);
Hook<void(const char* text)> g_hookStoreNoteShow("StoreNoteShow", NoNote);
Hook<void()> g_hookStoreNoteHide("StoreNoteHide", NoHide);
