#include "platform/ui/ui_app.h"

#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include "platform/ui/controls.h"
#include "platform/ui/gdi_object.h"
#include "platform/ui/input_queue.h"
#include "platform/ui/menu.h"
#include "platform/ui/menu_impl.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/resource_image.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/wnd.h"

namespace {
int g_argc = 1;
char g_arg0[] = "tarvik";
char* g_argv[] = {g_arg0, nullptr};

HMENU ClassMenu(HINSTANCE instance, const char* name, uintptr_t menuId) {
  return LoadMenu(instance, name ? name : MAKEINTRESOURCE(menuId));
}

void MenuAttach(HWND hwnd, HMENU menu) { SetMenu(hwnd, menu); }

// A window's menu bar goes with the window; a menu it no longer shows stays.
void MenuDetach(HWND hwnd, HMENU menu) {
  if (Menu* m = MenuGet(menu); m && m->window == hwnd) DestroyMenu(menu);
}

// What the window layer asks of the menus, resources and controls,
// connected once the toolkit starts: class menus, menu bars attached at
// creation and destroyed with their window, cursors of the resources, and
// the built-in control classes.
void LayerHooksInstall() {
  g_wndClassMenu = &ClassMenu;
  g_wndMenuAttach = &MenuAttach;
  g_wndMenuDetach = &MenuDetach;
  g_cursorFromResource = &CursorFromResource;
  UiControlsRegister();
}

}  // namespace

UiApp::UiApp(int& argc, char** argv) : QApplication(argc, argv) {}

namespace {
bool IsUserInput(QEvent::Type t) {
  switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}
}  // namespace

bool UiApp::notify(QObject* receiver, QEvent* e) {
  if (InputIsReplay(e)) return QApplication::notify(receiver, e);
  // During long work input only waits in our queue (and keeps the key state
  // fresh); nothing else, not even the toolkit's own widgets, sees it.
  if (UiBusyActive() && IsUserInput(e->type())) {
    // The toolkit gives input to the window first, which hands it to the
    // widget under the pointer: that second delivery is the one we queue.
    if (receiver->isWindowType()) return QApplication::notify(receiver, e);
    if (e->type() != QEvent::ShortcutOverride) InputFromEvent(receiver, e);
    return true;
  }
  switch (e->type()) {
    case QEvent::ShortcutOverride:
      // Keys in our windows never trigger toolkit shortcuts: accelerators
      // and mnemonics are ours.
      if (WndFromWidget(receiver)) {
        e->accept();
        return true;
      }
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::WindowActivate:
      if (InputFromEvent(receiver, e)) return true;
      break;
    default:
      break;
  }
  return QApplication::notify(receiver, e);
}

void UiStart(int* argc, char** argv) {
  if (QCoreApplication::instance()) return;
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  QApplication::setDesktopSettingsAware(false);
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  int* ac = argc ? argc : &g_argc;
  char** av = argv ? argv : g_argv;
  // Lives for the rest of the process: windows may exist until exit.
  auto* app = new UiApp(*ac, av);
  app->setQuitOnLastWindowClosed(false);
  QStyle* fusion = QStyleFactory::create("Fusion");
  QApplication::setStyle(fusion);
  QApplication::setPalette(fusion->standardPalette());
  SessionSignalsInstall();
  QueueWatchForeignLoops();
  LayerHooksInstall();
}

// The leak checker of the sanitizer builds: the font configuration library
// and the message bus library (on a real display) keep caches they never
// free; that is not ours to fix. (Defined here, in a
// file every window program links, so the checker finds it.)
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
