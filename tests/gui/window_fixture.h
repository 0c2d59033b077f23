// The window test fixture lives in tests/support; this name stays for tests
// written against it here.
#pragma once

#include "support/window_fixture.h"
