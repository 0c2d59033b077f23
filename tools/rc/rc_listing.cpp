// A readable listing of compiled resources, read back from their blocks:
// what `tarvik-rc --list` prints and what the compiler's tests compare.
#include <cstdio>
#include <cstring>

#include "platform/os/resource_format.h"
#include "rc_script.h"

namespace {

// Copies a T out of the block at any offset, aligned or not, and returns false when it does not
// fit. The first test keeps the subtraction in the second from wrapping.
template <typename T>
bool Read(const std::vector<uint8_t>& b, size_t at, T* out) {
  if (at > b.size() || b.size() - at < sizeof(T)) return false;
  std::memcpy(out, b.data() + at, sizeof(T));
  return true;
}

// Offset 0 means that there is no text, since a block starts with its header. The NUL is searched
// for within the block before the string is built, so an unterminated text cannot be read past the
// end. Tabs and newlines are written as escapes to keep each record on one line.
std::string Text(const std::vector<uint8_t>& b, uint32_t offset) {
  if (offset == 0 || offset >= b.size()) return "<none>";
  const void* nul = std::memchr(b.data() + offset, 0, b.size() - offset);
  if (!nul) return "<unterminated>";
  std::string s(reinterpret_cast<const char*>(b.data() + offset));
  std::string out = "\"";
  for (char c : s) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

// Lists one level from item *i on, popups with their items indented.
bool ListMenuLevel(const std::vector<uint8_t>& b, size_t count, size_t* i, int depth, std::string* out) {
  for (;;) {
    MenuTplItem it;
    // Running out of items before an end flag means that the block is damaged; the lines already
    // listed stay in *out.
    if (*i >= count || !Read(b, sizeof(MenuTplHeader) + *i * sizeof it, &it)) return false;
    ++*i;
    std::string line(2 * depth, ' ');
    if (it.flags & kMenuTplSeparator) {
      line += "MENUITEM SEPARATOR";
    } else if (it.flags & kMenuTplPopup) {
      line += "POPUP " + Text(b, it.text);
    } else {
      line += "MENUITEM " + Text(b, it.text) + " " + std::to_string(it.id);
    }
    if (it.flags & kMenuTplGrayed) line += " GRAYED";
    if (it.flags & kMenuTplInactive) line += " INACTIVE";
    if (it.flags & kMenuTplChecked) line += " CHECKED";
    if (it.flags & kMenuTplBarBreak) line += " MENUBARBREAK";
    if (it.flags & kMenuTplBreak) line += " MENUBREAK";
    if (it.flags & kMenuTplHelp) line += " HELP";
    *out += line + "\n";
    // The popup's items must be read before its own end flag is tested, because they follow it in
    // the array even when the popup is the last of its level.
    if ((it.flags & kMenuTplPopup) && !ListMenuLevel(b, count, i, depth + 1, out)) return false;
    if (it.flags & kMenuTplEnd) return true;
  }
}

std::string ListMenu(const std::vector<uint8_t>& b) {
  MenuTplHeader h;
  std::string out;
  size_t i = 0;
  // The walk must use exactly h.count items. Records left over after the top level's end flag also
  // make the menu bad.
  if (!Read(b, 0, &h) || !ListMenuLevel(b, h.count, &i, 0, &out) || i != h.count) return out + "<bad menu>\n";
  return out;
}

// Prints the header on one line, then one indented line for each item. Optional header fields
// appear only when nonzero. The items are read as an array directly after the header, so the
// offset of item i is sizeof h + i * sizeof it.
std::string ListDialog(const std::vector<uint8_t>& b) {
  DlgTplHeader h;
  if (!Read(b, 0, &h)) return "<bad dialog>\n";
  std::string out = "DIALOG " + std::to_string(h.x) + " " + std::to_string(h.y) + " " + std::to_string(h.cx) + " " +
                    std::to_string(h.cy) + " style=" + Hex(h.style);
  if (h.exStyle) out += " exstyle=" + Hex(h.exStyle);
  out += " caption=" + Text(b, h.caption);
  if (h.pointSize) out += " font=" + std::to_string(h.pointSize) + "," + Text(b, h.fontFace);
  if (h.className) out += " class=" + Text(b, h.className);
  if (h.menuId) out += " menu=" + std::to_string(h.menuId);
  if (h.menuName) out += " menu=" + Text(b, h.menuName);
  out += "\n";
  for (size_t i = 0; i < h.itemCount; ++i) {
    DlgTplItem it;
    if (!Read(b, sizeof h + i * sizeof it, &it)) return out + "<bad dialog>\n";
    // The id is shown as signed, so a control stored with 65535 is listed as -1.
    out += "  " + Text(b, it.className) + " " + std::to_string(static_cast<int16_t>(it.id)) + " " +
           std::to_string(it.x) + " " + std::to_string(it.y) + " " + std::to_string(it.cx) + " " +
           std::to_string(it.cy) + " style=" + Hex(it.style);
    if (it.exStyle) out += " exstyle=" + Hex(it.exStyle);
    // A text offset takes precedence over textId, which is shown with a # to tell a number from a
    // quoted text.
    out += it.text ? " text=" + Text(b, it.text) : it.textId ? " text=#" + std::to_string(it.textId) : " text=<none>";
    out += "\n";
  }
  return out;
}

// The table has no header or count: the entry carrying kAccelTplLast ends it. A block that runs
// out before that flag, an empty one included, is listed as a bad table after the entries read so
// far.
std::string ListAccelerators(const std::vector<uint8_t>& b) {
  std::string out;
  for (size_t at = 0;; at += sizeof(AccelTplEntry)) {
    AccelTplEntry e;
    if (!Read(b, at, &e)) return out + "<bad table>\n";
    // A virtual key is printed in hexadecimal and a character key as a decimal code, so the letter
    // A without the virtual-key flag shows as ASCII 65.
    out += (e.flags & kAccelTplVirtKey) ? "VIRTKEY " + Hex(e.key) : "ASCII " + std::to_string(e.key);
    out += " " + std::to_string(e.cmd);
    if (e.flags & kAccelTplShift) out += " SHIFT";
    if (e.flags & kAccelTplControl) out += " CONTROL";
    if (e.flags & kAccelTplAlt) out += " ALT";
    if (e.flags & kAccelTplNoInvert) out += " NOINVERT";
    out += "\n";
    if (e.flags & kAccelTplLast) return out;
  }
}

// Only the header is interpreted. The byte count is what follows it, which is the size of the
// image file that was stored.
std::string ListImage(const std::vector<uint8_t>& b) {
  ImageTplHeader h;
  if (!Read(b, 0, &h)) return "<bad image>\n";
  return std::string(h.format == kImageTplPng   ? "PNG"
                     : h.format == kImageTplXpm ? "XPM"
                                                : "?") +
         " " + std::to_string(h.width) + "x" + std::to_string(h.height) + " hotspot " + std::to_string(h.hotX) + "," +
         std::to_string(h.hotY) + " bytes " + std::to_string(b.size() - sizeof h) + "\n";
}

std::string ListData(const std::vector<uint8_t>& b) {
  std::string out;
  for (size_t i = 0; i < b.size(); ++i) {
    // Room for two hexadecimal digits and the terminating NUL; a byte is never wider than that.
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", b[i]);
    out += (i ? " " : "") + std::string(hex);
  }
  return out + "\n";
}

}  // namespace

// The listing starts with the resource's name, then its type, then the text from the matching
// function. Menus and accelerators begin on a new line, the others on the same one.
std::string RcListResource(const RcResource& res) {
  std::string head = res.name.Text() + " ";
  // A type given by name switches on 0 instead of its id, so it goes to the raw byte listing under
  // its own name.
  switch (res.type.name.empty() ? res.type.id : 0) {
    case kResMenu:
      return head + "MENU\n" + ListMenu(res.data);
    case kResDialog:
      return head + ListDialog(res.data);
    case kResAccelerator:
      return head + "ACCELERATORS\n" + ListAccelerators(res.data);
    case kResIcon:
      return head + "ICON " + ListImage(res.data);
    case kResBitmap:
      return head + "BITMAP " + ListImage(res.data);
    case kResCursor:
      return head + "CURSOR " + ListImage(res.data);
    default:
      return head + (res.type.name.empty() ? "RCDATA" : res.type.name) + " " + ListData(res.data);
  }
}
