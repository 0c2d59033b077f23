// The BtnGroup control: its 108-byte state in a local block kept in the
// window's first extra slot, the mask of its strip in the second, one handler
// per message, and the three-dimensional look drawn with the system's button
// colours.
#include "controls/btn_group.h"

#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace {

// Byte offsets into the window's extra bytes. BtnGroupRegister reserves four LONG_PTR slots, so a
// fifth slot needs a larger cbWndExtra there.
constexpr int kSlotState = 0;
constexpr int kSlotMask = static_cast<int>(sizeof(LONG_PTR));
// The group as last drawn, and the buttons that must be drawn again into it
// before it is copied to the window: a paint with nothing changed is a copy.
constexpr int kSlotCache = static_cast<int>(2 * sizeof(LONG_PTR));
constexpr int kSlotDirty = static_cast<int>(3 * sizeof(LONG_PTR));
constexpr UINT kHoverTimer = 1;
constexpr UINT kHoverPollMs = 100;
// The ternary operation "pattern where the source is 0, destination where it
// is 1" (D = ((D ^ P) & S) ^ P): paints a mask's shape in the brush colour.
constexpr DWORD kRopPaintShape = 0x00B8074Au;

// Locks the state block. Each non-null result needs one Release on the same window; null means the
// block does not exist, as before WM_CREATE and after WM_DESTROY.
BtnGroupState* State(HWND h) {
  auto mem = static_cast<HLOCAL>(GetWindowLongPtr(h, kSlotState));
  return mem ? static_cast<BtnGroupState*>(LocalLock(mem)) : nullptr;
}
void Release(HWND h) {
  if (auto mem = static_cast<HLOCAL>(GetWindowLongPtr(h, kSlotState))) LocalUnlock(mem);
}

// A button outside the range gives 0, so callers can pass -1 without an invalid shift, and the set
// they combine it with stays unchanged.
uint32_t Bit(int button) { return button >= 0 && button < kBtnGroupMax ? 1u << button : 0u; }

int Count(const BtnGroupState* s) {
  int n = s->columns * s->rows;
  return n > kBtnGroupMax ? kBtnGroupMax : n;
}

// A 32-bit shift by 32 is undefined, so a full set is a case of its own. Six buttons give (1 << 6)
// - 1 = 0x3F.
uint32_t AllBits(const BtnGroupState* s) {
  int n = Count(s);
  return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1;
}

int ButtonWidth(const BtnGroupState* s) {
  return s->buttonWidth > 0 ? s->buttonWidth : s->imageWidth + kBtnGroupPadding;
}
int ButtonHeight(const BtnGroupState* s) {
  return s->buttonHeight > 0 ? s->buttonHeight : s->imageHeight + kBtnGroupPadding;
}

// The button's rectangle in client coordinates, empty for a button that does not exist. With 2
// columns and 3 rows, button 3 is at column 1, row 1 when counted along rows, but at column 1, row
// 0 with BGS_COLUMNMAJOR. The zero checks also guard the divisions below.
RECT RectOf(HWND h, const BtnGroupState* s, int button) {
  RECT r{0, 0, 0, 0};
  if (button < 0 || button >= Count(s) || s->columns == 0 || s->rows == 0) return r;
  int col = s->style & BGS_COLUMNMAJOR ? button / s->rows : button % s->columns;
  int row = s->style & BGS_COLUMNMAJOR ? button % s->rows : button / s->columns;
  int bw = ButtonWidth(s), bh = ButtonHeight(s);
  int x0 = 0, y0 = 0;
  if (s->style & BGS_CENTERED) {
    RECT c;
    GetClientRect(h, &c);
    // The last column has no spacing after it: 3 columns of 24 with spacing 2 take 3 * 26 - 2 =
    // 76, so a client width of 100 gives x0 = 12.
    int w = s->columns * (bw + s->spacing) - s->spacing;
    int ht = s->rows * (bh + s->spacing) - s->spacing;
    x0 = (c.right - w) / 2;
    y0 = (c.bottom - ht) / 2;
  }
  r.left = x0 + col * (bw + s->spacing);
  r.top = y0 + row * (bh + s->spacing);
  r.right = r.left + bw;
  r.bottom = r.top + bh;
  return r;
}

// The gaps between buttons belong to none of them and give -1, as does a point outside the grid.
// PtInRect leaves out the right and bottom edges, so buttons that touch do not both claim a point.
int ButtonAt(HWND h, const BtnGroupState* s, POINT p) {
  for (int i = 0; i < Count(s); ++i) {
    RECT r = RectOf(h, s, i);
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

void Dirty(HWND h, uint32_t bits) {
  SetWindowLongPtr(h, kSlotDirty, static_cast<LONG_PTR>(static_cast<uint32_t>(GetWindowLongPtr(h, kSlotDirty)) | bits));
}

void InvalidateButtons(HWND h, const BtnGroupState* s, uint32_t bits) {
  // The bits are recorded even while drawing is suspended, so the next paint, whatever causes it,
  // brings the cache up to date.
  Dirty(h, bits);
  if (s->suspended || bits == 0) return;
  for (int i = 0; i < Count(s); ++i) {
    if (!(bits & Bit(i))) continue;
    RECT r = RectOf(h, s, i);
    InvalidateRect(h, &r, FALSE);
  }
}

void InvalidateAll(HWND h, const BtnGroupState* s) {
  Dirty(h, 0xFFFFFFFFu);
  if (!s->suspended) InvalidateRect(h, nullptr, TRUE);
}

// The strip's mask: 1 where the strip has its top-left colour, 0 elsewhere.
HBITMAP MaskOf(HWND h, const BtnGroupState* s) {
  auto mask = static_cast<HBITMAP>(GetWindowLongPtr(h, kSlotMask));
  // The mask is made on first need and then belongs to the window slot. Callers must not delete
  // it; MaskForget does.
  if (mask || !s->strip) return mask;
  BITMAP bm{};
  if (GetObject(s->strip, sizeof bm, &bm) <= 0) return 0;
  HDC src = CreateCompatibleDC(0), dst = CreateCompatibleDC(0);
  mask = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
  HGDIOBJ os = SelectObject(src, s->strip), od = SelectObject(dst, mask);
  // A blit from colour to monochrome writes 1 where the source pixel equals the source context's
  // background colour and 0 elsewhere, so this colour must be set before the copy.
  SetBkColor(src, GetPixel(src, 0, 0));
  BitBlt(dst, 0, 0, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
  SelectObject(src, os);
  SelectObject(dst, od);
  DeleteDC(src);
  DeleteDC(dst);
  SetWindowLongPtr(h, kSlotMask, mask);
  return mask;
}

// Whether the strip's key colour is the button face: its images then need
// no mask over the face they are drawn on.
bool KeyIsFace(BtnGroupState* s) {
  // keyIsFace holds 0 for not yet looked at, 1 for yes and 2 for no, so the pixel is read only
  // once. The strip is deselected again before returning, since ButtonsDraw selects it into
  // another context.
  if (s->keyIsFace == 0 && s->strip) {
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, s->strip);
    s->keyIsFace = GetPixel(dc, 0, 0) == GetSysColor(COLOR_BTNFACE) ? 1 : 2;
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  return s->keyIsFace == 1;
}

void MaskForget(HWND h) {
  if (auto mask = static_cast<HBITMAP>(GetWindowLongPtr(h, kSlotMask))) DeleteObject(mask);
  SetWindowLongPtr(h, kSlotMask, 0);
  // Buttons already in the cache were drawn with the old mask, so all of them have to be drawn
  // again.
  Dirty(h, 0xFFFFFFFFu);
}

void CacheForget(HWND h) {
  if (auto cache = static_cast<HBITMAP>(GetWindowLongPtr(h, kSlotCache))) DeleteObject(cache);
  SetWindowLongPtr(h, kSlotCache, 0);
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// A raised frame (pressed in when `down`) inside a black outline.
void Frame(HDC dc, const RECT& r, bool down) {
  HPEN black = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, black);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  // Rectangle leaves out its right and bottom edges. For a button from 0 to 24 the outline covers
  // pixels 0 and 23, and the bevel lines run from 1 to 22.
  int l = r.left + 1, t = r.top + 1, rt = r.right - 2, b = r.bottom - 2;
  if (down) {
    SelectObject(dc, dark);
    Line(dc, l, b, l, t);
    // LineTo continues from where the last line ended and does not draw its own end point; hence
    // the end one pixel beyond the corner, here and in the lines below.
    LineTo(dc, rt + 1, t);
  } else {
    SelectObject(dc, light);
    Line(dc, l, b, l, t);
    LineTo(dc, rt + 1, t);
    Line(dc, l + 1, b - 1, l + 1, t + 1);
    LineTo(dc, rt, t + 1);
    SelectObject(dc, dark);
    Line(dc, rt, t, rt, b);
    LineTo(dc, l - 1, b);
    Line(dc, rt - 1, t + 1, rt - 1, b - 1);
    LineTo(dc, l, b - 1);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, old);
  DeleteObject(black);
  DeleteObject(light);
  DeleteObject(dark);
}

// Paints the shape of the mask's 0 pixels at (x, y) in `color`.
void Shape(HDC dc, HDC maskDc, int x, int y, int cx, int cy, int sx, int sy, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ old = SelectObject(dc, brush);
  // A monochrome source is expanded with the text colour for 0 and the background colour for 1.
  // Black and white turn the mask into all-zero and all-one bits, which the raster operation
  // relies on; other colours would tint the result.
  COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), bk = SetBkColor(dc, RGB(255, 255, 255));
  BitBlt(dc, x, y, cx, cy, maskDc, sx, sy, kRopPaintShape);
  SetTextColor(dc, text);
  SetBkColor(dc, bk);
  SelectObject(dc, old);
  DeleteObject(brush);
}

void PaintButton(HWND h, HDC dc, BtnGroupState* s, int i, HDC stripDc, HDC maskDc, int stripRows) {
  RECT r = RectOf(h, s, i);
  bool disabled = (s->disabled & Bit(i)) != 0;
  bool selected = (s->selected & Bit(i)) != 0;
  // A button looks pressed while it is held, and with BGS_SELECTDOWN also for as long as it is
  // selected. The image then moves one pixel right and down along with the frame.
  bool down = (s->pressed & Bit(i)) || (selected && (s->style & BGS_SELECTDOWN));
  RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  FillRect(dc, &inner, GetSysColorBrush(COLOR_BTNFACE));
  if (s->style & BGS_FRAME3D) {
    Frame(dc, r, down);
  } else {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
  }
  if (!stripDc || s->imageWidth <= 0 || s->imageHeight <= 0) return;
  int cx = s->imageWidth, cy = s->imageHeight;
  int x = r.left + (r.right - r.left - cx) / 2 + (down ? 1 : 0);
  int y = r.top + (r.bottom - r.top - cy) / 2 + (down ? 1 : 0);
  // The strip holds its images side by side: image 3 at width 16 starts at x = 48. A strip with a
  // second row supplies the selected look from there; otherwise the first row serves both.
  int sx = s->images[i] * cx;
  int sy = selected && stripRows > 1 ? cy : 0;
  // KeyIsFace has already run in ButtonsDraw when there is a strip, so the field can be read
  // directly here.
  bool masked = (s->style & BGS_MASKED) && maskDc && s->keyIsFace != 1;
  if (disabled && (s->style & BGS_EMBOSS) && maskDc) {
    // The light copy goes first, one pixel right and down. The shadow copy then covers most of it
    // and leaves a light edge, which makes the image look engraved.
    Shape(dc, maskDc, x + 1, y + 1, cx, cy, sx, sy, GetSysColor(COLOR_BTNHIGHLIGHT));
    Shape(dc, maskDc, x, y, cx, cy, sx, sy, GetSysColor(COLOR_BTNSHADOW));
  } else if (masked) {
    // Image XOR, mask AND, image XOR: the background shows where the mask is 1.
    COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), bk = SetBkColor(dc, RGB(255, 255, 255));
    // For a destination D and image pixel S, the first step gives D ^ S. Where the mask is 1 this
    // is kept and the last step returns D; where it is 0 the value becomes 0 and the last step
    // gives S.
    BitBlt(dc, x, y, cx, cy, stripDc, sx, sy, SRCINVERT);
    BitBlt(dc, x, y, cx, cy, maskDc, sx, sy, SRCAND);
    BitBlt(dc, x, y, cx, cy, stripDc, sx, sy, SRCINVERT);
    SetTextColor(dc, text);
    SetBkColor(dc, bk);
  } else {
    BitBlt(dc, x, y, cx, cy, stripDc, sx, sy, SRCCOPY);
  }
}

// The cache of the client area's size (made, and all drawn again, when the
// size changed).
HBITMAP CacheOf(HWND h, HDC like, const RECT& c) {
  auto cache = static_cast<HBITMAP>(GetWindowLongPtr(h, kSlotCache));
  BITMAP bm{};
  if (cache && GetObject(cache, sizeof bm, &bm) > 0 && bm.bmWidth == c.right && bm.bmHeight == c.bottom) return cache;
  CacheForget(h);
  if (c.right <= 0 || c.bottom <= 0) return 0;
  cache = CreateCompatibleBitmap(like, c.right, c.bottom);
  if (!cache) return 0;
  HDC dc = CreateCompatibleDC(like);
  HGDIOBJ old = SelectObject(dc, cache);
  // The buttons draw only their own rectangles, so this fill supplies the face colour in the gaps
  // and margins when the cache is copied to the window.
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  SelectObject(dc, old);
  DeleteDC(dc);
  SetWindowLongPtr(h, kSlotCache, cache);
  Dirty(h, 0xFFFFFFFFu);
  return cache;
}

// Draws the buttons in `bits` into `dc`.
void ButtonsDraw(HWND h, HDC dc, BtnGroupState* s, uint32_t bits) {
  HDC stripDc = 0, maskDc = 0;
  HGDIOBJ oldStrip = 0, oldMask = 0;
  int stripRows = 1;
  if (s->strip) {
    BITMAP bm{};
    if (GetObject(s->strip, sizeof bm, &bm) > 0 && s->imageHeight > 0) stripRows = bm.bmHeight / s->imageHeight;
    // The mask is made first: a bitmap is selected into one context at a
    // time. Images on a face-coloured key need it only to emboss.
    bool faceKey = KeyIsFace(s);
    // The emboss case looks at the whole disabled set, not only at the buttons being drawn, so a
    // mask may be selected that this pass does not use.
    if (((s->style & BGS_MASKED) && !faceKey) || ((s->style & BGS_EMBOSS) && s->disabled)) {
      if (HBITMAP mask = MaskOf(h, s)) {
        maskDc = CreateCompatibleDC(dc);
        oldMask = SelectObject(maskDc, mask);
      }
    }
    stripDc = CreateCompatibleDC(dc);
    oldStrip = SelectObject(stripDc, s->strip);
  }
  for (int i = 0; i < Count(s); ++i)
    if (bits & Bit(i)) PaintButton(h, dc, s, i, stripDc, maskDc, stripRows);
  if (maskDc) {
    SelectObject(maskDc, oldMask);
    DeleteDC(maskDc);
  }
  if (stripDc) {
    SelectObject(stripDc, oldStrip);
    DeleteDC(stripDc);
  }
}

LRESULT OnPaint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (BtnGroupState* s = State(h)) {
    RECT c;
    GetClientRect(h, &c);
    HBITMAP cache = CacheOf(h, dc, c);
    // Read after CacheOf, because a newly made cache marks every button dirty; an earlier read
    // would leave the new cache without its buttons.
    auto dirty = static_cast<uint32_t>(GetWindowLongPtr(h, kSlotDirty));
    if (cache) {
      HDC cacheDc = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(cacheDc, cache);
      if (dirty) ButtonsDraw(h, cacheDc, s, dirty);
      // All dirty buttons were drawn, even those outside the paint rectangle, so the set can be
      // cleared although only that rectangle is copied below.
      SetWindowLongPtr(h, kSlotDirty, 0);
      const RECT& r = ps.rcPaint;
      BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, cacheDc, r.left, r.top, SRCCOPY);
      SelectObject(cacheDc, old);
      DeleteDC(cacheDc);
    } else {
      // Without a cache, as when the bitmap cannot be made, every button goes straight to the
      // window. The dirty bits stay set for a later paint that has one.
      ButtonsDraw(h, dc, s, 0xFFFFFFFFu);
    }
    Release(h);
  }
  EndPaint(h, &ps);
  return 0;
}

// The face outside the buttons; the buttons paint their own.
LRESULT OnErase(HWND h, HDC dc) {
  RECT c;
  GetClientRect(h, &c);
  if (BtnGroupState* s = State(h)) {
    RECT all{0, 0, 0, 0};
    for (int i = 0; i < Count(s); ++i) {
      RECT r = RectOf(h, s, i);
      // UnionRect ignores empty rectangles, so the empty start value does not pull the union
      // towards the origin. If the buttons' bounding box equals the client area, erasing is
      // skipped, which avoids flicker.
      UnionRect(&all, &all, &r);
    }
    Release(h);
    if (Count(s) > 0 && EqualRect(&all, &c)) return 1;
  }
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  return 1;
}

LRESULT OnCreate(HWND h, const CREATESTRUCT* cs) {
  // LHND gives zeroed memory, so the sets, the hover and the button size start at 0; only fields
  // with another start value are set below.
  HLOCAL mem = LocalAlloc(LHND, sizeof(BtnGroupState));
  if (!mem) return -1;
  SetWindowLongPtr(h, kSlotState, static_cast<LONG_PTR>(mem));
  BtnGroupState* s = State(h);
  if (!s) return -1;
  for (int i = 0; i < kBtnGroupMax; ++i) s->images[i] = static_cast<int16_t>(i);
  // 0 would mean that the first button is being held.
  s->down = -1;
  s->style = static_cast<uint16_t>(static_cast<uint32_t>(cs->style) & BGS_STYLEMASK);
  if (const auto* init = static_cast<const BtnGroupInit*>(cs->lpCreateParams)) {
    // Only the handle is kept, and OnDestroy does not delete it: the strip must outlive its use by
    // the group.
    s->strip = init->strip;
    s->imageWidth = init->imageWidth;
    s->imageHeight = init->imageHeight;
    s->columns = static_cast<uint16_t>(init->columns > 0 ? init->columns : 0);
    s->rows = static_cast<uint16_t>(init->rows > 0 ? init->rows : 0);
    s->spacing = init->spacing;
  }
  Release(h);
  return 0;
}

LRESULT OnDestroy(HWND h) {
  KillTimer(h, kHoverTimer);
  MaskForget(h);
  CacheForget(h);
  if (auto mem = static_cast<HLOCAL>(GetWindowLongPtr(h, kSlotState))) LocalFree(mem);
  // Messages that arrive after WM_DESTROY then find no state and go to DefWindowProc.
  SetWindowLongPtr(h, kSlotState, 0);
  return 0;
}

// Get: the whole set for -1, else the button's bit.
LRESULT SetGet(uint32_t set, WPARAM w) {
  // The low word is read as signed, so both -1 and 0xFFFF ask for the whole set.
  int button = static_cast<int16_t>(LOWORD(w));
  if (button < 0) return static_cast<LRESULT>(set);
  return (set & Bit(button)) ? 1 : 0;
}

// Set: the whole set for -1 (limited to the buttons), else the button's bit
// from the state. Returns the changed bits.
uint32_t SetPut(const BtnGroupState* s, uint32_t* set, WPARAM w, LPARAM l) {
  int button = static_cast<int16_t>(LOWORD(w));
  uint32_t old = *set;
  if (button < 0)
    *set = static_cast<uint32_t>(l) & AllBits(s);
  else if (l)
    *set |= Bit(button) & AllBits(s);
  else
    *set &= ~Bit(button);
  return old ^ *set;
}

// In radio groups one button at most stays selected: the one just named,
// else the lowest.
void RadioLimit(const BtnGroupState* s, uint32_t* set, WPARAM w, LPARAM l) {
  if (!(s->style & BGS_RADIO)) return;
  // Subtracting 1 flips the lowest set bit and the zeros below it. For 0x16, 0x16 & ~0x15 leaves
  // 0x02, which is button 1.
  int button = static_cast<int16_t>(LOWORD(w));
  if (button >= 0 && l && (*set & Bit(button))) {
    *set = Bit(button);
  } else if (*set) {
    *set &= ~(*set - 1);  // the lowest bit
  }
}

void Notify(HWND h, int button, int image, bool dbl) {
  HWND parent = GetParent(h);
  if (!parent) return;
  // Each button reports its own command: a group with id 100 sends 103 for button 3. Ids after the
  // group's own must therefore stay free for its buttons. The low word of lp carries the image
  // number, not a window handle.
  WPARAM id = static_cast<WPARAM>(GetDlgCtrlID(h) + button);
  LPARAM lp = MAKELPARAM(static_cast<WORD>(image + (dbl ? kBtnGroupDblClk : 0)), 0);
  SendMessage(parent, WM_COMMAND, id, lp);
}

LRESULT OnButtonDown(HWND h, BtnGroupState* s, LPARAM l, bool dbl) {
  int b = ButtonAt(h, s, MAKEPOINT(l));
  if (b < 0 || (s->disabled & Bit(b))) return 0;
  s->down = static_cast<int16_t>(b);
  // Bit 0 remembers a double click until the release; bit 1 says that the pointer is over the held
  // button.
  s->downFlags = static_cast<uint16_t>((dbl ? 1 : 0) | 2);
  s->pressed |= Bit(b);
  // With the capture, moves and the release still arrive when the pointer has left the window, so
  // the press can be ended.
  SetCapture(h);
  InvalidateButtons(h, s, Bit(b));
  return 0;
}

void HoverSet(HWND h, BtnGroupState* s, int button) {
  // Stored and posted as button + 1, so 0 means no button. The message is posted, not sent, so the
  // parent does not handle it while the state is locked here.
  uint16_t hover = static_cast<uint16_t>(button + 1);
  if (hover == s->hover) return;
  s->hover = hover;
  if (hover)
    SetTimer(h, kHoverTimer, kHoverPollMs, nullptr);
  else
    KillTimer(h, kHoverTimer);
  if (HWND parent = GetParent(h)) PostMessage(parent, kBtnGroupHover, static_cast<WPARAM>(GetDlgCtrlID(h)), hover);
}

LRESULT OnMouseMove(HWND h, BtnGroupState* s, LPARAM l) {
  int b = ButtonAt(h, s, MAKEPOINT(l));
  if (s->down < 0) {
    HoverSet(h, s, b);
    return 0;
  }
  bool inside = b == s->down;
  bool was = (s->downFlags & 2) != 0;
  // Only crossing the held button's edge changes its look; other moves need no redraw.
  if (inside == was) return 0;
  s->downFlags = static_cast<uint16_t>((s->downFlags & 1) | (inside ? 2 : 0));
  if (inside)
    s->pressed |= Bit(s->down);
  else
    s->pressed &= ~Bit(s->down);
  InvalidateButtons(h, s, Bit(s->down));
  return 0;
}

// Ends a press. Returns the button clicked, -1 when the release was elsewhere.
int OnButtonUp(HWND h, BtnGroupState* s, LPARAM l, bool* dbl) {
  if (s->down < 0) return -1;
  int b = s->down;
  bool inside = ButtonAt(h, s, MAKEPOINT(l)) == b;
  *dbl = (s->downFlags & 1) != 0;
  s->down = -1;
  s->downFlags = 0;
  s->pressed &= ~Bit(b);
  ReleaseCapture();
  uint32_t changed = Bit(b);
  // The button may have been disabled while it was held; the release then ends the press without a
  // click.
  if (inside && (s->disabled & Bit(b))) inside = false;
  if (inside && (s->style & BGS_RADIO)) {
    // Both the old and the new selection need a redraw: with button 2 selected and button 0
    // clicked, 0x4 ^ 0x1 = 0x5.
    changed |= s->selected ^ Bit(b);
    s->selected = Bit(b);
  }
  InvalidateButtons(h, s, changed);
  return inside ? b : -1;
}

// While the pointer rests on a button, the timer looks whether it left.
void OnTimer(HWND h, BtnGroupState* s) {
  // Once the pointer is outside, the window gets no more mouse moves without the capture, so the
  // position is polled. WindowFromPoint needs screen coordinates and must come before the
  // conversion.
  POINT p;
  GetCursorPos(&p);
  bool over = WindowFromPoint(p) == h;
  ScreenToClient(h, &p);
  HoverSet(h, s, over ? ButtonAt(h, s, p) : -1);
}

LRESULT OnMessage(HWND h, BtnGroupState* s, UINT msg, WPARAM w, LPARAM l, int* click, bool* dbl) {
  switch (msg) {
    case BGM_GETPRESSED:
      return SetGet(s->pressed, w);
    case BGM_SETPRESSED:
      InvalidateButtons(h, s, SetPut(s, &s->pressed, w, l));
      return 0;
    case BGM_GETSELECTED:
      return SetGet(s->selected, w);
    case BGM_SETSELECTED: {
      // RadioLimit can clear more bits than SetPut changed, so the redraw set is taken from the
      // values before and after both.
      uint32_t old = s->selected;
      SetPut(s, &s->selected, w, l);
      RadioLimit(s, &s->selected, w, l);
      InvalidateButtons(h, s, old ^ s->selected);
      return 0;
    }
    case BGM_GETDISABLED:
      return SetGet(s->disabled, w);
    case BGM_SETDISABLED:
      InvalidateButtons(h, s, SetPut(s, &s->disabled, w, l));
      return 0;
    case BGM_GETSIZE:
      return MAKEWORD(s->columns, s->rows);
    case BGM_SETSIZE:
      // The low byte of w is the columns, the high byte the rows: 0x0304 means 4 columns and 3
      // rows. In l the low word is the button width and the high word the height; one that is not
      // positive falls back to the image size plus padding.
      s->columns = LOBYTE(LOWORD(w));
      s->rows = HIBYTE(LOWORD(w));
      s->value = static_cast<uint32_t>(l);
      s->buttonWidth = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(l)));
      s->buttonHeight = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(l)));
      // Bits of buttons that no longer exist are dropped, so they do not come back set if the
      // group grows again.
      s->pressed &= AllBits(s);
      s->selected &= AllBits(s);
      s->disabled &= AllBits(s);
      InvalidateAll(h, s);
      return 0;
    case BGM_GETVALUE:
      return static_cast<LRESULT>(s->value);
    case BGM_SUSPEND: {
      bool was = s->suspended != 0;
      s->suspended = w ? 1 : 0;
      if (was && !w) InvalidateAll(h, s);
      return was ? 1 : 0;
    }
    case BGM_SETSTYLE:
      s->style = static_cast<uint16_t>(static_cast<uint32_t>(l) & BGS_STYLEMASK);
      MaskForget(h);
      // 0xFFFF reads as -1, which names no button, so the lowest selected one is kept.
      if (s->style & BGS_RADIO) RadioLimit(s, &s->selected, static_cast<WPARAM>(0xFFFF), 0);
      InvalidateAll(h, s);
      return 0;
    case BGM_GETIMAGES: {
      auto* out = reinterpret_cast<int16_t*>(l);
      int n = static_cast<int>(w) < Count(s) ? static_cast<int>(w) : Count(s);
      if (!out) return 0;
      for (int i = 0; i < n; ++i) out[i] = s->images[i];
      return n;
    }
    case BGM_SETIMAGES: {
      const auto* in = reinterpret_cast<const int16_t*>(l);
      // Limited by the array, not by the current button count, so images can be set before
      // BGM_SETSIZE gives the group its buttons.
      int n = static_cast<int>(w) < kBtnGroupMax ? static_cast<int>(w) : kBtnGroupMax;
      if (!in) return 0;
      uint32_t changed = 0;
      for (int i = 0; i < n; ++i) {
        if (s->images[i] != in[i]) changed |= Bit(i);
        s->images[i] = in[i];
      }
      InvalidateButtons(h, s, changed);
      return n;
    }
    case BGM_GETIMAGE: {
      int b = static_cast<int16_t>(LOWORD(w));
      return b >= 0 && b < kBtnGroupMax ? s->images[b] : -1;
    }
    case BGM_SETIMAGE: {
      int b = static_cast<int16_t>(LOWORD(w));
      if (b < 0 || b >= kBtnGroupMax) return -1;
      int16_t old = s->images[b];
      s->images[b] = static_cast<int16_t>(l);
      if (old != s->images[b]) InvalidateButtons(h, s, Bit(b));
      return old;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return OnButtonDown(h, s, l, msg == WM_LBUTTONDBLCLK);
    case WM_MOUSEMOVE:
      return OnMouseMove(h, s, l);
    case WM_LBUTTONUP:
      *click = OnButtonUp(h, s, l, dbl);
      return 0;
    case WM_TIMER:
      if (w == kHoverTimer) OnTimer(h, s);
      return 0;
    default:
      return DefWindowProc(h, msg, w, l);
  }
}

LRESULT BtnGroupProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // These four are handled before the state is locked: WM_CREATE makes the block, WM_DESTROY frees
  // it, and the other two lock it themselves.
  switch (msg) {
    case WM_CREATE:
      return OnCreate(h, reinterpret_cast<const CREATESTRUCT*>(l));
    case WM_DESTROY:
      return OnDestroy(h);
    case WM_PAINT:
      return OnPaint(h);
    case WM_ERASEBKGND:
      return OnErase(h, static_cast<HDC>(w));
  }
  BtnGroupState* s = State(h);
  if (!s) return DefWindowProc(h, msg, w, l);
  int click = -1;
  bool dbl = false;
  LRESULT r = OnMessage(h, s, msg, w, l, &click, &dbl);
  // The image number is read while the block is still locked; s must not be used after Release.
  int image = click >= 0 ? s->images[click] : 0;
  Release(h);
  // The parent may destroy the group while it handles the click.
  if (click >= 0) Notify(h, click, image, dbl);
  return r;
}

}  // namespace

BOOL BtnGroupRegister(HINSTANCE instance) {
  WNDCLASS existing{};
  if (GetClassInfo(instance, kBtnGroupClass, &existing)) return TRUE;
  WNDCLASS wc{};
  // With CS_DBLCLKS the second press of a double click arrives as WM_LBUTTONDBLCLK in place of
  // WM_LBUTTONDOWN, which is why OnMessage treats both as a press.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &BtnGroupProc;
  wc.cbWndExtra = 4 * sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = kBtnGroupClass;
  return RegisterClass(&wc) ? TRUE : FALSE;
}

RECT BtnGroupButtonRect(HWND group, int button) {
  RECT r{0, 0, 0, 0};
  if (BtnGroupState* s = State(group)) {
    r = RectOf(group, s, button);
    Release(group);
  }
  return r;
}

int BtnGroupButtonAt(HWND group, POINT p) {
  int b = -1;
  if (BtnGroupState* s = State(group)) {
    b = ButtonAt(group, s, p);
    Release(group);
  }
  return b;
}
