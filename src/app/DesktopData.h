#pragma once
// The desktop as data: every window with its properties in the tree's order, the processes and
// the program's own modules; written and read as JSON, and compared with an earlier reading.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "os/snapshots.h"
#include "os/system.h"

namespace DesktopData {

struct WindowData {
  os::Hwnd handle = 0;
  std::string nodeText;           // as the tree names it
  std::string title, className;   // UTF-8
  std::optional<std::string> text;  // by WM_GETTEXT, UTF-8; none: its program did not answer
  std::uint32_t processId = 0, threadId = 0, style = 0, exStyle = 0, id = 0;
  os::Rect window{}, client{};
  os::Hwnd owner = 0;
  bool visible = false, enabled = false, minimized = false, maximized = false, unicode = false;
  std::vector<WindowData> children;  // in the tree's order
};

struct Desktop {
  std::string taken;  // ISO 8601, UTC
  std::vector<WindowData> windows;
  std::vector<os::ProcessEntry32> processes;
  std::vector<os::ModuleEntry32> modules;
};

struct ReadOptions {
  bool texts = true;      // ask each window for its text (a message to its program)
  bool nodeTexts = true;  // the tree's 8-bit names
  bool records = true;    // the processes and modules
  // What a mark does not compare: control ID, client rectangle, minimized, maximized, Unicode,
  // and the process and thread of any but a top-level window. Without them, visible and
  // enabled are taken from the styles read.
  bool details = true;
  // An earlier reading whose windows' classes are taken as they were: a window's class is
  // fixed when it is made, and asking another program's window for it costs two calls.
  const Desktop* since = nullptr;
  // A process whose top-level windows are left out, unread (0: none).
  std::uint32_t leaveOut = 0;
};

constexpr unsigned kTextWaitMs = 200;  // as the properties dialog waits
constexpr int kLongestText = 65536;    // UTF-16 units of a window's text

// A window that goes while it is read is left out with its children; the windows of a program
// that did not answer once are not asked for their text again. Without details a window
// is read as whole when its rectangle, read last, is, and each child's parent is its
// GetAncestor parent (one call, where GetParent makes two); the top-level windows are then
// read by a few threads at once.
Desktop Read(const ReadOptions& options = {});  // from the application's system

// The document, UTF-8 without a byte-order mark.
std::string ToJson(const Desktop& desktop);
// Reads a document ToJson wrote; on failure gives none and says why in error.
std::optional<Desktop> FromJson(const std::string& json, std::string& error);

// One window that appeared ('+'), vanished ('-') or changed ('~'), with the changed properties
// as "name: old -> new".
struct Change {
  char kind = '~';
  os::Hwnd handle = 0;
  std::string text;  // title \ class \ handle, as the newer reading has it
  std::vector<std::string> details;
};
struct Changes {
  int appeared = 0, vanished = 0, changed = 0;
  std::vector<Change> list;  // the newer tree's order; vanished windows where they were
};
// What a mark records of each window is compared: parent, owner, title, class, rectangle,
// visible, enabled and styles.
Changes Compare(const Desktop& older, const Desktop& newer);
// "(left, top) - (right, bottom)", as a change of rectangle and the properties show it.
std::string RectText(const os::Rect& r);
// The counts on a line, then a line for each change, each detail indented; CR LF line ends
// when crlf, else LF.
std::string ChangesText(const Changes& changes, bool crlf);

// Every window node's text on a line, two blanks a level, under the three roots in the order
// "Update" leaves them: "Modules", "Windows", "Processes", all loaded.
std::string TreeText(const Desktop& desktop);

}  // namespace DesktopData
