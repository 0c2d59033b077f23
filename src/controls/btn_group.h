// BtnGroup: a group of bitmap buttons (window class "BtnGroup") laid out in
// columns x rows, with pressed, selected and disabled sets and an image
// index per button taken from a bitmap strip. A click (press and release
// over the same enabled button) sends the parent WM_COMMAND with wParam the
// group's id + the button and, in the low word of lParam, the button's image
// index, plus 256 when the press was a double click.
//
// Use:
//   BtnGroupRegister(instance);
//   BtnGroupInit init{strip, 50, 61, 3, 1, -1};    // 3 buttons in one row, borders shared
//   CreateWindow("BtnGroup", "", WS_CHILD | WS_VISIBLE | 0x3D, x, y, cx, cy, parent, (HMENU)32, 0, &init);
// The strip is borrowed: the owner keeps it alive while the group shows it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui/win_types.h"

// clang-format off
// Messages. "button" is wParam, -1 (0xFFFF) meaning the whole set.
enum : UINT {
  BGM_GETPRESSED  = 1025,  // the set, or the button's bit (0/1)
  BGM_SETPRESSED  = 1026,  // lParam the set, or the button's state (nonzero = on)
  BGM_GETSELECTED = 1027,
  BGM_SETSELECTED = 1028,  // radio groups: selecting a button clears the others
  BGM_GETSIZE     = 1029,  // the size word: MAKEWORD(columns, rows)
  BGM_SETSIZE     = 1030,  // wParam the size word, lParam MAKELONG(button cx, cy) (0: image + 11); re-layout
  BGM_GETDISABLED = 1031,
  BGM_SETDISABLED = 1032,
  BGM_SUSPEND     = 1033,  // wParam nonzero suspends immediate repainting; zero resumes and repaints
  BGM_SETSTYLE    = 1034,  // lParam the style bits below; re-layout
  BGM_GETVALUE    = 1035,  // the 32-bit value of BGM_SETSIZE
  BGM_GETIMAGES   = 1037,  // wParam count, lParam int16_t*: copies the image indexes out; the count copied
  BGM_SETIMAGES   = 1038,  // wParam count, lParam const int16_t*: sets them, repainting the changed buttons
  BGM_GETIMAGE    = 1039,  // wParam button: its image index
  BGM_SETIMAGE    = 1040,  // wParam button, lParam image index: the previous index
};

// Style bits (the low word of the window style, or BGM_SETSTYLE).
enum : uint32_t {
  BGS_RADIO       = 0x0001,  // at most one button selected; a click selects
  BGS_SELECTDOWN  = 0x0004,  // selected buttons are drawn pressed in
  BGS_FRAME3D     = 0x0008,  // raised three-dimensional frames
  BGS_MASKED      = 0x0010,  // the strip's top-left colour is transparent
  BGS_EMBOSS      = 0x0020,  // disabled images drawn embossed through the mask
  BGS_COLUMNMAJOR = 0x0200,  // buttons numbered down the columns first
  BGS_CENTERED    = 0x0400,  // the buttons centred in the window
  BGS_STYLEMASK   = 0x063D,
};
// clang-format on

inline constexpr int kBtnGroupMax = 32;
inline constexpr int kBtnGroupPadding = 11;  // a button is its image + 11 pixels unless given
inline constexpr int kBtnGroupDblClk = 256;  // added to the image index of a double click
inline constexpr char kBtnGroupClass[] = "BtnGroup";
// Posted to the parent when the pointer comes to rest on a button or leaves
// it: wParam the group's id, lParam the button + 1 (0: none).
inline constexpr UINT kBtnGroupHover = 9600;

// Creation parameters (CREATESTRUCT lpCreateParams; null gives an empty
// group with no strip).
struct BtnGroupInit {
  HBITMAP strip;  // images side by side; a second row of the strip gives the selected images
  int16_t imageWidth, imageHeight;
  int16_t columns, rows;  // columns * rows buttons, at most 32
  int16_t spacing;        // between buttons; -1 makes neighbours share a border
};

// Registers the class (once; later calls do nothing). FALSE when it cannot.
BOOL BtnGroupRegister(HINSTANCE instance);

// The 108-byte state of a group, kept in a local block of the window (in
// memory only; every field at its natural alignment).
struct BtnGroupState {
  uint32_t pressed;              //   0
  uint32_t selected;             //   4
  uint32_t disabled;             //   8
  int16_t images[kBtnGroupMax];  //  12  image index per button
  uint16_t columns, rows;        //  76
  int16_t imageWidth;            //  80
  int16_t imageHeight;           //  82
  int16_t buttonWidth;           //  84  0: image + 11
  int16_t buttonHeight;          //  86
  int16_t spacing;               //  88
  uint16_t style;                //  90
  uint16_t suspended;            //  92
  int16_t down;                  //  94  the button under a press, -1 none
  uint16_t downFlags;            //  96  1 the press was a double click, 2 the pointer is over it
  uint16_t hover;                //  98  the button under the resting pointer + 1, 0 none
  HBITMAP strip;                 // 100  the strip handle (16-bit)
  uint16_t keyIsFace;            // 102  0 not yet known, 1 the strip's key colour is the face, 2 it is not
  uint32_t value;                // 104  BGM_SETSIZE's 32-bit value
};
static_assert(sizeof(BtnGroupState) == 108 && offsetof(BtnGroupState, images) == 12 &&
              offsetof(BtnGroupState, strip) == 100 && offsetof(BtnGroupState, value) == 104);

// The rectangle of button `button` in the group's client area (empty when
// out of range).
RECT BtnGroupButtonRect(HWND group, int button);
// The button at a client point, -1 when none.
int BtnGroupButtonAt(HWND group, POINT p);
