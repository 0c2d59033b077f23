// Dialog templates built in memory, in the layout the resource compiler
// writes, for the layer's own dialogs (message boxes, the font chooser).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/win_types.h"

class DlgBlock {
 public:
  // Coordinates in dialog units of the template's font (`point` size, `face`).
  DlgBlock(DWORD style, DWORD exStyle, int x, int y, int cx, int cy, const char* caption, int point, const char* face);
  void Add(const char* className, const char* text, int id, DWORD style, int x, int y, int cx, int cy,
           DWORD exStyle = 0);
  // The block for DialogBoxIndirectParam.
  std::vector<uint8_t> Build() const;

 private:
  struct Item {
    std::string cls, text;
    int id;
    DWORD style, exStyle;
    int x, y, cx, cy;
  };
  DWORD style_, exStyle_;
  int x_, y_, cx_, cy_, point_;
  std::string caption_, face_;
  std::vector<Item> items_;
};
