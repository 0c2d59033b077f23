// The window-system layer. It grows with what the program's windows need;
// for now it only reports the toolkit it runs on.
#pragma once

// The version of the toolkit the program runs with, as text.
const char* UiToolkitVersion();
