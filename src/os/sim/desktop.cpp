#include "os/sim/desktop.h"

#include <algorithm>
#include <cstring>

namespace os::sim {

Hwnd Desktop::Create(Hwnd parent, const WindowParams& params) {
  Hwnd handle = params.handle;
  if (handle == 0) {
    do next_ += 4; while (windows_.count(next_));
    handle = next_;
  }
  Window w;
  w.parent = parent;
  w.params = params;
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
  for (Hwnd child : std::vector<Hwnd>(w->children)) Destroy(child);
  auto& level = Level(w->parent);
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

bool Desktop::OwnVisible(Hwnd window) const {
  const Window* w = Find(window);
  return w && w->params.visible;
}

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

std::vector<Hwnd>& Desktop::Level(Hwnd parent) {
  if (parent == 0) return topLevel_;
  return Find(parent)->children;
}

void Desktop::Descendants(Hwnd window, std::vector<Hwnd>& out) const {
  for (Hwnd child : Find(window)->children) {
    out.push_back(child);
    Descendants(child, out);
  }
}

int Desktop::CopyText(const std::string& text, char* buffer, int size) {
  if (size <= 0) return 0;
  int n = std::min<int>(static_cast<int>(text.size()), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

Hwnd Desktop::GetWindow(Hwnd window, unsigned cmd) {
  Enter("GetWindow", window);
  Window* w = Find(window);
  if (!w) return 0;
  const auto& level = Level(w->parent);
  if (cmd == kHwndFirst) return level.empty() ? 0 : level.front();
  if (cmd == kHwndNext) {
    if (!positionsValid_) {
      auto number = [this](const std::vector<Hwnd>& list) {
        for (std::size_t i = 0; i < list.size(); ++i) windows_[list[i]].position = i;
      };
      number(topLevel_);
      for (auto& entry : windows_) number(entry.second.children);
      positionsValid_ = true;
    }
    const std::size_t next = w->position + 1;
    return next < level.size() ? level[next] : 0;
  }
  return 0;
}

bool Desktop::IsWindow(Hwnd window) {
  Enter("IsWindow", window);
  return Find(window) != nullptr;
}

int Desktop::GetWindowTextA(Hwnd window, char* buffer, int size) {
  Enter("GetWindowTextA", window);
  Window* w = Find(window);
  if (!w) {
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  return CopyText(w->params.title, buffer, size);
}

int Desktop::GetClassNameA(Hwnd window, char* buffer, int size) {
  Enter("GetClassNameA", window);
  Window* w = Find(window);
  return w ? CopyText(w->params.className, buffer, size) : 0;
}

bool Desktop::EnumChildWindows(Hwnd parent, EnumProc proc, std::intptr_t value) {
  Enter("EnumChildWindows", parent);
  if (!Find(parent)) return false;
  // Like user32, take the list first: the callback may change the desktop.
  std::vector<Hwnd> all;
  Descendants(parent, all);
  if (reverseChildEnumeration) std::reverse(all.begin(), all.end());
  for (Hwnd child : all) {
    if (!Find(child)) continue;
    if (!proc(child, value)) break;
  }
  return !failChildEnumeration;
}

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
  if (!w) return;
  if (cmd == kSwHide) w->params.visible = false;
  if (cmd == kSwShowNormal) {
    w->params.visible = true;
    w->params.zoomed = false;
  }
}

}  // namespace os::sim
