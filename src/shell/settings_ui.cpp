/*
 * Answers the three settings hooks with system metrics and GDI fonts; if SettingsLoad runs before
 * SettingsUiHooksSet, it clips no window size and leaves both font handles 0.
 */
#include "shell/settings_ui.h"

#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/win_styles.h"
#include "platform/ui/window.h"
#include "shell/settings.h"

namespace {

void ScreenSize(void*, int32_t* width, int32_t* height) {
  *width = GetSystemMetrics(SM_CXSCREEN);
  *height = GetSystemMetrics(SM_CYSCREEN);
}

uintptr_t FontCreate(void*, const SettingsFont* font) {
  if (font->system) return GetStockObject(SYSTEM_FONT);
  LOGFONT lf{};
  lf.lfHeight = font->height;
  lf.lfWidth = font->width;
  lf.lfWeight = font->weight;
  lf.lfCharSet = static_cast<BYTE>(font->charSet);
  static_assert(sizeof lf.lfFaceName == sizeof font->face);
  // The assertion above keeps both face arrays the same length, so this copy fills the field
  // exactly; the last byte is then forced to NUL.
  std::memcpy(lf.lfFaceName, font->face, sizeof lf.lfFaceName);
  lf.lfFaceName[sizeof lf.lfFaceName - 1] = '\0';
  return CreateFontIndirect(&lf);
}

// Stock objects are never deleted by DeleteObject, so every handle goes back
// the same way.
void FontDelete(void*, uintptr_t handle) { DeleteObject(static_cast<HGDIOBJ>(handle)); }

}  // namespace

void SettingsUiHooksSet() {
  g_hookScreenSize.Set(ScreenSize);
  g_hookFontCreate.Set(FontCreate);
  g_hookFontDelete.Set(FontDelete);
}
