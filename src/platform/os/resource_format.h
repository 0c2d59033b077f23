// Layouts of the compiled resources, written once for the resource compiler
// that builds them and the loaders that read them. Every block is
// little-endian and starts at offset 0; a text is referred to by its offset
// from the block's start (NUL-terminated Windows-1252), and offset 0 means
// "no text" because the block's own header sits there.
#pragma once

#include <cstddef>
#include <cstdint>

// Resource types by number. Other types are named ("FILTER").
inline constexpr uint16_t kResCursor = 1;
inline constexpr uint16_t kResBitmap = 2;
inline constexpr uint16_t kResIcon = 3;
inline constexpr uint16_t kResMenu = 4;
inline constexpr uint16_t kResDialog = 5;
inline constexpr uint16_t kResString = 6;
inline constexpr uint16_t kResAccelerator = 9;
inline constexpr uint16_t kResData = 10;

// ---------------------------------------------------------------------------
// Menu: a header, then the items in tree order, then the texts. A popup's
// items follow it directly; the last item of every level has kMenuTplEnd.
//
//   OFFSET SIZE MEANING
//   0      2    item count
//   2      2    0
//   4      8×n  items
struct MenuTplHeader {
  uint16_t count;  // 0
  uint16_t zero;   // 2
} __attribute__((packed));
static_assert(sizeof(MenuTplHeader) == 4);

struct MenuTplItem {
  uint16_t flags;  // 0  kMenuTpl... bits
  uint16_t id;     // 2  command number; 0 for popups and separators
  uint32_t text;   // 4  offset of the text; 0 for separators
} __attribute__((packed));
static_assert(sizeof(MenuTplItem) == 8 && offsetof(MenuTplItem, id) == 2 && offsetof(MenuTplItem, text) == 4);

// Item bits; the same values as the menu calls' MF_ flags.
inline constexpr uint16_t kMenuTplGrayed = 0x0001;
inline constexpr uint16_t kMenuTplInactive = 0x0002;
inline constexpr uint16_t kMenuTplChecked = 0x0008;
inline constexpr uint16_t kMenuTplPopup = 0x0010;
inline constexpr uint16_t kMenuTplBarBreak = 0x0020;
inline constexpr uint16_t kMenuTplBreak = 0x0040;
inline constexpr uint16_t kMenuTplEnd = 0x0080;  // last item of its level
inline constexpr uint16_t kMenuTplSeparator = 0x0800;
inline constexpr uint16_t kMenuTplHelp = 0x4000;

// ---------------------------------------------------------------------------
// Accelerator table: entries of 6 bytes; the last has kAccelTplLast.
struct AccelTplEntry {
  uint8_t flags;  // 0  kAccelTpl... bits
  uint8_t zero;   // 1
  uint16_t key;   // 2  virtual key (with kAccelTplVirtKey) or character
  uint16_t cmd;   // 4  command number
} __attribute__((packed));
static_assert(sizeof(AccelTplEntry) == 6 && offsetof(AccelTplEntry, key) == 2 && offsetof(AccelTplEntry, cmd) == 4);

inline constexpr uint8_t kAccelTplVirtKey = 0x01;
inline constexpr uint8_t kAccelTplNoInvert = 0x02;
inline constexpr uint8_t kAccelTplShift = 0x04;
inline constexpr uint8_t kAccelTplControl = 0x08;
inline constexpr uint8_t kAccelTplAlt = 0x10;
inline constexpr uint8_t kAccelTplLast = 0x80;

// ---------------------------------------------------------------------------
// Dialog template: a header, itemCount items, then the texts. Coordinates
// are dialog units.
struct DlgTplHeader {
  uint32_t style;      //  0  window style
  uint32_t exStyle;    //  4  extended style
  uint16_t itemCount;  //  8
  int16_t x;           // 10
  int16_t y;           // 12
  int16_t cx;          // 14
  int16_t cy;          // 16
  uint16_t pointSize;  // 18  font size in points; 0 without a font
  uint16_t menuId;     // 20  menu by number; 0 when none or named
  uint16_t zero;       // 22
  uint32_t menuName;   // 24  menu by name, or 0
  uint32_t className;  // 28  window class, or 0 for the dialog class
  uint32_t caption;    // 32  caption; always set (may be empty)
  uint32_t fontFace;   // 36  font face, or 0 without a font
} __attribute__((packed));
static_assert(sizeof(DlgTplHeader) == 40 && offsetof(DlgTplHeader, itemCount) == 8 && offsetof(DlgTplHeader, x) == 10 &&
              offsetof(DlgTplHeader, pointSize) == 18 && offsetof(DlgTplHeader, menuId) == 20 &&
              offsetof(DlgTplHeader, menuName) == 24 && offsetof(DlgTplHeader, className) == 28 &&
              offsetof(DlgTplHeader, caption) == 32 && offsetof(DlgTplHeader, fontFace) == 36);

struct DlgTplItem {
  uint32_t style;      //  0  window style (WS_CHILD and the class's own bits)
  uint32_t exStyle;    //  4
  int16_t x;           //  8
  int16_t y;           // 10
  int16_t cx;          // 12
  int16_t cy;          // 14
  uint16_t id;         // 16  control id (0xFFFF for -1)
  uint16_t textId;     // 18  the text as a resource number (an icon's id) when text is 0
  uint32_t className;  // 20  window class: "BUTTON", "EDIT", "STATIC", ... or the program's own
  uint32_t text;       // 24  window text, or 0
} __attribute__((packed));
static_assert(sizeof(DlgTplItem) == 28 && offsetof(DlgTplItem, x) == 8 && offsetof(DlgTplItem, id) == 16 &&
              offsetof(DlgTplItem, textId) == 18 && offsetof(DlgTplItem, className) == 20 &&
              offsetof(DlgTplItem, text) == 24);

// ---------------------------------------------------------------------------
// Icon, bitmap and cursor: a header, then the image file's bytes as written
// (PNG or XPM), decoded when loaded.
struct ImageTplHeader {
  uint16_t format;  //  0  kImageTplPng or kImageTplXpm
  uint16_t width;   //  2  pixels
  uint16_t height;  //  4
  int16_t hotX;     //  6  cursor hotspot; 0 for icons and bitmaps
  int16_t hotY;     //  8
  uint16_t zero;    // 10
} __attribute__((packed));
static_assert(sizeof(ImageTplHeader) == 12 && offsetof(ImageTplHeader, hotX) == 6 &&
              offsetof(ImageTplHeader, hotY) == 8);

inline constexpr uint16_t kImageTplPng = 1;
inline constexpr uint16_t kImageTplXpm = 2;
