/*
 * Collects a dialog's measurements and its controls, then packs them into one block of bytes: a
 * header, a fixed-size record for each control, and the zero-terminated strings behind them. The
 * records refer to strings by offset from the start of the block, so it holds no pointers and can
 * be copied. Controls stay in the order of the Add calls.
 */
#include "platform/ui/dialog_block.h"

#include <cstring>

#include "platform/os/resource_format.h"

DlgBlock::DlgBlock(DWORD style, DWORD exStyle, int x, int y, int cx, int cy, const char* caption, int point,
                   const char* face)
    : style_(style),
      exStyle_(exStyle),
      x_(x),
      y_(y),
      cx_(cx),
      cy_(cy),
      point_(point),
      caption_(caption ? caption : ""),
      face_(face ? face : "") {}

void DlgBlock::Add(const char* className, const char* text, int id, DWORD style, int x, int y, int cx, int cy,
                   DWORD exStyle) {
  items_.push_back({className, text ? text : "", id, style, exStyle, x, y, cx, cy});
}

std::vector<uint8_t> DlgBlock::Build() const {
  std::vector<uint8_t> out(sizeof(DlgTplHeader) + items_.size() * sizeof(DlgTplItem));
  // Appends a string and returns its offset. This can move the buffer, so no pointer into `out`
  // may be kept across a call.
  auto text = [&out](const std::string& s) {
    auto at = static_cast<uint32_t>(out.size());
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
    return at;
  };
  DlgTplHeader h{};
  h.style = style_;
  h.exStyle = exStyle_;
  h.itemCount = static_cast<uint16_t>(items_.size());
  h.x = static_cast<int16_t>(x_);
  h.y = static_cast<int16_t>(y_);
  h.cx = static_cast<int16_t>(cx_);
  h.cy = static_cast<int16_t>(cy_);
  h.pointSize = static_cast<uint16_t>(point_);
  h.caption = text(caption_);
  // A point size of 0 means no font, and the face offset stays 0.
  if (point_) h.fontFace = text(face_);
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    DlgTplItem rec{};
    rec.style = it.style;
    rec.exStyle = it.exStyle;
    rec.x = static_cast<int16_t>(it.x);
    rec.y = static_cast<int16_t>(it.y);
    rec.cx = static_cast<int16_t>(it.cx);
    rec.cy = static_cast<int16_t>(it.cy);
    rec.id = static_cast<uint16_t>(it.id);
    rec.className = text(it.cls);
    rec.text = text(it.text);
    // Copied into its reserved place after both strings are appended, since each append may
    // reallocate.
    memcpy(out.data() + sizeof h + i * sizeof rec, &rec, sizeof rec);
  }
  memcpy(out.data(), &h, sizeof h);
  return out;
}
