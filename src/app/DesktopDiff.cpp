// What changed between two readings of the desktop, window by window.
#include <map>

#include "app/DesktopData.h"
#include "ui/sysutils.h"

namespace DesktopData {

// Each value is written after its own lead-in, so {10, 20, 110, 70} gives "(10, 20) - (110, 70)";
// the closing bracket comes last.
std::string RectText(const os::Rect& r) {
  const std::int32_t values[] = {r.left, r.top, r.right, r.bottom};
  const char* const before[] = {"(", ", ", ") - (", ", "};
  std::string text;
  for (int i = 0; i < 4; ++i) text.append(before[i]) += ui::IntToStr(values[i]);
  return text += ')';
}

namespace {

// WindowData does not hold its parent, so it is kept beside the window here. The pointer leads
// into the Desktop being compared, which must stay unchanged while the list is in use.
struct Placed {
  const WindowData* window;
  os::Hwnd parent;
};

// Lists a window before its children and siblings in their order, so the flat list reads as the
// tree does from top to bottom. Top-level windows get the parent 0 that Compare passes.
void Flatten(const std::vector<WindowData>& level, os::Hwnd parent, std::vector<Placed>& out) {
  for (const WindowData& w : level) {
    out.push_back({&w, parent});
    Flatten(w.children, w.handle, out);
  }
}

std::string Hex(std::uint32_t value) {
  std::string text = "0x";
  // Takes four bits at a time from the top, so there are eight digits with leading zeros kept: 256
  // gives 0x00000100.
  for (int shift = 28; shift >= 0; shift -= 4) text += "0123456789ABCDEF"[(value >> shift) & 15];
  return text;
}
// The handle is written as a signed number, so one from 0x80000000 up shows as negative.
std::string Handle(os::Hwnd h) { return ui::IntToStr(static_cast<std::int32_t>(h)); }
std::string Quoted(const std::string& text) { return std::string(1, '"').append(text) += '"'; }
std::string YesNo(std::uint32_t value) { return value ? "Yes" : "No"; }

std::string Text(const WindowData& w) {
  std::string text = w.title.empty() ? std::string("No Title") : w.title;
  return text.append(" \\ ").append(w.className).append(" \\ ").append(Handle(w.handle));
}

void Differ(std::vector<std::string>& out, const char* name, const std::string& before,
            const std::string& after) {
  std::string line = name;
  line.append(": ").append(before).append(" -> ").append(after);
  out.push_back(std::move(line));
}
void Differ(std::vector<std::string>& out, const char* name, std::uint32_t before,
            std::uint32_t after, std::string (*text)(std::uint32_t)) {
  if (before != after) Differ(out, name, text(before), text(after));
}

// The values are compared first, and only those that differ written: most windows have none.
std::vector<std::string> Differences(const Placed& a, const Placed& b) {
  std::vector<std::string> out;
  const WindowData &x = *a.window, &y = *b.window;
  if (x.title != y.title) Differ(out, "Title", Quoted(x.title), Quoted(y.title));
  if (x.className != y.className) Differ(out, "Class", Quoted(x.className), Quoted(y.className));
  // Windows are paired by handle, so one moved under another parent shows up here as a change, not
  // as one vanished and one appeared.
  Differ(out, "Parent", a.parent, b.parent, Handle);
  Differ(out, "Owner", x.owner, y.owner, Handle);
  const os::Rect &r = x.window, &s = y.window;
  if (r.left != s.left || r.top != s.top || r.right != s.right || r.bottom != s.bottom)
    Differ(out, "Window rectangle", RectText(r), RectText(s));
  Differ(out, "Visible", x.visible, y.visible, YesNo);
  Differ(out, "Enabled", x.enabled, y.enabled, YesNo);
  Differ(out, "Styles", x.style, y.style, Hex);
  Differ(out, "Extended styles", x.exStyle, y.exStyle, Hex);
  return out;
}

}  // namespace

Changes Compare(const Desktop& older, const Desktop& newer) {
  std::vector<Placed> before, after;
  Flatten(older.windows, 0, before);
  Flatten(newer.windows, 0, after);
  // The maps point into the two lists, so both must be complete first: a list that grew later
  // could move its elements.
  std::map<os::Hwnd, const Placed*> earlier, later;
  for (const Placed& p : before) earlier.emplace(p.window->handle, &p);
  for (const Placed& p : after) later.emplace(p.window->handle, &p);
  // A vanished window is listed after the window that came before it and is still there.
  std::multimap<os::Hwnd, const WindowData*> vanishedAfter;  // 0: before every window
  // The anchor is the last window seen that is in both readings. With A, B, C, D before and B and
  // C gone, both are filed under A, and the multimap keeps them in that order.
  os::Hwnd anchor = 0;
  for (const Placed& p : before) {
    if (later.count(p.window->handle)) anchor = p.window->handle;
    else vanishedAfter.emplace(anchor, p.window);
  }
  Changes changes;
  // The reference returned leads into the list and holds only until the next add, so details must
  // be filled in at once.
  auto add = [&](char kind, const WindowData& w) -> Change& {
    ++(kind == '+' ? changes.appeared : kind == '-' ? changes.vanished : changes.changed);
    Change& change = changes.list.emplace_back();
    change.kind = kind;
    change.handle = w.handle;
    change.text = Text(w);
    return change;
  };
  auto vanished = [&](os::Hwnd at) {
    auto [first, last] = vanishedAfter.equal_range(at);
    for (auto it = first; it != last; ++it) add('-', *it->second);
  };
  vanished(0);
  for (const Placed& p : after) {
    auto found = earlier.find(p.window->handle);
    if (found == earlier.end()) {
      add('+', *p.window);
    } else {
      if (auto details = Differences(*found->second, p); !details.empty())
        add('~', *p.window).details = std::move(details);
      // Done whether or not the window itself changed, or the vanished windows filed under it
      // would be missing from the list. A window that appeared needs no such step, since an anchor
      // is in both readings.
      vanished(p.window->handle);
    }
  }
  return changes;
}

// The first line reads like "1 appeared, 0 vanished, 2 changed"; it is written even when the list
// is empty.
std::string ChangesText(const Changes& changes, bool crlf) {
  const char* end = crlf ? "\r\n" : "\n";
  std::string text;
  const int counts[] = {changes.appeared, changes.vanished, changes.changed};
  const char* const names[] = {" appeared, ", " vanished, ", " changed"};
  for (int i = 0; i < 3; ++i) text.append(ui::IntToStr(counts[i])).append(names[i]);
  text += end;
  for (const Change& change : changes.list) {
    text.append(1, change.kind).append(" ").append(change.text) += end;
    for (const std::string& detail : change.details) text.append("    ").append(detail) += end;
  }
  return text;
}

}  // namespace DesktopData
