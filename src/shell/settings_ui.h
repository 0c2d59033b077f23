// The window layer's answers to the settings: the screen's size and the fonts
// the settings name. The program sets them before it loads its settings;
// companions and tests without a display keep the quiet defaults.
#pragma once

// Sets g_hookScreenSize, g_hookFontCreate and g_hookFontDelete to the window
// layer's screen metrics and font objects.
void SettingsUiHooksSet();
