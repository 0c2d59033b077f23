// Reading a compiled dialog template: the lookup the dialog manager uses to
// build a dialog by number or name.
#pragma once

#include <cstddef>

#include "platform/os/resource_format.h"

// A checked template. Its texts point into the block; null means none.
struct DlgTemplate {
  DlgTplHeader header;
  const char* caption;    // never null
  const char* fontFace;   // null without a font
  const char* menuName;   // null unless the menu is named
  const char* className;  // null for the dialog class
  const unsigned char* block;
  size_t size;
};

// One control of a template.
struct DlgTemplateItem {
  DlgTplItem rec;
  const char* className;  // never null: "BUTTON", "EDIT", ... or the program's own class
  const char* text;       // null when the text is the resource number rec.textId
};

// Checks a template block: the header, every item and every text inside the
// block. True with *out filled; false for a malformed block.
bool DlgTemplateRead(const unsigned char* block, size_t size, DlgTemplate* out);
// Item `index` (below header.itemCount) of a checked template.
DlgTemplateItem DlgTemplateGetItem(const DlgTemplate& tpl, size_t index);
// Finds dialog `name` (MAKEINTRESOURCE or a name) among the program's
// resources and reads it. False when there is none.
bool DlgTemplateFind(const char* name, DlgTemplate* out);
