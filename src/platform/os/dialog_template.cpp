/*
 * Checks a dialog template block once and hands out pointers into it, without copying texts.
 * DlgTemplateFind fetches the block and passes it to DlgTemplateRead; DlgTemplateGetItem then
 * decodes single items on demand, so the block must outlive the DlgTemplate.
 */
#include "platform/os/dialog_template.h"

#include <cstring>

#include "platform/os/resource.h"

bool DlgTemplateRead(const unsigned char* block, size_t size, DlgTemplate* out) {
  if (!block || size < sizeof(DlgTplHeader)) return false;
  DlgTemplate t{};
  std::memcpy(&t.header, block, sizeof t.header);
  t.block = block;
  t.size = size;
  const DlgTplHeader& h = t.header;
  // Proves that the whole item array lies inside the block before the loop below reads from it.
  if (size < sizeof h + size_t{h.itemCount} * sizeof(DlgTplItem)) return false;
  t.caption = ResourceText(block, size, h.caption);
  if (!t.caption) return false;
  if (h.pointSize && !(t.fontFace = ResourceText(block, size, h.fontFace))) return false;
  if (h.menuName && !(t.menuName = ResourceText(block, size, h.menuName))) return false;
  if (h.className && !(t.className = ResourceText(block, size, h.className))) return false;
  for (size_t i = 0; i < h.itemCount; ++i) {
    DlgTplItem item;
    // Copying the item out means the block needs no particular alignment.
    std::memcpy(&item, block + sizeof h + i * sizeof item, sizeof item);
    if (!ResourceText(block, size, item.className)) return false;
    if (item.text && !ResourceText(block, size, item.text)) return false;
  }
  *out = t;
  return true;
}

DlgTemplateItem DlgTemplateGetItem(const DlgTemplate& tpl, size_t index) {
  DlgTemplateItem item{};
  // An index past the end yields a zeroed item, whose className is null.
  if (index >= tpl.header.itemCount) return item;
  std::memcpy(&item.rec, tpl.block + sizeof(DlgTplHeader) + index * sizeof(DlgTplItem), sizeof item.rec);
  item.className = ResourceText(tpl.block, tpl.size, item.rec.className);
  item.text = ResourceText(tpl.block, tpl.size, item.rec.text);
  return item;
}

bool DlgTemplateFind(const char* name, DlgTemplate* out) {
  const ResourceEntry* e = ResourceFind(MAKEINTRESOURCE(kResDialog), name);
  return e && DlgTemplateRead(e->data, e->size, out);
}
