#pragma once
// The end-to-end driver: starts the real kestrova.exe and works it from outside, as a user
// does, through the messages any other program may send it; and reads the desktop on its own,
// so that a test can compare what the program shows with what is there.
//
// Use a Program, a Process and a WindowThread from one thread (the test's). Every wait is
// bounded; a timeout, a failed call or the program's unexpected end throws DriverError.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "resource.h"  // the main form's control ids

namespace e2e {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// Everything the driver cannot do, with what it was trying to do.
class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The path of the kestrova.exe under test, as the test binary's main() was given it.
const std::string& KestrovaPath();
void SetKestrovaPath(std::string path);

// A path as Windows programs take it: a Unix path under Wine becomes its DOS form
// ("/work/x.exe" to "Z:\work\x.exe"), a relative one becomes absolute.
std::string WindowsPath(const std::string& path);

// The ten labels of the main form, in id order.
inline constexpr int kLabelIds[] = {IDC_LBLLEFT,      IDC_MAXLABEL,        IDC_VISIBILTYLABEL,
                                    IDC_ENABLEDLABEL, IDC_CLASSLABEL,      IDC_CHILDCOUNTLABEL,
                                    IDC_CAPTIONLABEL, IDC_LBLTOP,          IDC_LBLWIDTH,
                                    IDC_LBLHEIGHT};

// Owns a kernel handle (process, thread, event); closes it once.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle)
      : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept;
  UniqueHandle& operator=(UniqueHandle&& other) noexcept;
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Reset();

 private:
  HANDLE handle_ = nullptr;
};

// ---- The desktop, read independently of the program ----

// A handle as the program writes it: the 32 bits as a signed decimal ("-5" for 0xFFFFFFFB).
std::string HandleText(HWND window);
// The title (read with a buffer of 256, so at most 255 characters) and the class name (read
// with 79, so at most 78), with GetWindowTextA and GetClassNameA as any program reads them.
std::string WindowTitle(HWND window);
std::string WindowClass(HWND window);
// The text the "Windows" branch gives a window: "Title \ Class \ handle", "No Title" for an
// empty title.
std::string NodeText(HWND window);
// The same three read with GetWindowTextW and GetClassNameW (the same buffers, counted in
// UTF-16 units; a surrogate pair a full buffer would cut is left out), in UTF-8.
std::string WindowTitleW(HWND window);
std::string WindowClassW(HWND window);
std::string NodeTextW(HWND window);
// UTF-8 and UTF-16, and UTF-16 as the ANSI code page gives it ("?" for what it cannot hold).
std::string Utf8(std::wstring_view text);
std::wstring Utf16(std::string_view text);
std::string Ansi(std::wstring_view text);
// The "name: value" lines of a text (the properties dialog's, CR LF between lines), by name.
std::map<std::string, std::string> Lines(const std::string& text);
// The top-level windows in Z order from the top (GetWindow from the desktop's first child).
std::vector<HWND> TopLevelWindows();
// The direct children of a window in Z order (GetWindow GW_CHILD, then GW_HWNDNEXT).
std::vector<HWND> ChildWindows(HWND parent);
// The child window of `parent`, at any depth, with a control id; null when there is none.
HWND FindControl(HWND parent, int id);
// The top-level windows of one process with a class name (all of its windows for an empty one).
std::vector<HWND> WindowsOfProcess(DWORD processId, std::string_view className = {});
// The threads a process has now, from a Toolhelp32 snapshot of the driver's own.
int ThreadCount(DWORD processId);
// Brings a top-level window to the front and waits until it has the foreground; throws, naming
// the window that has it instead, when it does not come within the time.
void BringToFront(HWND window, Millis timeout = 20s);
// Real input, as a user gives it (SendInput). It goes to the foreground window, so `window` is
// brought to the front first (BringToFront). A chord: the keys pressed in order, released in
// reverse ({VK_CONTROL, 'P'}). Nothing tells when the program has taken it in: a test waits for
// what the keys do.
void SendKeys(HWND window, std::initializer_list<WORD> chord);
void SendPointerMove(POINT screen);
void SendClick(POINT screen);  // the left button, at the point
void SendButton(POINT screen, bool down);  // the left button pressed or let go, at the point

// The text on the clipboard ("" when it holds none): CF_TEXT, and CF_UNICODETEXT in UTF-8.
// 8-bit text put on the clipboard by the driver, as another program puts it there.
void SetClipboardText(const std::string& text);
std::string ClipboardText();
std::string ClipboardTextW();
// The outer rectangle of a window on the screen, and its middle.
RECT ScreenRect(HWND window);
POINT Middle(const RECT& r);

// ---- The program's tree, as read from its control ----

struct TreeNode {
  HTREEITEM item = nullptr;
  std::string text;
  int image = -1;
  int selectedImage = -1;
  bool expanded = false;
  std::vector<TreeNode> children;

  // The first child with this text, or null.
  const TreeNode* Child(std::string_view childText) const;
  // The child whose text ends in " \ <handle>": the node of that window, or null.
  const TreeNode* ChildFor(HWND window) const;
  std::vector<std::string> ChildTexts() const;
};

struct Tree {
  std::vector<TreeNode> roots;
  HTREEITEM selected = nullptr;  // the control's selection (TVGN_CARET), null for none

  const TreeNode* Root(std::string_view text) const;
  std::vector<std::string> RootTexts() const;
  // Every node, roots included.
  std::size_t Count() const;
  // The node of an item, or null.
  const TreeNode* Find(HTREEITEM item) const;
};

// A message box shown by the program.
struct MessageBoxInfo {
  HWND window = nullptr;
  HWND owner = nullptr;
  std::string caption;
  std::string text;
};

// ---- Processes ----

// A process started by the driver. Ends it (TerminateProcess) on destruction if it still runs,
// unless Detach() was called; releases its handles in every case.
class Process {
 public:
  Process() = default;
  // Starts `commandLine` (searched on the path like any command) in `folder`, or in the
  // current folder when it is empty.
  explicit Process(const std::string& commandLine, const std::string& folder = {});
  Process(Process&&) noexcept = default;
  Process& operator=(Process&&) noexcept = default;
  ~Process();

  DWORD Id() const { return id_; }
  HANDLE Handle() const { return process_.Get(); }
  bool Running() const;
  // Waits for a visible top-level window of this process with the class name.
  HWND WaitForWindow(std::string_view className, Millis timeout = 20s) const;
  // Waits for the end; its exit code, or none on timeout.
  std::optional<DWORD> WaitForExit(Millis timeout) const;
  void Terminate();
  // Leaves the process running when this object goes.
  void Detach();

 private:
  UniqueHandle process_;
  DWORD id_ = 0;
  bool detached_ = false;
};

// Lets the thread that calls it answer the messages other threads send it while it waits, for
// at most `duration`.
void PumpFor(Millis duration);

// Starts a Unix program by its path under Wine (chattr, xdotool), without waiting: Wine hands
// back no process to wait on. False when it could not be started.
bool StartUnixProgram(std::string commandLine);

// Holds the thread of a window still, as a debugger or kill -STOP does, until this goes.
class StoppedThread {
 public:
  explicit StoppedThread(HWND window);
  StoppedThread(const StoppedThread&) = delete;
  StoppedThread& operator=(const StoppedThread&) = delete;
  ~StoppedThread() { ResumeThread(thread_.Get()); }

 private:
  UniqueHandle thread_;
};

// ---- The program ----

struct LaunchOptions {
  // Copy the exe into a fresh temporary folder and start it there, so that no settings file
  // exists; false starts it where it is.
  bool freshFolder = true;
  // How long any one step may take before the driver gives up.
  Millis timeout = 20s;
};

class Program {
 public:
  // Starts the program and waits for its main window ("TKestrovaWindow", "Kestrova") and for
  // its thread to be idle.
  explicit Program(const std::string& exePath, LaunchOptions options = {});
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  // Terminates the program if it still runs (Close() is the orderly end), frees everything,
  // removes the fresh folder.
  ~Program();

  DWORD ProcessId() const { return process_.Id(); }
  HANDLE ProcessHandle() const { return process_.Handle(); }
  HWND MainWindow() const { return main_; }
  // The folder the exe runs from (the fresh one, or the exe's own) and the exe's full path.
  const std::string& Folder() const { return folder_; }
  const std::string& ExePath() const { return exe_; }
  // The control of the main form with this id; throws when there is none.
  HWND Control(int id) const;

  // Returns once the program has handled every action the driver sent it, and every message
  // posted to it before this call, by the driver or by the program itself (a mark posted
  // behind them has been taken). Not typed input, which goes by another queue, and a handler
  // that dispatches messages itself ("Update") takes the mark halfway. (WaitForInputIdle is no
  // help under Wine.) Throws if a message box is up.
  void WaitIdle();

  // The user's actions. Each returns once the program has handled it, or with the message box
  // that the program showed while handling it (the action then goes on when the box is
  // dismissed). Each is sent, not posted, and waited for by its reply (SendMessageCallback):
  // "Update" processes pending messages halfway, so only the reply tells that it has ended.
  // Presses an enabled, visible button (BM_CLICK); throws when the button is disabled.
  std::optional<MessageBoxInfo> Press(int buttonId);
  // Queues a click on a button (posts BM_CLICK) and returns at once, as input that arrives
  // while the program is busy. Nothing tells when it has been handled: a test waits for
  // something it causes (the program's end, say), not with WaitIdle, which a handler that
  // processes messages itself answers halfway.
  void PostClick(int buttonId);
  // Makes a node the selection (TVM_SELECTITEM with TVGN_CARET), which the control reports as
  // a selection change, as when the user moves the selection.
  std::optional<MessageBoxInfo> Select(HTREEITEM item);
  // A left click on the node's text: the control reports a click and, for another node, a
  // selection change.
  std::optional<MessageBoxInfo> Click(HTREEITEM item);
  // Selects the node and presses the "+" key on it, which opens it and reports the
  // expansion every time (TVM_EXPAND would report it the first time only).
  std::optional<MessageBoxInfo> Open(HTREEITEM item);
  // Selects the node and presses "-", which closes it.
  std::optional<MessageBoxInfo> Collapse(HTREEITEM item);
  // A left click on the node's [+] or [-] button, which opens or closes it and leaves the
  // selection to the control.
  std::optional<MessageBoxInfo> ClickButton(HTREEITEM item);
  // Real key input (SendInput): brings the main window to the foreground (BringToFront), then
  // presses and releases each key in turn. Returns once the keys are sent; the program gets
  // them after.
  void PressKeys(const std::vector<WORD>& virtualKeys);
  // The window of the program's thread that has the keyboard focus, or null.
  HWND Focus() const;
  // Scrolls the node into view; the screen rectangle of its text.
  RECT ItemScreenRect(HTREEITEM item);

  // Real input, as a user gives it (SendInput), which goes to the foreground window: the main
  // window is brought to the front first, and the keys are sent only once it is there. A
  // chord: the keys pressed in order, released in reverse ({VK_CONTROL, 'P'}). Each returns
  // once the input is sent: nothing tells when the program has taken it, so a test waits for
  // what the input does.
  void PressKeys(std::initializer_list<WORD> chord);
  void MovePointer(POINT screen);
  void ClickPointer(POINT screen);
  // Whether a window of the program has the mouse captured, as a pick has.
  bool Capturing() const;
  // Waits until the condition holds, pumping this thread's messages meanwhile; false when it
  // still does not after the launch timeout.
  bool WaitUntil(const std::function<bool()>& condition);
  bool WaitUntil(const std::function<bool()>& condition, Millis timeout);
  // The program's Find dialog, if it is open.
  HWND FindDialog() const;

  // A window's text as it answers WM_GETTEXT (a label, a button, the form).
  std::string Text(HWND window) const;
  std::string Text(int controlId) const { return Text(Control(controlId)); }
  // The same asked with the W message, in UTF-8.
  std::string TextW(HWND window) const;
  std::string TextW(int controlId) const { return TextW(Control(controlId)); }
  bool IsEnabled(int controlId) const { return IsWindowEnabled(Control(controlId)) != 0; }

  // The whole tree in one pass: item handles, texts, images, expanded state, children in
  // order, and the selection. Remote reads are batched and queries sent many at a time, so
  // 3,000 items take about a second under Wine.
  // wide: the texts asked with TVM_GETITEMW, in UTF-8; otherwise with TVM_GETITEMA.
  Tree ReadTree(bool wide = false);

  // A visible message box of the program, if one is up.
  std::optional<MessageBoxInfo> FindMessageBox() const;
  // Waits for one to appear.
  MessageBoxInfo WaitForMessageBox();
  // Presses its OK (or Cancel) button as a user does, once it is in front (under Wine, its key
  // on the X display once the display's keyboard is the box's), and waits until it has gone and
  // the action that showed it has finished; gives the next message box if that action showed
  // another.
  std::optional<MessageBoxInfo> Dismiss(const MessageBoxInfo& box);

  // Asks the program to close (WM_CLOSE, as the title bar's close button does) and waits for
  // its end, or for a message box it shows instead.
  std::optional<MessageBoxInfo> RequestClose();
  // RequestClose, expecting the end: throws if a message box came instead. The exit code.
  DWORD Close();
  std::optional<DWORD> ExitCode() const;
  bool Running() const { return process_.Running(); }
  // Leaves the program running when this object goes (for tools that start it for a person).
  void Detach();

 private:
  // Sends a message whose reply tells that the program has handled it, and waits for the
  // reply, or for a message box of the program.
  std::optional<MessageBoxInfo> SendAndWait(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            const char* what);
  std::optional<MessageBoxInfo> WaitForReplies(const char* what);
  std::optional<MessageBoxInfo> WaitForPosted(const char* what);
  LRESULT SendQuery(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const;
  RECT ItemRect(HTREEITEM item);  // scrolled into view; of its text, in the tree's client area
  // Sends messages that only read, many at a time; their results in order.
  struct Query {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<LRESULT> SendQueries(HWND window, const std::vector<Query>& queries);
  void ThrowIfEnded(const char* what) const;

  // A folder of our own, removed with what it holds when the program has gone.
  class FreshFolder {
   public:
    FreshFolder() = default;
    FreshFolder(const FreshFolder&) = delete;
    FreshFolder& operator=(const FreshFolder&) = delete;
    ~FreshFolder();
    void Create();
    void Keep() { path_.clear(); }
    const std::string& Path() const { return path_; }

   private:
    std::string path_;
  };

  LaunchOptions options_;
  FreshFolder fresh_;  // declared before process_, so that the process goes first
  std::string folder_;
  std::string exe_;
  Process process_;
  HWND main_ = nullptr;
  std::vector<ULONG_PTR> pending_;  // replies not yet received
};

// ---- Files that cannot be written ----

// The Unix path of a Windows path under Wine; empty on Windows.
std::string UnixPath(const std::string& path);

// Under Wine, as root, neither a read-only attribute nor a folder's permissions stop a write;
// an immutable file or folder (chattr +i, ext4 here) does. Makes a file or a folder immutable
// and mutable again when this goes. Inactive on Windows, which has no chattr, and where chattr
// is refused.
class Immutable {
 public:
  explicit Immutable(std::string path);
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  ~Immutable();
  bool Active() const { return active_; }
  static bool UnderWine();

 private:
  // Whether a folder takes a new file, or a file opens for writing.
  bool Writable() const;
  bool Chattr(const char* flag, bool writable);

  std::string path_;
  std::string unixPath_;
  bool folder_ = false;
  bool active_ = false;
};

// ---- Windows of the test's own ----

// What a test window looks like. Rectangles are outer ones, in screen coordinates for a
// top-level window and in the parent's client coordinates for a child.
struct WindowParams {
  std::string className = "KestrovaE2EWindow";
  std::string title;
  DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  int x = 0, y = 0, width = 100, height = 100;
  HWND parent = nullptr;
  int id = 0;  // control id of a child
};

// A thread that owns the test's windows and keeps answering their messages. The program
// under test asks them for their texts and shows or hides them, which sends messages to the
// owning thread, so that thread must never be blocked while the test waits on the program.
class WindowThread {
 public:
  WindowThread();
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;
  // Destroys every window it created and unregisters their classes; ends the thread.
  ~WindowThread();

  // Runs `work` on the thread and returns when it has run; an exception it throws is thrown
  // here.
  void Run(const std::function<void()>& work);
  // Creates a window on the thread (registering its class on first use).
  HWND Create(const WindowParams& params);

 private:
  static DWORD WINAPI Main(void* self);
  static LRESULT CALLBACK RunProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  UniqueHandle thread_;
  UniqueHandle ready_;
  HWND runner_ = nullptr;  // message-only window that runs work sent to it
  std::vector<HWND> windows_;
  std::vector<std::string> classes_;
};

// ---- A suite's scene ----

// What a suite that shares one program works on: windows of the test's own, on a thread of
// their own and made before the program starts, so that its first "Update" lists them;
// notepad, for a real program's windows, when asked for; and the program. It ends the other
// way round: the program first, then notepad, then the windows. A suite's scene derives from
// this, makes its windows in its constructor and then calls Start (scene.h runs one around a
// suite).
class Scene {
 public:
  enum class Notepad { no, yes };
  // Starts notepad, when asked for, and the thread of the windows.
  explicit Scene(Notepad notepad = Notepad::no);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  virtual ~Scene();

  // Starts the program, and waits for notepad's window with its text area.
  void Start();
  Program& program() const;
  bool Started() const { return program_ != nullptr; }
  HWND NotepadWindow() const { return notepadWindow_; }

  WindowThread windows;

 private:
  std::optional<Process> notepad_;
  HWND notepadWindow_ = nullptr;
  std::unique_ptr<Program> program_;
};

}  // namespace e2e
