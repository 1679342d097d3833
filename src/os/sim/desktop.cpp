/*
 * Keeps a desktop of windows in memory and answers window-system calls from it. The windows sit in
 * one map by handle, and each level of siblings is a list of handles in Z order, front first. A
 * simulated call begins with Enter, which counts it and runs a hook, and looks its window up only
 * afterwards, so the hook may change or destroy that window. Changes to a hung window wait in its
 * own queue until SetHung releases them. Code that edits a level list must clear positionsValid_,
 * or GetWindow steps by stale positions.
 */
#include "os/sim/desktop.h"

#include <algorithm>

#include "os/utf16.h"

namespace os::sim {

// Puts the new window last in its level, at the bottom of the Z order. The parent must be 0,
// kMessageParent or a window that exists, because Level dereferences what it finds.
Hwnd Desktop::Create(Hwnd parent, const WindowParams& params) {
  Hwnd handle = params.handle;
  if (handle == 0) {
    // Steps before it tests, so handles given explicitly are passed over: with next_ at 100 and
    // 104 taken, the new window gets 108.
    do next_ += 4; while (windows_.count(next_));
    handle = next_;
  }
  Window w;
  w.parent = parent;
  w.params = params;
  // The chosen handle is written back because Procedure later builds a value from params.handle.
  w.params.handle = handle;
  windows_[handle] = w;
  Level(parent).push_back(handle);
  positionsValid_ = false;
  return handle;
}

Hwnd Desktop::Create(Hwnd parent, const std::string& title, const std::string& className) {
  WindowParams params;
  params.title = title;
  params.className = className;
  return Create(parent, params);
}

void Desktop::Destroy(Hwnd window) {
  Window* w = Find(window);
  if (!w) return;
  // Works on a copy, since each nested Destroy erases its child from w->children. Children go
  // first, while their parent can still be found by Level.
  for (Hwnd child : std::vector<Hwnd>(w->children)) Destroy(child);
  auto& level = Level(w->parent);
  // The level list is edited before the map entry goes, because w and its parent field are gone
  // after the erase. Changes still queued on the window vanish with it.
  level.erase(std::remove(level.begin(), level.end(), window), level.end());
  windows_.erase(window);
  positionsValid_ = false;
}

void Desktop::SetTitle(Hwnd window, const std::string& title) {
  if (Window* w = Find(window)) w->params.title = title;
}
void Desktop::SetRect(Hwnd window, Rect rect) {
  if (Window* w = Find(window)) w->params.rect = rect;
}
void Desktop::SetZoomed(Hwnd window, bool zoomed) {
  if (Window* w = Find(window)) w->params.zoomed = zoomed;
}
void Desktop::SetEnabled(Hwnd window, bool enabled) {
  if (Window* w = Find(window)) w->params.enabled = enabled;
}

void Desktop::SetHung(Hwnd window, bool hung) {
  Window* w = Find(window);
  if (!w) return;
  w->params.hung = hung;
  if (hung) return;
  // The queue is moved out before it runs, so the loop does not depend on the window's entry.
  // Changes are made in the order they arrived, and each looks its window up again by handle.
  const auto waiting = std::move(w->waiting);
  w->waiting.clear();
  for (const auto& carry : waiting) carry();
}

// Moves the window to the front among its siblings only; its children keep their own order and
// come along with it.
void Desktop::BringToTop(Hwnd window) {
  Window* w = Find(window);
  if (!w) return;
  auto& level = Level(w->parent);
  level.erase(std::remove(level.begin(), level.end(), window), level.end());
  level.insert(level.begin(), window);
  positionsValid_ = false;
}

std::vector<Hwnd> Desktop::TopLevel() const { return topLevel_; }

std::vector<Hwnd> Desktop::Children(Hwnd window) const {
  const Window* w = Find(window);
  return w ? w->children : std::vector<Hwnd>{};
}

// Reads the window's own flag alone; IsWindowVisible also asks every ancestor.
bool Desktop::OwnVisible(Hwnd window) const {
  const Window* w = Find(window);
  return w && w->params.visible;
}

// The hook may alter the map, so a caller must take its pointer from Find after this call, not
// before.
void Desktop::Enter(const char* call, Hwnd window) {
  ++calls;
  if (beforeCall) beforeCall(call, window);
}

Desktop::Window* Desktop::Find(Hwnd window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}
const Desktop::Window* Desktop::Find(Hwnd window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

// Gives the live list, not a copy, so callers that loop while creating or destroying windows need
// their own copy. A parent that is neither 0 nor kMessageParent must exist.
std::vector<Hwnd>& Desktop::Level(Hwnd parent) {
  if (parent == 0) return topLevel_;
  if (parent == kMessageParent) return messageOnly_;
  return Find(parent)->children;
}

// Parents come before their descendants: children A and B, with A1 under A, give A, A1, B. The
// window itself is left out and must exist.
void Desktop::Descendants(Hwnd window, std::vector<Hwnd>& out) const {
  for (Hwnd child : Find(window)->children) {
    out.push_back(child);
    Descendants(child, out);
  }
}

// What a buffer of size UTF-16 units holds of text, read as a string.
std::string Desktop::CopyText(const std::string& text, int size) {
  // The size includes the terminating zero, so 256 leaves room for 255 units and 1 gives an empty
  // string.
  if (size <= 0) return {};
  const std::string_view copied = Utf16Prefix(text, static_cast<std::size_t>(size - 1));
  // A reader of a C string stops at the first zero, so text beyond an embedded one is dropped.
  return std::string(copied.substr(0, copied.find('\0')));
}

Hwnd Desktop::GetWindow(Hwnd window, unsigned cmd) {
  Enter("GetWindow", window);
  Window* w = Find(window);
  if (!w) return 0;
  const auto& level = Level(w->parent);
  if (cmd == kHwndFirst) return level.empty() ? 0 : level.front();
  // Only top-level windows report an owner, and an owner that has been destroyed reads as 0.
  if (cmd == kGwOwner) return w->parent == 0 && Find(w->params.owner) ? w->params.owner : 0;
  if (cmd == kGwChild) return w->children.empty() ? 0 : w->children.front();
  if (cmd == kHwndNext || cmd == kHwndPrev) {
    // Numbering every level once lets a walk by kHwndNext take each step without searching the
    // list. Create, Destroy and BringToTop clear the flag, so the next step numbers again.
    if (!positionsValid_) {
      auto number = [this](const std::vector<Hwnd>& list) {
        for (std::size_t i = 0; i < list.size(); ++i) windows_[list[i]].position = i;
      };
      number(topLevel_);
      number(messageOnly_);
      for (auto& entry : windows_) number(entry.second.children);
      positionsValid_ = true;
    }
    if (cmd == kHwndPrev) return w->position ? level[w->position - 1] : 0;
    const std::size_t next = w->position + 1;
    // The last window ends the walk: in a level of three it has position 2, and 3 is not below the
    // size, so the answer is 0.
    return next < level.size() ? level[next] : 0;
  }
  return 0;
}

bool Desktop::IsWindow(Hwnd window) {
  Enter("IsWindow", window);
  // The desktop window counts as a window without needing an entry in the map.
  return window == kDesktopWindow || Find(window) != nullptr;
}

std::string Desktop::WindowText(Hwnd window, int size) {
  Enter("WindowText", window);
  Window* w = Find(window);
  return w ? CopyText(w->params.title, size) : std::string();
}

std::string Desktop::ClassName(Hwnd window, int size) {
  Enter("ClassName", window);
  Window* w = Find(window);
  return w ? CopyText(w->params.className, size) : std::string();
}

bool Desktop::EnumChildWindows(Hwnd parent, EnumProc proc, std::intptr_t value) {
  Enter("EnumChildWindows", parent);
  if (!Find(parent)) return false;
  // Like user32, take the list first: the callback may change the desktop.
  std::vector<Hwnd> all;
  Descendants(parent, all);
  if (reverseChildEnumeration) std::reverse(all.begin(), all.end());
  for (Hwnd child : all) {
    // A window destroyed by an earlier callback is still in the list taken at the start, so it is
    // skipped here.
    if (!Find(child)) continue;
    if (!proc(child, value)) break;
  }
  // A simulated failure changes only the result: the callbacks have already run, so a caller such
  // as AddKids has a filled list it must ignore.
  return !failChildEnumeration;
}

// Gives the parent the window was created under, 0 for a top-level one. Owners are reported by
// GetWindow with kGwOwner instead.
Hwnd Desktop::GetParent(Hwnd window) {
  Enter("GetParent", window);
  Window* w = Find(window);
  return w ? w->parent : 0;
}

bool Desktop::GetWindowRect(Hwnd window, Rect* rect) {
  Enter("GetWindowRect", window);
  Window* w = Find(window);
  if (!w) return false;
  *rect = w->params.rect;
  return true;
}

bool Desktop::IsZoomed(Hwnd window) {
  Enter("IsZoomed", window);
  Window* w = Find(window);
  return w && w->params.zoomed;
}

bool Desktop::IsWindowVisible(Hwnd window) {
  Enter("IsWindowVisible", window);
  // Each ancestor must be visible too, and the climb must end at the top level. A message-only
  // window's parent has no entry to find, so the loop runs out and gives false.
  for (Window* w = Find(window); w; w = Find(w->parent)) {
    if (!w->params.visible) return false;
    if (w->parent == 0) return true;
  }
  return false;
}

bool Desktop::IsWindowEnabled(Hwnd window) {
  Enter("IsWindowEnabled", window);
  Window* w = Find(window);
  return w && w->params.enabled;
}

void Desktop::ShowWindow(Hwnd window, int cmd) {
  Enter("ShowWindow", window);
  Window* w = Find(window);
  if (w && w->params.hung) {
    // Captures the handle, not the pointer, because the window may be destroyed before the queue
    // runs.
    w->waiting.push_back([this, window, cmd] { Carry(window, cmd); });
    return;
  }
  Carry(window, cmd);
}

// Does the work of ShowWindow without Enter, so a change carried out late is not counted as a
// second call.
void Desktop::Carry(Hwnd window, int cmd) {
  Window* w = Find(window);
  if (!w) return;
  if (cmd == kSwHide) w->params.visible = false;
  if (cmd == kSwShowNormal) {
    w->params.visible = true;
    w->params.zoomed = false;
  }
}

std::uint32_t Desktop::GetWindowThreadProcessId(Hwnd window, std::uint32_t* processId) {
  Enter("GetWindowThreadProcessId", window);
  Window* w = Find(window);
  if (processId) *processId = w ? w->params.processId : 0;
  return w ? w->params.threadId : 0;
}

// The 8-bit and wide reads differ only in the flag passed on, which matters to window procedures
// alone.
std::uint32_t Desktop::GetWindowLongA(Hwnd window, int index) {
  Enter("GetWindowLongA", window);
  return Long(window, index, false);
}

std::uint32_t Desktop::GetWindowLongW(Hwnd window, int index) {
  Enter("GetWindowLongW", window);
  return Long(window, index, true);
}

namespace {

// What a read of a procedure gives: nothing to another process, a stand-in to an 8-bit read
// of a Unicode window's.
std::uint32_t Procedure(std::uint32_t proc, const WindowParams& p, std::uint32_t caller,
                        bool wide) {
  // The process test comes first, so a foreign window gives 0 in both kinds of read. Within the
  // process, an 8-bit read of Unicode window 0x12344 gives 0xFFFF2344, while a wide read gives
  // proc itself.
  if (p.processId != caller) return 0;
  return p.unicode && !wide ? 0xFFFF0000 | (p.handle & 0xFFFF) : proc;
}

}  // namespace

std::uint32_t Desktop::Long(Hwnd window, int index, bool wide) {
  Window* w = Find(window);
  if (!w) return 0;
  const WindowParams& p = w->params;
  switch (index) {
    case kGwlId:
      return p.id;
    case kGwlExStyle:
      return p.exStyle;
    case kGwlWndProc:
      return Procedure(p.wndProc, p, currentProcessId, wide);
    case kGwlHInstance:
      return p.instance;
    case kGwlUserData:
      return p.userData;
    case kGwlStyle: {
      constexpr std::uint32_t kStates = 0x10000000 | 0x08000000 | 0x01000000 | 0x20000000 |
                                        0x40000000;  // visible, disabled, maximize, minimize, child
      // State bits in the stored style are dropped and rebuilt from the fields, so a change by
      // SetEnabled or ShowWindow shows at once. A hidden, enabled top-level window stored with
      // 0x10C00000 reads as 0x00C00000.
      std::uint32_t style = p.style & ~kStates;
      if (p.visible) style |= 0x10000000;
      if (!p.enabled) style |= 0x08000000;
      if (p.zoomed) style |= 0x01000000;
      if (p.iconic) style |= 0x20000000;
      if (w->parent) style |= 0x40000000;
      return style;
    }
    default:
      return 0;
  }
}

bool Desktop::GetClientRect(Hwnd window, Rect* rect) {
  Enter("GetClientRect", window);
  Window* w = Find(window);
  if (!w) return false;
  // Without a client rectangle of its own, the window counts as all client area, moved to the
  // origin: {100, 50, 500, 350} gives {0, 0, 400, 300}.
  const Rect& r = w->params.rect;
  *rect = w->params.clientRect.value_or(Rect{0, 0, r.right - r.left, r.bottom - r.top});
  return true;
}

bool Desktop::GetCursorPos(Point* point) {
  Enter("GetCursorPos", 0);
  *point = cursor;
  return true;
}

Hwnd Desktop::WindowFromPoint(Point screen) {
  Enter("WindowFromPoint", 0);
  Hwnd found = 0;
  for (Hwnd top : topLevel_) {
    const Window& w = windows_[top];
    if (w.params.visible && Contains(w.params.rect, screen)) {
      found = top;
      break;
    }
  }
  // Down through visible, enabled children, the top of each Z order first.
  for (bool deeper = found != 0; deeper;) {
    // Set again only when a child is entered, so the descent ends at the first level where none
    // is.
    deeper = false;
    for (Hwnd child : windows_[found].children) {
      const Window& c = windows_[child];
      if (c.params.visible && Contains(c.params.rect, screen)) {
        // A disabled child still covers the siblings below it, so the search of this level stops
        // and the parent stays the answer.
        if (c.params.enabled) {
          found = child;
          deeper = true;
        }
        break;
      }
    }
  }
  return found;
}

Hwnd Desktop::ChildWindowFromPointEx(Hwnd parent, Point client, unsigned flags) {
  Enter("ChildWindowFromPointEx", parent);
  const Window* w = Find(parent);
  if (!w) return 0;
  // Stored rectangles are in screen coordinates: client point (10, 20) in a parent at left 100,
  // top 50 is tested as (110, 70).
  const Point screen{client.x + w->params.rect.left, client.y + w->params.rect.top};
  if (!Contains(w->params.rect, screen)) return 0;
  for (Hwnd child : w->children) {
    const Window& c = windows_[child];
    // Of the flags only this one is looked at, so a disabled child can be the answer. The search
    // covers direct children, and the parent answers when none contains the point.
    if ((flags & kCwpSkipInvisible) && !c.params.visible) continue;
    if (Contains(c.params.rect, screen)) return child;
  }
  return parent;
}

bool Desktop::ScreenToClient(Hwnd window, Point* point) {
  Enter("ScreenToClient", window);
  const Window* w = Find(window);
  if (!w) return false;
  // The exact inverse of the sum in ChildWindowFromPointEx: the window's top left corner serves as
  // its client origin.
  point->x -= w->params.rect.left;
  point->y -= w->params.rect.top;
  return true;
}

Hwnd Desktop::GetAncestor(Hwnd window, unsigned flags) {
  Enter("GetAncestor", window);
  Window* w = Find(window);
  if (!w) return 0;
  if (flags == kGaParent) return w->parent ? w->parent : kDesktopWindow;
  if (flags != kGaRoot && flags != kGaRootOwner) return 0;
  Hwnd at = window;
  // Stops below kMessageParent, which has no entry to climb to, so a message-only window is its
  // own root.
  while (w->parent && w->parent != kMessageParent) {
    at = w->parent;
    w = Find(at);
  }
  // From the root, follows owners until one is 0 or no longer exists. A root owner may itself be
  // owned, hence the loop; the owners must not form a circle.
  for (Window* owner; flags == kGaRootOwner && (owner = Find(w->params.owner));) {
    at = w->params.owner;
    w = owner;
  }
  return at;
}

bool Desktop::IsIconic(Hwnd window) {
  Enter("IsIconic", window);
  Window* w = Find(window);
  return w && w->params.iconic;
}

bool Desktop::IsWindowUnicode(Hwnd window) {
  Enter("IsWindowUnicode", window);
  Window* w = Find(window);
  return w && w->params.unicode;
}

bool Desktop::GetTextTimeout(Hwnd window, unsigned timeoutMs, int maxLength, std::string& text) {
  Enter("GetTextTimeout", window);
  // The time limit is recorded even if the call then fails, and nothing waits for it: a hung
  // window fails at once with empty text.
  textTimeouts.push_back(timeoutMs);
  text.clear();
  Window* w = Find(window);
  if (!w || w->params.hung) return false;
  // Text set apart from the title wins over it, so the two ways of reading a window can differ. A
  // negative maxLength means no limit.
  text = Utf16Prefix(w->params.text.value_or(w->params.title),
                     maxLength < 0 ? std::string_view::npos : static_cast<std::size_t>(maxLength));
  return true;
}

unsigned Desktop::GetDpiForWindow(Hwnd window) {
  Enter("GetDpiForWindow", window);
  Window* w = Find(window);
  return w ? w->params.dpi : 0;
}

std::uint32_t Desktop::GetClassLongA(Hwnd window, int index) {
  Enter("GetClassLongA", window);
  return ClassLong(window, index, false);
}

std::uint32_t Desktop::GetClassLongW(Hwnd window, int index) {
  Enter("GetClassLongW", window);
  return ClassLong(window, index, true);
}

std::uint32_t Desktop::ClassLong(Hwnd window, int index, bool wide) {
  Window* w = Find(window);
  if (!w) return 0;
  const WindowParams& p = w->params;
  switch (index) {
    case kGclStyle:
      return p.classStyle;
    case kGclWndProc:
      return Procedure(p.classWndProc, p, currentProcessId, wide);
    case kGcwAtom:
      return p.atom;
    case kGclHIcon:
      return p.classIcon;
    case kGclHIconSm:
      return p.classIconSm;
    default:
      return 0;
  }
}

std::vector<WindowProp> Desktop::GetProps(Hwnd window) {
  Enter("GetProps", window);
  Window* w = Find(window);
  return w ? w->params.props : std::vector<WindowProp>{};
}

SendResult Desktop::SendMessageWithin(Hwnd window, unsigned message, std::uint32_t wParam,
                                       std::uint32_t, unsigned, std::uint32_t* result) {
  Enter("SendMessageWithin", window);
  // Recorded before the checks, so refused and timed-out messages appear in the list too.
  messages.push_back(message);
  *result = 0;
  Window* w = Find(window);
  // Refusal is tested before hanging, so a hung window of another process is refused, not timed
  // out, while refuseAcrossProcesses is set.
  if (!w || (refuseAcrossProcesses && w->params.processId != currentProcessId))
    return SendResult::refused;
  if (w->params.hung) return SendResult::timedOut;
  if (message == kWmGetFont) *result = w->params.font;
  if (message == kWmGetIcon) {
    *result = wParam == kIconBig ? w->params.bigIcon : wParam == kIconSmall ? w->params.smallIcon : 0;
  }
  return SendResult::answered;
}

// An unknown font leaves info untouched, so the caller must check the result before reading it.
bool Desktop::GetFontInfo(std::uint32_t font, FontInfo* info) {
  Enter("GetFontInfo", 0);
  auto it = fonts.find(font);
  if (it == fonts.end()) return false;
  *info = it->second;
  return true;
}

namespace {

char32_t LowerOf(char32_t c) {
  // These ranges keep capitals 0x20 below their small letters. 0xD7, the multiplication sign, and
  // 0x3A2, which is unassigned, lie inside them but are no letters. Results stay between 0x80 and
  // 0x7FF for two-byte input, as LowerCase needs.
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
      (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
    return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

}  // namespace

std::string Desktop::LowerCase(std::string_view text) {
  std::string lower;
  lower.reserve(text.size());
  while (!text.empty()) {
    const Utf8Step step = FirstCharacter(text);
    // Two-byte characters are all this folds beyond ASCII; a folded one stays two bytes.
    if (step.bytes == 1) {
      const char c = text[0];
      lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    } else if (step.bytes == 2) {
      // Five bits of the lead byte and six of the next make the code point. The lead byte can
      // change too: D0 A0 is 0x420, folds to 0x440 and is written as D1 80.
      const char32_t c = (char32_t{static_cast<unsigned char>(text[0])} & 0x1F) << 6 |
                         (char32_t{static_cast<unsigned char>(text[1])} & 0x3F);
      const char32_t l = LowerOf(c);
      lower += static_cast<char>(0xC0 | (l >> 6));
      lower += static_cast<char>(0x80 | (l & 0x3F));
    } else {
      lower.append(text.substr(0, step.bytes));
    }
    text.remove_prefix(step.bytes);
  }
  return lower;
}

}  // namespace os::sim

namespace os::sim {

Outcome Desktop::Change(Hwnd window, const WindowChange& change, unsigned timeoutMs) {
  Enter("Change", window);
  changeTimeouts.push_back(timeoutMs);
  Window* w = Find(window);
  if (!w) return {Outcome::Kind::gone};
  // Comes before the close and hung cases, so a refused window neither records a close request nor
  // queues a change.
  if (auto refusal = refusals.find(window); refusal != refusals.end())
    return {Outcome::Kind::refused, refusal->second};
  if (change.kind == WindowChange::Kind::close) {
    closeRequests.push_back(window);  // posted: a hung window has it queued
    return {};
  }
  if (w->params.hung) {
    // The change is captured by value, since the caller's object may be gone when the queue runs.
    w->waiting.push_back([this, window, change] { Make(window, change); });
    return {Outcome::Kind::pending};
  }
  Make(window, change);
  return {};
}

// Makes a change at once or from the queue. The window is looked up afresh because it may have
// been destroyed while the change waited.
void Desktop::Make(Hwnd window, const WindowChange& change) {
  Window* w = Find(window);
  if (!w) return;
  WindowParams& p = w->params;
  using Kind = WindowChange::Kind;
  constexpr std::uint32_t kVisible = 0x10000000, kDisabled = 0x08000000, kMaximize = 0x01000000,
                          kMinimize = 0x20000000, kTopmost = 0x00000008;
  switch (change.kind) {
    case Kind::text:
      p.title = change.text;
      // Otherwise GetTextTimeout would go on giving the earlier separate text instead of the new
      // title.
      p.text.reset();
      break;
    case Kind::enable:
      p.enabled = change.on;
      break;
    case Kind::place: {
      // Rectangles here are of the screen, and a parent's client area is all of it.
      const Rect origin = w->parent ? Find(w->parent)->params.rect : Rect{};
      // A child's place is given relative to its parent: {10, 20, 110, 70} under a parent at (100,
      // 50) is stored as {110, 70, 210, 120}.
      p.rect = {origin.left + change.rect.left, origin.top + change.rect.top,
                origin.left + change.rect.right, origin.top + change.rect.bottom};
      break;
    }
    case Kind::topmost:
      p.exStyle = change.on ? p.exStyle | kTopmost : p.exStyle & ~kTopmost;
      // Only turning it on moves the window; turning it off leaves the Z order as it is.
      if (change.on) BringToTop(window);
      break;
    case Kind::styles:
      p.style = change.style;
      p.exStyle = change.exStyle;
      // Long masks the state bits out of the stored style, so they must be moved into the fields
      // here or they would be lost.
      p.visible = (change.style & kVisible) != 0;
      p.enabled = (change.style & kDisabled) == 0;
      p.zoomed = (change.style & kMaximize) != 0;
      p.iconic = (change.style & kMinimize) != 0;
      break;
    case Kind::show:
      p.visible = true;
      if (change.show == kSwMinimize) p.iconic = true;
      if (change.show == kSwMaximize) {
        p.zoomed = true;
        p.iconic = false;
      }
      // Undoes one state at a time: a maximized window that was minimized comes back maximized,
      // and a second restore makes it normal.
      if (change.show == kSwRestore) {
        if (p.iconic) p.iconic = false;
        else p.zoomed = false;
      }
      break;
    case Kind::front:
      BringToTop(window);
      foreground = window;
      break;
    // Change records a close request and returns before it gets here, so nothing is left to do.
    case Kind::close:
      break;
  }
}

Outcome Desktop::EndProcess(std::uint32_t processId) {
  Enter("EndProcess", 0);
  if (endRefusal) return {Outcome::Kind::refused, endRefusal};
  ended.push_back(processId);
  // TopLevel returns a copy, so Destroy can edit the real list during the loop. It removes only
  // the window and its descendants, so the other handles in the copy can still be found.
  for (Hwnd top : TopLevel()) {
    if (Find(top)->params.processId == processId) Destroy(top);
  }
  return {};
}

std::string Desktop::ErrorMessage(std::uint32_t error) {
  // Only error 5 has a text of its own; 87, for instance, gives "Error 87".
  return error == 5 ? "Access is denied." : "Error " + std::to_string(error);
}

}  // namespace os::sim

namespace os::sim {

Hwnd Desktop::GetTopWindow() {
  Enter("GetTopWindow", 0);
  return topLevel_.empty() ? 0 : topLevel_.front();
}

std::string Desktop::GetWindowTextUtf8(Hwnd window) {
  Enter("GetWindowTextUtf8", window);
  const Window* w = Find(window);
  // Gives the whole title, neither cut to a buffer size nor ended at an embedded zero as
  // WindowText does.
  return w ? w->params.title : std::string();
}

std::string Desktop::GetClassNameUtf8(Hwnd window) {
  Enter("GetClassNameUtf8", window);
  const Window* w = Find(window);
  return w ? w->params.className : std::string();
}

}  // namespace os::sim
