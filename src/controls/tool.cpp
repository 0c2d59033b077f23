// The toolbar: three button groups over the drawn strips, laid out per view.
// Its state (the strips and the view shown) sits in a local block in the
// window's extra bytes.
#include "controls/tool.h"

#include <initializer_list>

#include "controls/btn_group.h"
#include "controls/tool_bitmaps.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace {

// Group styles: radio groups show the selected button pressed in; all are
// framed and drawn masked with embossed disabled images.
constexpr DWORD kRadioStyle = 0x3D;
constexpr DWORD kPushStyle = 0x38;
// A button is as high as its image plus the group padding. With the 61 by 72 buttons noted in
// tool_bitmaps.h, that is 61 + 11 = 72, so a change to the image height has to be matched here.
constexpr int kGroupHeight = 72;
constexpr int kGroupTop = 2;
constexpr int kGap = 6;
constexpr int kOutOfSight = -2000;

// Command buttons per view: image index and the menu command it sends.
// These are the menu's command numbers: do not renumber.
struct CommandButton {
  int16_t image;
  UINT command;
};
// Views 0 and 2 both read this table: view 0 shows just the first entry, view 2 all six. Images 6
// to 9 of the strip are used by the totals table alone, where the images do not run in step with
// the commands (image 8 sends 603, image 7 sends 605).
constexpr CommandButton kSheetCommands[kToolCommandMax] = {{0, 108}, {1, 215}, {2, 216}, {3, 798}, {4, 796}, {5, 700}};
constexpr CommandButton kTotalsCommands[5] = {{0, 108}, {6, 602}, {8, 603}, {7, 605}, {9, 604}};
constexpr UINT kViewCommandFirst = 400;
constexpr UINT kFilterCommandFirst = 420;

// The block owns the three bitmaps; the groups only borrow them. It comes zeroed from LocalAlloc,
// so a strip that was never made reads as null in OnDestroy.
struct ToolState {
  HBITMAP views, commands, filters;
  int view;
};

// Locks the block and gives its address, or null before OnCreate has stored a handle and after
// OnDestroy has cleared it. Each non-null result must be paired with one Release.
ToolState* State(HWND h) {
  auto mem = static_cast<HLOCAL>(GetWindowLongPtr(h, 0));
  return mem ? static_cast<ToolState*>(LocalLock(mem)) : nullptr;
}
void Release(HWND h) {
  if (auto mem = static_cast<HLOCAL>(GetWindowLongPtr(h, 0))) LocalUnlock(mem);
}

// Neighbouring buttons share a one pixel border, so each takes one pixel less than its full width
// and the last border is added back. Three views with 61 pixel buttons give 3 * 60 + 1 = 181.
int Width(int buttons, int imageWidth) { return buttons * (imageWidth + kBtnGroupPadding - 1) + 1; }

// The group is created at the left edge and gets its real place from Layout. `init` is a local: it
// reaches the group through its creation messages, which are sent before CreateWindow returns.
HWND Group(HWND h, int id, DWORD style, HBITMAP strip, int imageWidth, int buttons) {
  BtnGroupInit init{strip, static_cast<int16_t>(imageWidth), kToolImageHeight, static_cast<int16_t>(buttons), 1, -1};
  return CreateWindow(kBtnGroupClass, "", WS_CHILD | WS_VISIBLE | style, 0, kGroupTop, Width(buttons, imageWidth),
                      kGroupHeight, h, static_cast<HMENU>(id), 0, &init);
}

// Views at the left; in the Estimate Sheet view the filters follow, then the
// commands with the view's buttons and images.
void Layout(HWND h, int view) {
  // Must run after all three groups exist. With 61 pixel buttons the views end at 181; in view 0
  // the filters start at 187 and are 361 wide, which puts the commands at 554. In the other views
  // the commands start at 187.
  HWND views = GetDlgItem(h, kToolViewsId), commands = GetDlgItem(h, kToolCommandsId);
  HWND filters = GetDlgItem(h, kToolFiltersId);
  int x = Width(kToolViewCount, kToolViewImageWidth);
  MoveWindow(views, 0, kGroupTop, x, kGroupHeight, TRUE);
  x += kGap;
  int fw = Width(kToolFilterCount, kToolViewImageWidth);
  if (view == 0) {
    MoveWindow(filters, x, kGroupTop, fw, kGroupHeight, TRUE);
    x += fw + kGap;
  } else {
    // The filters are moved far to the left instead of hidden, so the window keeps its visible
    // style and needs no show call when view 0 returns.
    MoveWindow(filters, kOutOfSight, kGroupTop, fw, kGroupHeight, FALSE);
  }
  int n = ToolCommandCount(view);
  int16_t images[kToolCommandMax];
  for (int i = 0; i < n; ++i) images[i] = static_cast<int16_t>(ToolCommandImage(view, i));
  // The new button count and the images for it are set inside one suspend and resume pair, so both
  // belong to the same view when the group resumes. `images` has room for the largest count, six.
  SendMessage(commands, BGM_SUSPEND, 1, 0);
  SendMessage(commands, BGM_SETSIZE, MAKEWORD(static_cast<unsigned>(n), 1), 0);
  SendMessage(commands, BGM_SETIMAGES, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(images));
  SendMessage(commands, BGM_SUSPEND, 0, 0);
  MoveWindow(commands, x, kGroupTop, Width(n, kToolCmdImageWidth), kGroupHeight, TRUE);
}

// Returning -1 makes CreateWindow fail and destroy the window. Nothing is undone here: OnDestroy
// accepts missing groups, null strips and a missing block.
LRESULT OnCreate(HWND h) {
  HLOCAL mem = LocalAlloc(LHND, sizeof(ToolState));
  if (!mem) return -1;
  SetWindowLongPtr(h, 0, static_cast<LONG_PTR>(mem));
  ToolState* s = State(h);
  if (!s) return -1;
  s->views = ToolBitmapCreate("VIEWS");
  s->commands = ToolBitmapCreate("CMDS");
  s->filters = ToolBitmapCreate("FILTERS");
  // The chain stops at the first failure, so no group is created unless all strips exist. The
  // commands group starts with the maximum of six buttons and Layout cuts it down to the view's
  // count.
  bool ok = s->views && s->commands && s->filters &&
            Group(h, kToolViewsId, kRadioStyle, s->views, kToolViewImageWidth, kToolViewCount) &&
            Group(h, kToolFiltersId, kRadioStyle, s->filters, kToolViewImageWidth, kToolFilterCount) &&
            Group(h, kToolCommandsId, kPushStyle, s->commands, kToolCmdImageWidth, kToolCommandMax);
  s->view = 0;
  Release(h);
  if (!ok) return -1;
  Layout(h, 0);
  return 0;
}

LRESULT OnDestroy(HWND h) {
  // The groups go first: they borrow the strips.
  for (int id : {kToolViewsId, kToolCommandsId, kToolFiltersId})
    if (HWND g = GetDlgItem(h, id)) DestroyWindow(g);
  if (ToolState* s = State(h)) {
    for (HBITMAP b : {s->views, s->commands, s->filters})
      if (b) DeleteObject(b);
    Release(h);
  }
  if (auto mem = static_cast<HLOCAL>(GetWindowLongPtr(h, 0))) LocalFree(mem);
  // Clearing the handle makes State return null for any message that still arrives after the block
  // is freed.
  SetWindowLongPtr(h, 0, 0);
  return 0;
}

// Turns a filter number into its button position: 8 gives 4, while 5 has no button and gives -1.
int FilterButton(int number) {
  for (int i = 0; i < kToolFilterCount; ++i)
    if (kToolFilters[i] == number) return i;
  return -1;
}

int ViewShown(HWND h) {
  int view = 0;
  if (ToolState* s = State(h)) {
    view = s->view;
    Release(h);
  }
  return view;
}

// Posted, not sent, so the click is fully handled before the parent acts on it. The toolbar does
// not switch its own view on a click; that happens when TOOL_SETVIEW comes back.
void Post(HWND h, UINT msg, int value) {
  if (HWND parent = GetParent(h)) PostMessage(parent, msg, static_cast<WPARAM>(value), 0);
}

// A click in a group: the view, the command button or the filter to the parent.
void OnGroupClick(HWND h, int id) {
  // A click id is the group's id plus the button position, so the three ranges must not overlap.
  // Id 100 is filter button 4 and posts filter number 8. For a command the position is posted, not
  // the menu number.
  if (id >= kToolViewsId && id < kToolViewsId + kToolViewCount) {
    Post(h, TOOL_SETVIEW, id - kToolViewsId);
  } else if (id >= kToolCommandsId && id < kToolCommandsId + kToolCommandMax) {
    Post(h, TOOL_SETCOMMANDS, id - kToolCommandsId);
  } else if (id >= kToolFiltersId && id < kToolFiltersId + kToolFilterCount) {
    Post(h, TOOL_SETFILTER, kToolFilters[id - kToolFiltersId]);
  }
}

LRESULT OnPaint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  // The groups paint themselves: only the face around them is filled.
  for (int id : {kToolViewsId, kToolCommandsId, kToolFiltersId}) {
    RECT g;
    HWND group = GetDlgItem(h, id);
    if (!group || !IsWindowVisible(group)) continue;
    GetWindowRect(group, &g);
    // GetWindowRect answers in screen coordinates but the clip region is in client coordinates,
    // hence the conversion of both corners.
    POINT tl{g.left, g.top}, br{g.right, g.bottom};
    ScreenToClient(h, &tl);
    ScreenToClient(h, &br);
    ExcludeClipRect(dc, tl.x, tl.y, br.x, br.y);
  }
  FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, dark);
  // The shadow line lies on the last client row, 76 at the standard height. The groups cover rows
  // 2 to 73, so it stays clear of them.
  MoveToEx(dc, c.left, c.bottom - 1, nullptr);
  LineTo(dc, c.right, c.bottom - 1);
  SelectObject(dc, old);
  DeleteObject(dark);
  EndPaint(h, &ps);
  return 0;
}

LRESULT ToolProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CREATE:
      return OnCreate(h);
    case WM_DESTROY:
      return OnDestroy(h);
    case WM_PAINT:
      return OnPaint(h);
    // OnPaint fills the whole face itself; erasing first would only add flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_COMMAND:
      OnGroupClick(h, LOWORD(w));
      return 0;
    case kBtnGroupHover: {
      // The group sends the button plus one, with 0 for none, so 0 becomes -1 here and ends as
      // command 0. A value of 3 from the filters is button 2, filter 3, command 423.
      int button = static_cast<int>(l) - 1;
      UINT command = button >= 0 ? ToolButtonCommand(static_cast<int>(w), button, ViewShown(h)) : 0;
      if (HWND parent = GetParent(h)) PostMessage(parent, kToolHover, command, 0);
      return 0;
    }
    case TOOL_SETVIEW: {
      int view = static_cast<int>(w);
      if (view < 0 || view >= kToolViewCount) return 0;
      if (ToolState* s = State(h)) {
        s->view = view;
        Release(h);
      }
      SendDlgItemMessage(h, kToolViewsId, BGM_SETSELECTED, static_cast<WPARAM>(view), 1);
      Layout(h, view);
      return 0;
    }
    case TOOL_SETCOMMANDS:
      SendDlgItemMessage(h, kToolCommandsId, BGM_SETDISABLED, static_cast<WPARAM>(0xFFFF), l);
      return 0;
    case TOOL_SETFILTER: {
      int b = FilterButton(static_cast<int>(w));
      if (b < 0)
        SendDlgItemMessage(h, kToolFiltersId, BGM_SETSELECTED, static_cast<WPARAM>(0xFFFF), 0);
      else
        SendDlgItemMessage(h, kToolFiltersId, BGM_SETSELECTED, static_cast<WPARAM>(b), 1);
      return 0;
    }
    default:
      return DefWindowProc(h, msg, w, l);
  }
}

}  // namespace

BOOL ToolRegister(HINSTANCE instance) {
  // The groups' class has to exist before a toolbar can be created, since OnCreate makes them at
  // once.
  if (!BtnGroupRegister(instance)) return FALSE;
  WNDCLASS existing{};
  if (GetClassInfo(instance, kToolClass, &existing)) return TRUE;
  WNDCLASS wc{};
  wc.lpfnWndProc = &ToolProc;
  // Room for the one handle that State reads at offset 0.
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = kToolClass;
  return RegisterClass(&wc) ? TRUE : FALSE;
}

HWND ToolCreate(HWND parent) {
  RECT c{0, 0, 0, 0};
  GetClientRect(parent, &c);
  return CreateWindow(kToolClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, c.right - c.left, kToolHeight,
                      parent, static_cast<HMENU>(kToolId), 0, nullptr);
}

// The bound for every command lookup below. An unknown view has no buttons, so its lookups give -1
// or 0 without touching a table.
int ToolCommandCount(int view) { return view == 0 ? 1 : view == 1 ? 5 : view == 2 ? 6 : 0; }

int ToolCommandImage(int view, int button) {
  if (button < 0 || button >= ToolCommandCount(view)) return -1;
  return view == 1 ? kTotalsCommands[button].image : kSheetCommands[button].image;
}

UINT ToolCommandOf(int view, int button) {
  if (button < 0 || button >= ToolCommandCount(view)) return 0;
  return view == 1 ? kTotalsCommands[button].command : kSheetCommands[button].command;
}

// `view` matters only for the commands group, whose range check is left to ToolCommandOf. Filters
// go by number, not position: button 5 is filter 9, command 429.
UINT ToolButtonCommand(int group, int button, int view) {
  if (button < 0) return 0;
  if (group == kToolViewsId && button < kToolViewCount) return kViewCommandFirst + static_cast<UINT>(button);
  if (group == kToolCommandsId) return ToolCommandOf(view, button);
  if (group == kToolFiltersId && button < kToolFilterCount)
    return kFilterCommandFirst + static_cast<UINT>(kToolFilters[button]);
  return 0;
}
