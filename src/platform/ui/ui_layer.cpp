/*
 * Passes on the version string that Qt reports at run time.
 */
#include "platform/ui/ui_layer.h"

#include <QtGlobal>

const char* UiToolkitVersion() { return qVersion(); }
