/*
 * Plays the user and the observer for a program running in another process: it starts the program,
 * sends its windows messages or real input, and reads its state back as plain values. Program is
 * the centre. It owns a Process, sends through SendQuery when a plain answer is wanted, and
 * through SendAndWait when the action may open a message box that holds up the reply. Replies land
 * in a map shared by the whole driver, and arrive while the sending thread pumps, so the wait
 * loops here pump, check for the program's end and compare a deadline. Failures are thrown as
 * DriverError.
 */
#include "driver.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Empty until SetKestrovaPath is called; Scene::Start launches whatever path is here at that
// moment.
std::string g_kestrovaPath;

// Call it straight after the failing call: it reads the thread's last error, which a later Windows
// call may overwrite.
std::string LastError(const std::string& what) {
  return what + " failed (error " + std::to_string(GetLastError()) + ")";
}

// Negative durations become 0. Cast as they are, -1 ms would turn into 0xFFFFFFFF, which Windows
// takes as INFINITE.
DWORD ToTimeout(Millis duration) {
  return static_cast<DWORD>(std::max<Millis::rep>(0, duration.count()));
}

// Handles the messages waiting for this thread: sent ones, and the replies to our
// SendMessageCallback calls, which arrive as such.
void PumpWaiting() {
  MSG msg;
  // With a null window the peek covers the thread's windows and its thread messages alike, and it
  // returns at once when the queue is empty.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Waits up to `timeout` for input to this thread or for `handle` to be signalled.
void WaitABit(HANDLE handle, DWORD timeout) {
  // Why the wait ended is not reported, so callers loop and look again. They pump first, because
  // input that an earlier peek has already seen does not wake this wait. With a null handle the
  // count is 0, and input or the timeout ends it.
  MsgWaitForMultipleObjects(handle ? 1 : 0, handle ? &handle : nullptr, FALSE, timeout,
                            QS_ALLINPUT);
}

// Replies to SendMessageCallback: the callback runs on the sending thread while it pumps.
// The results of replies that came, by id, to be taken by the Program that sent them; a reply
// that comes after its Program has gone is left here, harmless.
std::mutex g_replyMutex;
std::unordered_map<ULONG_PTR, LRESULT> g_replies;
// Guarded by g_replyMutex like the map. One counter serves all Program objects, so replies meant
// for two of them cannot be mixed up.
ULONG_PTR g_nextReply = 1;

// The id is the value given to SendMessageCallbackA, and is what ties a result to its query.
// Storing the result here, not in the sender's own memory, means a late reply cannot write to a
// vector that has gone.
VOID CALLBACK OnReply(HWND, UINT, ULONG_PTR id, LRESULT result) {
  std::lock_guard<std::mutex> lock(g_replyMutex);
  g_replies[id] = result;
}

ULONG_PTR NewReplyId() {
  std::lock_guard<std::mutex> lock(g_replyMutex);
  return g_nextReply++;
}

// Takes a reply out of the map, so a second call with the same id gives false. False otherwise
// means that the reply has not come yet. WaitForReplies passes no result pointer, since it needs
// to know of the arrival alone.
bool TakeReply(ULONG_PTR id, LRESULT* result = nullptr) {
  std::lock_guard<std::mutex> lock(g_replyMutex);
  auto it = g_replies.find(id);
  if (it == g_replies.end()) return false;
  if (result) *result = it->second;
  g_replies.erase(it);
  return true;
}

// Memory in another process; freed with the object.
class RemoteMemory {
 public:
  // Borrows the process handle, which must stay open as long as this object lives. When the
  // allocation fails the constructor throws, so the destructor does not run on a null address.
  RemoteMemory(HANDLE process, std::size_t size) : process_(process) {
    address_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!address_) throw DriverError(LastError("VirtualAllocEx"));
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;
  ~RemoteMemory() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }

  // The address is valid in the other process, not here: pass it in messages or to Write and Read,
  // but do not dereference it.
  std::uintptr_t Address(std::size_t offset = 0) const {
    return reinterpret_cast<std::uintptr_t>(address_) + offset;
  }
  // A partial copy counts as failure, here and in Read. Neither compares offset and size with the
  // allocation; the caller keeps within it.
  void Write(std::size_t offset, const void* data, std::size_t size) {
    SIZE_T written = 0;
    if (!WriteProcessMemory(process_, reinterpret_cast<void*>(Address(offset)), data, size,
                            &written) ||
        written != size)
      throw DriverError(LastError("WriteProcessMemory"));
  }
  void Read(std::size_t offset, void* data, std::size_t size) const {
    SIZE_T read = 0;
    if (!ReadProcessMemory(process_, reinterpret_cast<const void*>(Address(offset)), data, size,
                           &read) ||
        read != size)
      throw DriverError(LastError("ReadProcessMemory"));
  }

 private:
  HANDLE process_;
  void* address_ = nullptr;
};

// The size test comes first because the subtraction is unsigned: a 2-character text with a
// 5-character suffix would wrap to a huge position.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Adds to count without resetting it, so Tree::Count can run it over several roots with one total.
void CountNodes(const TreeNode& node, std::size_t& count) {
  ++count;
  for (const TreeNode& child : node.children) CountNodes(child, count);
}

// Depth first, a node before its children. The pointer leads into the vectors searched, so it
// holds only while that tree is neither changed nor destroyed.
const TreeNode* FindNode(const std::vector<TreeNode>& nodes, HTREEITEM item) {
  for (const TreeNode& node : nodes) {
    if (node.item == item) return &node;
    if (const TreeNode* found = FindNode(node.children, item)) return found;
  }
  return nullptr;
}

// Removes a folder and what it holds; a file may stay locked for a moment after its process
// ended, so it tries again for a while.
void RemoveFolder(const std::string& folder) {
  // Fifty rounds with 20 ms between them give about one second; after that it returns without an
  // error, since it also runs from a destructor.
  for (int attempt = 0; attempt < 50; ++attempt) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") {
          const std::string path = folder + "\\" + name;
          // DeleteFileA refuses a read-only file, so the attribute is cleared first.
          SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(path.c_str());
        }
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
    // A folder that is already gone counts as removed.
    if (RemoveDirectoryA(folder.c_str()) ||
        GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
      return;
    Sleep(20);
  }
}

}  // namespace

const std::string& KestrovaPath() { return g_kestrovaPath; }
void SetKestrovaPath(std::string path) { g_kestrovaPath = std::move(path); }

// Gives a full Windows path. A path starting with "/" goes through Wine's conversion when that
// exists; if it is missing or fails, the path falls through to GetFullPathNameA like any other.
std::string WindowsPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') {
    // Wine's own conversion of a Unix path; absent on Windows, where no path starts so.
    using ToDos = WCHAR*(CDECL*)(const char*);
    auto toDos = reinterpret_cast<ToDos>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    if (toDos) {
      if (WCHAR* wide = toDos(path.c_str())) {
        char buffer[MAX_PATH * 2] = {};
        // The length -1 makes the terminator part of the conversion, so a successful n is at least
        // 1 and 0 means failure.
        const int n =
            WideCharToMultiByte(CP_ACP, 0, wide, -1, buffer, sizeof buffer, nullptr, nullptr);
        // Wine's function hands over a string from the process heap, which the caller has to free;
        // it has been converted into buffer by now.
        HeapFree(GetProcessHeap(), 0, wide);
        if (n > 0) return buffer;
      }
    }
  }
  char buffer[MAX_PATH * 2] = {};
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  // When the buffer is too small, GetFullPathNameA returns the size it needs, so a large n is a
  // failure as well as 0.
  if (n == 0 || n >= sizeof buffer) throw DriverError(LastError("GetFullPathNameA " + path));
  return buffer;
}

// ---- UniqueHandle ----

UniqueHandle::UniqueHandle(UniqueHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

UniqueHandle& UniqueHandle::operator=(UniqueHandle&& other) noexcept {
  // Without this test, assigning an object to itself would close its handle and leave it empty.
  if (this != &other) {
    Reset();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void UniqueHandle::Reset() {
  // The member is cleared before the handle is closed, so another Reset, or the move that follows
  // in operator=, finds nothing to close twice.
  if (handle_) CloseHandle(std::exchange(handle_, nullptr));
}

// ---- The desktop ----

std::string HandleText(HWND window) {
  return std::to_string(static_cast<std::int32_t>(
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window))));
}

// Reads up to 255 characters and the terminator. On failure the zeroed buffer gives an empty
// title, which NodeText then shows as "No Title".
std::string WindowTitle(HWND window) {
  char buffer[256] = {};
  GetWindowTextA(window, buffer, 256);
  return buffer;
}

std::string WindowClass(HWND window) {
  char buffer[80] = {};
  // The limit of 79 includes the terminator, so a class name is cut after 78 characters;
  // WindowClassW cuts at the same length.
  GetClassNameA(window, buffer, 79);
  return buffer;
}

std::string NodeText(HWND window) {
  std::string title = WindowTitle(window);
  if (title.empty()) title = "No Title";
  return title + " \\ " + WindowClass(window) + " \\ " + HandleText(window);
}

namespace {

// Converts in two calls, one for the size and one to fill. The length is passed explicitly, so no
// terminator is counted and zeros inside the text survive. Empty text returns early because the
// Windows call treats a length of 0 as an error.
std::string Narrow(UINT codePage, std::wstring_view text) {
  if (text.empty()) return {};
  const int n = static_cast<int>(text.size());
  std::string out(static_cast<std::size_t>(
                      WideCharToMultiByte(codePage, 0, text.data(), n, nullptr, 0, nullptr, nullptr)),
                  '\0');
  WideCharToMultiByte(codePage, 0, text.data(), n, out.data(), static_cast<int>(out.size()),
                      nullptr, nullptr);
  return out;
}

}  // namespace

std::string Utf8(std::wstring_view text) { return Narrow(CP_UTF8, text); }

// The reverse of Utf8, with the same two calls and the same early return for empty text.
std::wstring Utf16(std::string_view text) {
  if (text.empty()) return {};
  const int n = static_cast<int>(text.size());
  std::wstring out(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), n, nullptr, 0)),
                   L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), n, out.data(), static_cast<int>(out.size()));
  return out;
}

std::string Ansi(std::wstring_view text) { return Narrow(CP_ACP, text); }

// Reads "key: value" lines ended by CR LF. The first ": " splits, so "a: b: c" gives key "a" with
// value "b: c". Lines without one are dropped, and a repeated key keeps its last value.
std::map<std::string, std::string> Lines(const std::string& text) {
  std::map<std::string, std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos) out[line.substr(0, colon)] = line.substr(colon + 2);
    // After a last line with no line end this is size + 2, which also ends the loop.
    at = end + 2;
  }
  return out;
}

namespace {

// Makes UTF-8 from a buffer that a W call has filled. When the text fills the buffer, a character
// made of two units may have been cut in half: with size 256, 255 units ending in 0xD83D lose that
// last unit, and 254 are converted. Left in, the lone half would not convert to a valid character.
std::string WideRead(int length, const wchar_t* buffer, int size) {
  std::wstring_view read(buffer, static_cast<std::size_t>(std::clamp(length, 0, size - 1)));
  if (static_cast<int>(read.size()) == size - 1 && !read.empty() && read.back() >= 0xD800 &&
      read.back() < 0xDC00)
    read.remove_suffix(1);
  return Utf8(read);
}

}  // namespace

std::string WindowTitleW(HWND window) {
  wchar_t buffer[256] = {};
  return WideRead(GetWindowTextW(window, buffer, 256), buffer, 256);
}

std::string WindowClassW(HWND window) {
  wchar_t buffer[79] = {};
  return WideRead(GetClassNameW(window, buffer, 79), buffer, 79);
}

// As NodeText, but read through the W calls and returned as UTF-8, so characters outside the ANSI
// code page are kept.
std::string NodeTextW(HWND window) {
  std::string title = WindowTitleW(window);
  if (title.empty()) title = "No Title";
  return title + " \\ " + WindowClassW(window) + " \\ " + HandleText(window);
}

std::vector<HWND> TopLevelWindows() { return ChildWindows(GetDesktopWindow()); }

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> out;
  // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so the list runs from top
  // to bottom in Z order. Grandchildren are not included.
  for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) out.push_back(w);
  return out;
}

int ThreadCount(DWORD processId) {
  // The process id argument does not narrow a thread snapshot: it holds the threads of the whole
  // system, hence the test of the owner below.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  // Thread32First fails unless the size has been filled in.
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL ok = Thread32First(snapshot, &entry); ok; ok = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == processId) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

// An empty className matches every class. The order is that of TopLevelWindows, so callers that
// take the first match get the topmost window.
std::vector<HWND> WindowsOfProcess(DWORD processId, std::string_view className) {
  std::vector<HWND> out;
  for (HWND w : TopLevelWindows()) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == processId && (className.empty() || WindowClass(w) == className)) out.push_back(w);
  }
  return out;
}

namespace {

// Hands over the whole batch in one call, which keeps other input from coming between its parts. A
// smaller count in return means that some were not inserted.
void Send(std::vector<INPUT>& inputs) {
  if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
    throw DriverError(LastError("SendInput"));
}

INPUT PointerInput(POINT screen, DWORD flags) {
  // Absolute positions run from 0 to 65535 over the primary screen.
  INPUT in{};
  in.type = INPUT_MOUSE;
  // On a screen 1920 wide, x = 960 gives 960 * 65536 / 1920 = 32768. MulDiv keeps the product in
  // 64 bits and rounds the quotient.
  in.mi.dx = MulDiv(screen.x, 65536, GetSystemMetrics(SM_CXSCREEN));
  in.mi.dy = MulDiv(screen.y, 65536, GetSystemMetrics(SM_CYSCREEN));
  in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return in;
}

INPUT KeyInput(WORD key, DWORD flags) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = key;
  in.ki.dwFlags = flags;
  return in;
}

std::string Describe(HWND window) { return window ? NodeText(window) : std::string("no window"); }

}  // namespace

void BringToFront(HWND window, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  // Asked again now and then: under Wine the request goes through the X server and may be
  // overtaken by another window's.
  for (auto asked = Clock::time_point{}; GetForegroundWindow() != window;) {
    // The timeout is tested before another request is made, and the error names the window that
    // holds the foreground instead.
    if (Clock::now() > deadline)
      throw DriverError(Describe(window) + " did not come to the front: " +
                        Describe(GetForegroundWindow()) + " has the foreground");
    // asked starts at the clock's epoch, so the first pass does not sit out the 200 ms that later
    // requests are apart.
    if (Clock::now() - asked > 200ms) {
      SetForegroundWindow(window);
      asked = Clock::now();
    }
    PumpWaiting();
    WaitABit(nullptr, 5);
  }
}

// Presses the keys in order and releases them in reverse, as a hand does: {VK_CONTROL, 'F'}
// becomes Ctrl down, F down, F up, Ctrl up. The input goes to whichever window has the foreground,
// so the window is brought there first.
void SendKeys(HWND window, std::initializer_list<WORD> chord) {
  BringToFront(window);
  std::vector<INPUT> inputs;
  for (WORD key : chord) inputs.push_back(KeyInput(key, 0));
  for (auto it = chord.end(); it != chord.begin();) inputs.push_back(KeyInput(*--it, KEYEVENTF_KEYUP));
  Send(inputs);
}

void SendPointerMove(POINT screen) {
  std::vector<INPUT> inputs{PointerInput(screen, 0)};
  Send(inputs);
}

void SendClick(POINT screen) {
  std::vector<INPUT> inputs{PointerInput(screen, 0), PointerInput(screen, MOUSEEVENTF_LEFTDOWN),
                            PointerInput(screen, MOUSEEVENTF_LEFTUP)};
  Send(inputs);
}

// One half of a click, so that a test can drag: down at one point, SendPointerMove, up at another.
void SendButton(POINT screen, bool down) {
  std::vector<INPUT> inputs{PointerInput(screen, 0),
                            PointerInput(screen, down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP)};
  Send(inputs);
}

void SetClipboardText(const std::string& text) {
  if (!OpenClipboard(nullptr)) throw DriverError("cannot open the clipboard");
  EmptyClipboard();
  // The extra byte is for the terminating zero, which CF_TEXT data must have.
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    // Once SetClipboardData succeeds the system owns the memory and it must not be freed here;
    // after a failure it is still ours.
    if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);
  }
  CloseClipboard();
}

// Empty when the clipboard cannot be opened or holds no text. The data handle belongs to the
// clipboard, so the text is copied out before it closes and the handle is not freed.
std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) {
      text = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

std::string ClipboardTextW() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = Utf8(p);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

RECT ScreenRect(HWND window) {
  RECT r{};
  if (!GetWindowRect(window, &r)) throw DriverError(LastError("GetWindowRect"));
  return r;
}

POINT Middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// ---- Tree ----

const TreeNode* TreeNode::Child(std::string_view childText) const {
  // Texts need not be unique; the first match in tree order is returned.
  for (const TreeNode& child : children)
    if (child.text == childText) return &child;
  return nullptr;
}

const TreeNode* TreeNode::ChildFor(HWND window) const {
  const std::string suffix = " \\ " + HandleText(window);
  for (const TreeNode& child : children)
    if (EndsWith(child.text, suffix)) return &child;
  return nullptr;
}

std::vector<std::string> TreeNode::ChildTexts() const {
  std::vector<std::string> out;
  for (const TreeNode& child : children) out.push_back(child.text);
  return out;
}

const TreeNode* Tree::Root(std::string_view text) const {
  for (const TreeNode& root : roots)
    if (root.text == text) return &root;
  return nullptr;
}

std::vector<std::string> Tree::RootTexts() const {
  std::vector<std::string> out;
  for (const TreeNode& root : roots) out.push_back(root.text);
  return out;
}

std::size_t Tree::Count() const {
  std::size_t count = 0;
  for (const TreeNode& root : roots) CountNodes(root, count);
  return count;
}

const TreeNode* Tree::Find(HTREEITEM item) const { return FindNode(roots, item); }

// ---- Process ----

Process::Process(const std::string& commandLine, const std::string& folder) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  std::string line = commandLine;  // CreateProcessA may write into it
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &info))
    throw DriverError(LastError("CreateProcessA " + commandLine));
  CloseHandle(info.hThread);
  // Keeping the process handle open lets the exit code be read after the end, and keeps the system
  // from giving the id to another process meanwhile.
  process_ = UniqueHandle(info.hProcess);
  id_ = info.dwProcessId;
}

Process::~Process() {
  if (!detached_) Terminate();
}

// A process handle is signalled when the process ends, so a zero wait that times out means it is
// still running. False also when there is no handle.
bool Process::Running() const {
  return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

// Hidden windows do not count. The windows are looked at before the process, and the wait below
// includes the process handle, so an early end is reported promptly instead of after the timeout.
HWND Process::WaitForWindow(std::string_view className, Millis timeout) const {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    for (HWND w : WindowsOfProcess(id_, className))
      if (IsWindowVisible(w)) return w;
    if (!Running())
      throw DriverError("the process ended before showing a window of class " +
                        std::string(className));
    if (Clock::now() > deadline)
      throw DriverError("no window of class " + std::string(className) + " appeared");
    PumpWaiting();
    WaitABit(process_.Get(), 10);
  }
}

// Gives nothing on a timeout or without a handle. The code is read only after Running is false,
// because Windows reports a placeholder code for a live process. With 0 ms it still returns the
// code of a process that has ended.
std::optional<DWORD> Process::WaitForExit(Millis timeout) const {
  const auto deadline = Clock::now() + timeout;
  while (Running()) {
    if (Clock::now() > deadline) return std::nullopt;
    PumpWaiting();
    WaitABit(process_.Get(), 10);
  }
  DWORD code = 0;
  if (!process_ || !GetExitCodeProcess(process_.Get(), &code)) return std::nullopt;
  return code;
}

void Process::Terminate() {
  if (Running()) {
    TerminateProcess(process_.Get(), 1);
    // TerminateProcess only starts the end. Waiting for it, up to 5 s, gives the system time to
    // release the program's files before its folder is removed.
    WaitForSingleObject(process_.Get(), 5000);
  }
}

void Process::Detach() { detached_ = true; }

// Pumps at least once, even for a duration of 0. Input may wake the wait early, so the time left
// is worked out anew on each turn.
void PumpFor(Millis duration) {
  const auto deadline = Clock::now() + duration;
  for (;;) {
    PumpWaiting();
    const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
    if (left.count() <= 0) return;
    WaitABit(nullptr, ToTimeout(left));
  }
}

// Takes the command line by value because CreateProcessA may write into it. True says that the
// start succeeded, not how the program fared; callers watch for its effect.
bool StartUnixProgram(std::string commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  // For a Unix program Wine (8.0) succeeds with a null process handle and leaves the thread
  // handle and the ids as garbage off its own stack. Closing that "handle" once closed one of
  // Wine's own, after which GetSystemMetrics gave 0 x 0 to every later test: close the pair
  // only when the process handle is real.
  if (process.hProcess) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return true;
}

// Stops the thread that made the window, so messages sent to that thread's windows go unanswered
// meanwhile. For a window that does not exist the thread id is 0, opening it fails, and this
// throws.
StoppedThread::StoppedThread(HWND window)
    : thread_(OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(window, nullptr))) {
  if (!thread_ || SuspendThread(thread_.Get()) == static_cast<DWORD>(-1))
    throw DriverError("cannot stop the thread of " + NodeText(window));
}

// ---- Program ----

Program::FreshFolder::~FreshFolder() {
  if (!path_.empty()) RemoveFolder(path_);
}

void Program::FreshFolder::Create() {
  char temp[MAX_PATH] = {};
  if (!GetTempPathA(MAX_PATH, temp)) throw DriverError(LastError("GetTempPathA"));
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id tells apart test runs going on at the same time, and the counter tells apart
    // folders made within one clock tick.
    std::string candidate = std::string(temp) + "kestrova-e2e-" +
                            std::to_string(GetCurrentProcessId()) + "-" +
                            std::to_string(GetTickCount()) + "-" + std::to_string(++counter);
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      path_ = std::move(candidate);
      return;
    }
    // Another name helps only when this one is taken; other errors would come back for each of the
    // 100 attempts, so they are thrown at once.
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      throw DriverError(LastError("CreateDirectoryA " + candidate));
  }
  throw DriverError("no fresh folder could be made in " + std::string(temp));
}

// Returns once the main window shows and the program has settled. If a step throws, the members
// built so far are still destroyed, so a started program is ended and a fresh folder removed.
Program::Program(const std::string& exePath, LaunchOptions options) : options_(options) {
  exe_ = WindowsPath(exePath);
  if (options_.freshFolder) {
    fresh_.Create();
    folder_ = fresh_.Path();
    const std::string name = exe_.substr(exe_.find_last_of("\\/") + 1);
    const std::string copy = folder_ + "\\" + name;
    // TRUE makes the copy fail if the name exists already.
    if (!CopyFileA(exe_.c_str(), copy.c_str(), TRUE))
      throw DriverError(LastError("CopyFileA " + exe_ + " to " + copy));
    exe_ = copy;
  } else {
    folder_ = exe_.substr(0, exe_.find_last_of("\\/"));
  }
  // The quotes keep a path with blanks together as one argument; the program starts with its own
  // folder as the current one.
  process_ = Process("\"" + exe_ + "\"", folder_);
  main_ = process_.WaitForWindow("TKestrovaWindow", options_.timeout);
  WaitIdle();
}

// process_ goes before fresh_ (members are destroyed in reverse order): the program is ended
// first, then its folder removed.
Program::~Program() = default;

// The two go together: a program that runs on still needs the folder that holds its exe.
void Program::Detach() {
  process_.Detach();
  fresh_.Keep();
}

std::optional<DWORD> Program::ExitCode() const {
  if (process_.Running()) return std::nullopt;
  return process_.WaitForExit(0ms);
}

// The wait loops call this so that a crash is reported with its exit code, and not as a timeout.
// The text passed in completes "the program ended while ...".
void Program::ThrowIfEnded(const char* what) const {
  if (process_.Running()) return;
  const auto code = process_.WaitForExit(0ms);
  throw DriverError(std::string("the program ended (exit code ") +
                    (code ? std::to_string(*code) : std::string("unknown")) + ") while " + what);
}

namespace {
struct ControlSearch {
  int id;
  HWND found;
};
BOOL CALLBACK MatchControl(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<ControlSearch*>(param);
  // TRUE goes on to the next window and FALSE ends the enumeration, so the first window with the
  // id wins.
  if (GetDlgCtrlID(window) != search->id) return TRUE;
  search->found = window;
  return FALSE;
}
}  // namespace

// EnumChildWindows visits descendants at every depth, so a control inside a panel is found too,
// which GetDlgItem on the parent would miss. Null when there is none.
HWND FindControl(HWND parent, int id) {
  ControlSearch search{id, nullptr};
  EnumChildWindows(parent, MatchControl, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND Program::Control(int id) const {
  HWND found = FindControl(main_, id);
  if (!found) throw DriverError("the main form has no control " + std::to_string(id));
  return found;
}

// For messages that are answered without opening a message box: this blocks until the reply or the
// timeout. The tree view's own messages take pointers as they are, so for those lParam must hold
// an address in the program, from RemoteMemory.
LRESULT Program::SendQuery(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL,
                           ToTimeout(options_.timeout), &result)) {
    ThrowIfEnded("answering a message");
    throw DriverError("no answer to message " + std::to_string(message) + " within the timeout");
  }
  return static_cast<LRESULT>(result);
}

// The results stand in the order of the queries, in whatever order the replies come. With 300
// queries, 128 go out first, and as replies are taken the same number of new ones follow.
std::vector<LRESULT> Program::SendQueries(HWND window, const std::vector<Query>& queries) {
  // Many messages in flight at once: the program answers them back to back instead of
  // waiting for each round trip; a bounded number, so that its queue stays small.
  constexpr std::size_t kInFlight = 128;
  if (queries.size() == 1)
    return {SendQuery(window, queries[0].message, queries[0].wParam, queries[0].lParam)};
  std::vector<LRESULT> results(queries.size());
  std::vector<std::pair<ULONG_PTR, std::size_t>> waiting;  // reply id, index of the query
  std::size_t sent = 0;
  // Renewed whenever a reply comes, so the timeout limits the silence between replies and not the
  // whole batch.
  auto deadline = Clock::now() + options_.timeout;
  while (sent < queries.size() || !waiting.empty()) {
    for (; sent < queries.size() && waiting.size() < kInFlight; ++sent) {
      const Query& q = queries[sent];
      const ULONG_PTR id = NewReplyId();
      if (!SendMessageCallbackA(window, q.message, q.wParam, q.lParam, OnReply, id))
        throw DriverError(LastError("SendMessageCallbackA"));
      waiting.emplace_back(id, sent);
    }
    PumpWaiting();
    const std::size_t before = waiting.size();
    // The predicate does the work as well: taking a reply stores its result at the query's index,
    // and the entry is then dropped from the waiting list.
    std::erase_if(waiting, [&](const std::pair<ULONG_PTR, std::size_t>& w) {
      return TakeReply(w.first, &results[w.second]);
    });
    if (waiting.size() < before) {
      deadline = Clock::now() + options_.timeout;
      // Goes straight back to fill the freed places, without the wait below.
      continue;
    }
    ThrowIfEnded("answering queries");
    if (Clock::now() > deadline) throw DriverError("no answer to queries within the timeout");
    WaitABit(process_.Handle(), 1);
  }
  return results;
}

// Sends without blocking, because a handler that opens a message box does not reply until the box
// is closed. The driver can then find the box and return it, while the id stays in pending_ for a
// later wait. No value means that the action finished with no box showing.
std::optional<MessageBoxInfo> Program::SendAndWait(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam, const char* what) {
  const ULONG_PTR id = NewReplyId();
  if (!SendMessageCallbackA(window, message, wParam, lParam, OnReply, id))
    throw DriverError(LastError(std::string("SendMessageCallbackA, ") + what));
  pending_.push_back(id);
  return WaitForReplies(what);
}

std::optional<MessageBoxInfo> Program::WaitForReplies(const char* what) {
  const auto deadline = Clock::now() + options_.timeout;
  for (;;) {
    PumpWaiting();
    std::erase_if(pending_, [](ULONG_PTR id) { return TakeReply(id); });
    if (pending_.empty()) break;
    // A box is reported with replies still outstanding; they stay in pending_, and Dismiss waits
    // for them after closing the box.
    if (auto box = FindMessageBox()) return box;
    ThrowIfEnded(what);
    if (Clock::now() > deadline) throw DriverError(std::string("timed out while ") + what);
    WaitABit(process_.Handle(), 5);
  }
  // The replies alone are not enough: a handler may have posted further work to its own queue.
  return WaitForPosted(what);
}

// A mark posted behind everything posted so far, by the driver or by the program to itself,
// and waited for until the program has taken it: messages of a queue are taken in the order
// they were posted. (Sent messages are no mark: a thread answers them before it takes posted
// ones, and inside its handlers too.) The mark is the colour of the tree's insert mark, which
// the program never shows, set to another and back.
std::optional<MessageBoxInfo> Program::WaitForPosted(const char* what) {
  const HWND tree = Control(IDC_TV);
  const auto was = static_cast<COLORREF>(SendQuery(tree, TVM_GETINSERTMARKCOLOR, 0, 0));
  // Flipping one bit gives a colour sure to differ from the one just read, so seeing it proves
  // that the posted message was taken: 0x000000 becomes 0x000001.
  const COLORREF mark = was ^ 1;
  if (!PostMessageA(tree, TVM_SETINSERTMARKCOLOR, 0, static_cast<LPARAM>(mark)))
    throw DriverError(LastError(std::string("PostMessageA, ") + what));
  const auto deadline = Clock::now() + options_.timeout;
  while (static_cast<COLORREF>(SendQuery(tree, TVM_GETINSERTMARKCOLOR, 0, 0)) != mark) {
    if (auto box = FindMessageBox()) return box;
    ThrowIfEnded(what);
    if (Clock::now() > deadline) throw DriverError(std::string("timed out while ") + what);
    PumpWaiting();
    WaitABit(process_.Handle(), 1);
  }
  // Sent, not posted, so the old colour is back when this returns and the next call starts from
  // it.
  SendQuery(tree, TVM_SETINSERTMARKCOLOR, 0, static_cast<LPARAM>(was));
  // Work queued ahead of the mark may have opened a box since the loop last looked.
  if (auto box = FindMessageBox()) return box;
  return std::nullopt;
}

// With nothing pending this comes down to WaitForPosted. A message box is an error here, as nobody
// is there to handle it.
void Program::WaitIdle() {
  if (auto box = WaitForReplies("waiting until idle"))
    throw DriverError("a message box is up: " + box->caption + ": " + box->text);
}

std::optional<MessageBoxInfo> Program::Press(int buttonId) {
  HWND button = Control(buttonId);
  // A user could not press such a button, so the test fails here, before a message is sent.
  if (!IsWindowEnabled(button) || !IsWindowVisible(button))
    throw DriverError("button \"" + Text(button) + "\" cannot be pressed: it is " +
                      (IsWindowVisible(button) ? "disabled" : "hidden"));
  return SendAndWait(button, BM_CLICK, 0, 0, "pressing a button");
}

// Returns at once and leaves nothing in pending_; the caller waits for the effect itself, for
// example with WaitForMessageBox.
void Program::PostClick(int buttonId) {
  if (!PostMessageA(Control(buttonId), BM_CLICK, 0, 0))
    throw DriverError(LastError("PostMessageA"));
}

// The control notifies its parent of the change before it replies, so the program's own selection
// handler has run by the time the reply arrives.
std::optional<MessageBoxInfo> Program::Select(HTREEITEM item) {
  return SendAndWait(Control(IDC_TV), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item),
                     "selecting a node");
}

// The rectangle of the item's text in the tree's client coordinates. The item is scrolled into
// view first, opening its parents if need be, because the control gives no rectangle for an item
// that is out of view.
RECT Program::ItemRect(HTREEITEM item) {
  HWND tree = Control(IDC_TV);
  SendQuery(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  // TVM_GETITEMRECT takes the item in the rectangle it fills.
  RemoteMemory remote(process_.Handle(), sizeof(RECT));
  RECT rect = {};
  // The handle overlays the start of the rectangle: 8 of its 16 bytes in a 64-bit build, 4 in a
  // 32-bit one.
  std::memcpy(&rect, &item, sizeof item);
  remote.Write(0, &rect, sizeof rect);
  if (!SendQuery(tree, TVM_GETITEMRECT, TRUE, static_cast<LPARAM>(remote.Address())))
    throw DriverError("the node is not shown");
  remote.Read(0, &rect, sizeof rect);
  return rect;
}

RECT Program::ItemScreenRect(HTREEITEM item) {
  RECT rect = ItemRect(item);
  // The count 2 treats the rectangle as two points, its top left and bottom right corners.
  MapWindowPoints(Control(IDC_TV), nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::optional<MessageBoxInfo> Program::Click(HTREEITEM item) {
  HWND tree = Control(IDC_TV);
  const RECT rect = ItemRect(item);
  // The middle of the text, so that the click falls on the label and not on the button beside it.
  const LPARAM point = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  // The control handles a button press by looking for the release in its queue before it
  // reports anything, so the press is sent (its reply says the click has been handled) and
  // the release posted behind it.
  const ULONG_PTR id = NewReplyId();
  if (!SendMessageCallbackA(tree, WM_LBUTTONDOWN, MK_LBUTTON, point, OnReply, id))
    throw DriverError(LastError("SendMessageCallbackA, clicking a node"));
  pending_.push_back(id);
  PostMessageA(tree, WM_LBUTTONUP, 0, point);
  return WaitForReplies("clicking a node");
}

// The key acts on the selected node, hence the selection first. If selecting brings up a box, that
// box is returned and the node is not opened.
std::optional<MessageBoxInfo> Program::Open(HTREEITEM item) {
  if (auto box = Select(item)) return box;
  const LPARAM numpadPlus = 1 | (0x4E << 16);  // repeat count 1, scan code of numpad "+"
  return SendAndWait(Control(IDC_TV), WM_KEYDOWN, VK_ADD, numpadPlus, "opening a node");
}

std::optional<MessageBoxInfo> Program::ClickButton(HTREEITEM item) {
  HWND tree = Control(IDC_TV);
  SendQuery(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  // A long node's text may have scrolled the buttons out of sight, to the left.
  SendQuery(tree, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
  RemoteMemory remote(process_.Handle(), sizeof(TVHITTESTINFO));
  RECT rect = {};
  std::memcpy(&rect, &item, sizeof item);
  remote.Write(0, &rect, sizeof rect);
  if (!SendQuery(tree, TVM_GETITEMRECT, TRUE, static_cast<LPARAM>(remote.Address())))
    throw DriverError("the node whose button to click is not shown");
  remote.Read(0, &rect, sizeof rect);
  // The button lies left of the text, on the item's line: found by hit tests along it.
  const int y = (rect.top + rect.bottom) / 2;
  // Tries one pixel after another from the left edge, one round trip each, until the control
  // itself says that the point is on this item's button. A node without children has no button and
  // ends in the error below.
  for (int x = 0; x < rect.left; ++x) {
    TVHITTESTINFO hit = {};
    hit.pt = {x, y};
    // Written anew for each point, since the control puts its answer into the same structure.
    remote.Write(0, &hit, sizeof hit);
    SendQuery(tree, TVM_HITTEST, 0, static_cast<LPARAM>(remote.Address()));
    remote.Read(0, &hit, sizeof hit);
    if (hit.hItem != item || !(hit.flags & TVHT_ONITEMBUTTON)) continue;
    const LPARAM point = MAKELPARAM(x, y);
    const ULONG_PTR id = NewReplyId();
    if (!SendMessageCallbackA(tree, WM_LBUTTONDOWN, MK_LBUTTON, point, OnReply, id))
      throw DriverError(LastError("SendMessageCallbackA, clicking a node's button"));
    pending_.push_back(id);
    PostMessageA(tree, WM_LBUTTONUP, 0, point);
    return WaitForReplies("clicking a node's button");
  }
  throw DriverError("no button found left of the node's text, which starts at x = " +
                    std::to_string(rect.left));
}

// Types the keys one after another: Tab and Return become Tab down, Tab up, Return down, Return
// up. A braced list at the call chooses the other overload, which holds the keys together as a
// chord; pass a vector to get this one.
void Program::PressKeys(const std::vector<WORD>& virtualKeys) {
  BringToFront(main_, options_.timeout);
  std::vector<INPUT> inputs;
  for (WORD key : virtualKeys) {
    for (DWORD flags : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT input = {};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = key;
      input.ki.dwFlags = flags;
      inputs.push_back(input);
    }
  }
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  if (sent != inputs.size()) throw DriverError(LastError("SendInput"));
}

// GetFocus would tell about the driver's own thread, so the main window's thread is asked instead.
// Null when no window of that thread has the focus.
HWND Program::Focus() const {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info))
    throw DriverError(LastError("GetGUIThreadInfo"));
  return info.hwndFocus;
}

std::optional<MessageBoxInfo> Program::Collapse(HTREEITEM item) {
  if (auto box = Select(item)) return box;
  const LPARAM numpadMinus = 1 | (0x4A << 16);
  return SendAndWait(Control(IDC_TV), WM_KEYDOWN, VK_SUBTRACT, numpadMinus, "closing a node");
}

void Program::PressKeys(std::initializer_list<WORD> chord) {
  // Waits with this program's own timeout; SendKeys asks again, finds the window in front and goes
  // on at once.
  BringToFront(main_, options_.timeout);
  SendKeys(main_, chord);
}

void Program::MovePointer(POINT screen) { SendPointerMove(screen); }

void Program::ClickPointer(POINT screen) { SendClick(screen); }

// True while a window of the main thread holds the mouse, as during a drag; false also when the
// query fails.
bool Program::Capturing() const {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info) && info.hwndCapture;
}

bool Program::WaitUntil(const std::function<bool()>& condition) {
  return WaitUntil(condition, options_.timeout);
}

// The condition is tested before the deadline, so one that already holds succeeds even with a
// timeout of 0. A timeout gives false, while the end of the program throws.
bool Program::WaitUntil(const std::function<bool()>& condition, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!condition()) {
    ThrowIfEnded("waiting");
    if (Clock::now() > deadline) return false;
    PumpWaiting();
    WaitABit(process_.Handle(), 10);
  }
  return true;
}

// "#32770" is the class of the system's dialogs, message boxes included; the control with id 0x480
// tells the Find dialog from those.
HWND Program::FindDialog() const {
  for (HWND w : WindowsOfProcess(process_.Id(), "#32770")) {
    if (IsWindowVisible(w) && GetDlgItem(w, 0x480)) return w;  // edt1: the text to find
  }
  return nullptr;
}

// Asks the window itself with WM_GETTEXT, which also gives a control's text across processes,
// where GetWindowTextA would not. The system carries the buffer over for this message, so no
// RemoteMemory is needed.
std::string Program::Text(HWND window) const {
  const auto length = SendQuery(window, WM_GETTEXTLENGTH, 0, 0);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const auto copied =
      SendQuery(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  // The text may change between the two messages: a shorter one is cut to what was copied, and a
  // longer one has been cut at the first length.
  text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
  return text;
}

std::string Program::TextW(HWND window) const {
  const auto length = SendQuery(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  // SendQuery is the A message; the W one is asked as plainly.
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_NORMAL, ToTimeout(options_.timeout), &copied)) {
    ThrowIfEnded("answering a message");
    throw DriverError("no answer to WM_GETTEXT (W) within the timeout");
  }
  text.resize(std::min<std::size_t>(copied, static_cast<std::size_t>(length)));
  return Utf8(text);
}

// Reads the whole tree in three passes: the shape, the items' data, then the assembly into nodes.
// It is no snapshot, so the tree should be at rest; an item deleted meanwhile can make TVM_GETITEM
// refuse.
Tree Program::ReadTree(bool wide) {
  HWND tree = Control(IDC_TV);
  auto next = [&](HTREEITEM item, WPARAM how) {
    return reinterpret_cast<HTREEITEM>(
        SendQuery(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
  };

  // The shape first, level by level: every item of a level asked for its first child at once,
  // then every chain of siblings walked one step at a time, all chains together.
  struct Flat {
    HTREEITEM item;
    std::vector<std::size_t> children;
    TreeNode node;
  };
  // Entries refer to each other by index and not by pointer, since the vector moves its elements
  // as it grows.
  std::vector<Flat> flat;
  std::vector<std::size_t> roots;
  for (HTREEITEM item = next(nullptr, TVGN_ROOT); item; item = next(item, TVGN_NEXT)) {
    roots.push_back(flat.size());
    flat.push_back({item, {}, {}});
  }
  auto asked = [](WPARAM how, HTREEITEM item) {
    return Query{TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)};
  };
  std::vector<std::size_t> level = roots;
  while (!level.empty()) {
    std::vector<Query> queries;
    for (std::size_t i : level) queries.push_back(asked(TVGN_CHILD, flat[i].item));
    std::vector<LRESULT> found = SendQueries(tree, queries);
    // (parent, its newest child) for every chain still going.
    std::vector<std::pair<std::size_t, HTREEITEM>> chains;
    std::vector<std::size_t> nextLevel;
    for (std::size_t k = 0; k < level.size(); ++k)
      if (found[k]) chains.emplace_back(level[k], reinterpret_cast<HTREEITEM>(found[k]));
    // Each round records one child per chain and asks for its next sibling. If A has three
    // children and B one, the rounds record A1 and B1, then A2, then A3, so the number of rounds
    // is the longest chain and not the number of items. Siblings keep their order.
    while (!chains.empty()) {
      queries.clear();
      for (auto& [parent, child] : chains) {
        flat[parent].children.push_back(flat.size());
        nextLevel.push_back(flat.size());
        flat.push_back({child, {}, {}});
        queries.push_back(asked(TVGN_NEXT, child));
      }
      found = SendQueries(tree, queries);
      std::vector<std::pair<std::size_t, HTREEITEM>> going;
      for (std::size_t k = 0; k < chains.size(); ++k)
        if (found[k]) going.emplace_back(chains[k].first, reinterpret_cast<HTREEITEM>(found[k]));
      chains = std::move(going);
    }
    level = std::move(nextLevel);
  }

  // Then the items' data in batches: the requests written in one go, one TVM_GETITEM each,
  // the answers read back in one go.
  constexpr std::size_t kBatch = 256;
  constexpr std::size_t kText = 1024;
  auto readItems = [&](auto itemType, auto charType, UINT getItem) {
    using Item = decltype(itemType);
    using Char = decltype(charType);
    // Copied byte for byte to and from the program, pointers included, so the program must have
    // the same pointer size as the driver.
    struct Slot {
      Item item;
      Char text[kText];
  };
  // Room for one batch at most. An empty tree still gets one slot, because an allocation of 0
  // bytes fails.
  RemoteMemory remote(process_.Handle(),
                      sizeof(Slot) * std::min(kBatch, std::max<std::size_t>(flat.size(), 1)));
  std::vector<Slot> slots(kBatch);
  for (std::size_t start = 0; start < flat.size(); start += kBatch) {
    // The last batch may be short: 600 items are read as 256, 256 and 88.
    const std::size_t count = std::min(kBatch, flat.size() - start);
    for (std::size_t k = 0; k < count; ++k) {
      Item& request = slots[k].item;
      request = {};
      request.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
      request.hItem = flat[start + k].item;
      request.stateMask = TVIS_EXPANDED;
      // Must be the address in the program, not that of the local slot: the control writes the
      // text there, in its own process.
      request.pszText =
          reinterpret_cast<Char*>(remote.Address(k * sizeof(Slot) + offsetof(Slot, text)));
      request.cchTextMax = kText;
      slots[k].text[0] = 0;
    }
    remote.Write(0, slots.data(), count * sizeof(Slot));
    std::vector<Query> queries;
    for (std::size_t k = 0; k < count; ++k)
      queries.push_back({getItem, 0, static_cast<LPARAM>(remote.Address(k * sizeof(Slot)))});
    for (LRESULT ok : SendQueries(tree, queries))
      if (!ok) throw DriverError("TVM_GETITEM refused an item");
    remote.Read(0, slots.data(), count * sizeof(Slot));
    for (std::size_t k = 0; k < count; ++k) {
      const Slot& answer = slots[k];
      TreeNode& node = flat[start + k].node;
      node.item = flat[start + k].item;
      // The control may point pszText at its own copy of the text instead of filling ours.
      const auto own = remote.Address(k * sizeof(Slot) + offsetof(Slot, text));
      auto text = [](const Char* p) {
        const std::basic_string_view<Char> view(p, std::char_traits<Char>::length(p));
        if constexpr (sizeof(Char) == 1) {
          return std::string(view);
        } else {
          return Utf8(view);
        }
      };
      if (reinterpret_cast<std::uintptr_t>(answer.item.pszText) == own) {
        // One character less than the buffer is copied, so the last one stays zero and the text is
        // sure to end.
        Char copy[kText] = {};
        std::copy(answer.text, answer.text + kText - 1, copy);
        node.text = text(copy);
      } else if (answer.item.pszText) {
        // The text is elsewhere in the program's memory, so it is fetched by itself. The buffer
        // starts as zeros and its last character is not read into, so the text ends in any case.
        Char copy[kText] = {};
        SIZE_T read = 0;
        ReadProcessMemory(process_.Handle(), answer.item.pszText, copy, sizeof copy - sizeof(Char),
                          &read);
        node.text = text(copy);
      }
      node.image = answer.item.iImage;
      node.selectedImage = answer.item.iSelectedImage;
      node.expanded = (answer.item.state & TVIS_EXPANDED) != 0;
    }
  }
  };
  if (wide)
    readItems(TVITEMW{}, wchar_t{}, TVM_GETITEMW);
  else
    readItems(TVITEMA{}, char{}, TVM_GETITEMA);

  // Assembled bottom-up: children have higher indexes than their parents.
  for (std::size_t i = flat.size(); i-- > 0;) {
    // A child is moved into its parent after its own children are in it. With A at 0, its child B
    // at 1 and B's child C at 2, step 1 puts C into B and step 0 puts B, with C inside, into A.
    for (std::size_t c : flat[i].children) flat[i].node.children.push_back(std::move(flat[c].node));
  }
  Tree out;
  for (std::size_t r : roots) out.roots.push_back(std::move(flat[r].node));
  out.selected = next(nullptr, TVGN_CARET);
  return out;
}

// Looks from the top of the Z order down, so with several boxes the topmost is returned.
std::optional<MessageBoxInfo> Program::FindMessageBox() const {
  for (HWND w : WindowsOfProcess(process_.Id(), "#32770")) {
    // The Find dialog is a dialog too, but one that stays open beside the form.
    if (!IsWindowVisible(w) || GetDlgItem(w, 0x480)) continue;
    MessageBoxInfo box;
    box.window = w;
    box.owner = GetWindow(w, GW_OWNER);
    box.caption = Text(w);
    if (HWND text = GetDlgItem(w, 0xFFFF)) box.text = Text(text);  // the message's static
    return box;
  }
  return std::nullopt;
}

// For a box that no SendAndWait is watching for, such as one that follows PostClick. The box is
// left open.
MessageBoxInfo Program::WaitForMessageBox() {
  const auto deadline = Clock::now() + options_.timeout;
  for (;;) {
    if (auto box = FindMessageBox()) return *box;
    ThrowIfEnded("waiting for a message box");
    if (Clock::now() > deadline) throw DriverError("no message box appeared");
    PumpWaiting();
    WaitABit(process_.Handle(), 5);
  }
}

namespace {

// Under Wine, presses the box's button with a key on the X display once the display's keyboard
// is the box's, as a user's key comes; false on Windows. A box is in front for Windows calls
// before the X server gives it the keyboard, which the program asks for when it reads the box's
// map event. A click posted before that carries the time it was posted, older than that change;
// Wine asks the server to give the box's owner the keyboard back with that time, the server
// refuses a request older than its last change, and when the program then reads its owner's
// loss of the keyboard to the box, no window of its own holds it: Wine makes the desktop the
// foreground window. A key on the display carries the server's own time.
bool PressOnDisplay(HWND box, HWND button) {
  const auto xWindow = reinterpret_cast<std::uintptr_t>(GetPropA(box, "__wine_x11_whole_window"));
  if (!xWindow) return false;
  // Escape stands for Cancel. Return presses the default button, whichever that is, so for OK the
  // style is checked first.
  const char* key = "Escape";
  if (GetDlgCtrlID(button) == IDOK) {
    if (!(GetWindowLongA(button, GWL_STYLE) & BS_DEFPUSHBUTTON))
      throw DriverError("the message box's OK is not its default button");
    key = "Return";
  }
  // Waits up to 20 s; a box whose window never gets the keyboard stays, and the caller's wait
  // for it to go says so.
  const std::string xdotool = "/usr/bin/xdotool";
  // exec replaces the shell with the key press, so the loop ends there and the key is sent once.
  return StartUnixProgram("/bin/sh -c \"for i in $(seq 1000); do [ $(" + xdotool +
                          " getwindowfocus) = " + std::to_string(xWindow) + " ] && exec " +
                          xdotool + " key " + key + "; sleep 0.02; done\"");
}

}  // namespace

// Presses OK if there is one, else Cancel. The action that opened the box goes on once it has
// closed, so its outstanding reply is waited for at the end; a further box from the same action is
// returned for the caller to dismiss.
std::optional<MessageBoxInfo> Program::Dismiss(const MessageBoxInfo& box) {
  HWND button = GetDlgItem(box.window, IDOK);
  if (!button) button = GetDlgItem(box.window, IDCANCEL);
  if (!button) throw DriverError("the message box has neither OK nor Cancel");
  // As a user does, once it is in front: shown, a box is not yet active, and one dismissed
  // before that leaves the activation where the system had it then (under Wine, the desktop).
  auto deadline = Clock::now() + options_.timeout;
  while (GetForegroundWindow() != box.window) {
    if (Clock::now() > deadline)
      throw DriverError("the message box \"" + box.text + "\" did not come to the front: " +
                        Describe(GetForegroundWindow()) + " has the foreground");
    ThrowIfEnded("waiting for a message box to come to the front");
    PumpWaiting();
    WaitABit(process_.Handle(), 5);
  }
  if (!PressOnDisplay(box.window, button)) PostMessageA(button, BM_CLICK, 0, 0);
  // A new timeout for the closing, whatever the wait for the foreground has used up.
  deadline = Clock::now() + options_.timeout;
  while (IsWindow(box.window)) {
    ThrowIfEnded("dismissing a message box");
    if (Clock::now() > deadline) throw DriverError("the message box \"" + box.text + "\" did not go");
    PumpWaiting();
    WaitABit(process_.Handle(), 5);
  }
  return WaitForReplies("finishing the action that showed a message box");
}

// Posts WM_CLOSE, as the program may ask something before it ends. No value means that it has
// ended; a box means that it is still running and waits for an answer.
std::optional<MessageBoxInfo> Program::RequestClose() {
  PostMessageA(main_, WM_CLOSE, 0, 0);
  const auto deadline = Clock::now() + options_.timeout;
  while (process_.Running()) {
    if (auto box = FindMessageBox()) return box;
    if (Clock::now() > deadline) throw DriverError("the program did not end after WM_CLOSE");
    PumpWaiting();
    WaitABit(process_.Handle(), 5);
  }
  // A program that has ended sends no more replies, so waiting for these ids would be in vain.
  pending_.clear();
  return std::nullopt;
}

DWORD Program::Close() {
  if (auto box = RequestClose())
    throw DriverError("closing showed a message box: " + box->caption + ": " + box->text);
  // All bits set stands for an exit code that could not be read.
  return ExitCode().value_or(~0u);
}

// ---- Immutable ----

namespace {
using ToUnixFn = char*(CDECL*)(const WCHAR*);
// Null where kernel32 lacks the function, which is also how Immutable::UnderWine tells Wine from
// Windows.
ToUnixFn ToUnix() {
  return reinterpret_cast<ToUnixFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
}
}  // namespace

// Empty when not under Wine or when a conversion fails; Immutable takes that as the sign to do
// nothing.
std::string UnixPath(const std::string& path) {
  const ToUnixFn toUnix = ToUnix();
  WCHAR wide[MAX_PATH * 2] = {};
  if (!toUnix || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2)) return {};
  char* unix = toUnix(wide);
  if (!unix) return {};
  std::string out = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return out;
}

bool Immutable::UnderWine() { return ToUnix() != nullptr; }

Immutable::Immutable(std::string path) : path_(std::move(path)), unixPath_(UnixPath(path_)) {
  // folder_ is set before Chattr is called, because Chattr tests the result through Writable,
  // which reads it. active_ becomes true only if the path was seen to refuse writing.
  if (unixPath_.empty()) return;
  const DWORD attributes = GetFileAttributesA(path_.c_str());
  folder_ = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  active_ = Chattr("+i", false);
}

// Also when +i seemed refused: it may have come late.
Immutable::~Immutable() {
  if (!unixPath_.empty()) Chattr("-i", true);
}

// Finds out by trying. For a folder it makes a new file and deletes it again; for a file it opens
// it for writing without changing the contents, and shares it so that other open handles are less
// likely to get in the way.
bool Immutable::Writable() const {
  if (folder_) {
    const std::string probe = path_ + "\\probe.tmp";
    HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    DeleteFileA(probe.c_str());
    return true;
  }
  HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// Nothing to wait on for chattr: wait instead until the path shows the change. True when it
// did.
bool Immutable::Chattr(const char* flag, bool writable) {
  if (!StartUnixProgram("/usr/bin/chattr " + std::string(flag) + " \"" + unixPath_ + "\""))
    return false;
  // Up to 200 tries, 25 ms apart, so about 5 s. The state waited for is false after "+i" and true
  // after "-i".
  for (int i = 0; i < 200; ++i) {
    if (Writable() == writable) return true;
    Sleep(25);
  }
  return false;
}

// ---- WindowThread ----

namespace {
constexpr UINT kRunMessage = WM_APP + 1;
constexpr UINT kQuitMessage = WM_APP + 2;
const char kRunnerClass[] = "KestrovaE2ERunner";

// Lives on the stack of WindowThread::Run, which blocks until the work is done, so the pointer to
// the work stays valid.
struct Job {
  const std::function<void()>* work;
  std::exception_ptr error;
};
}  // namespace

LRESULT CALLBACK WindowThread::RunProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunMessage) {
    auto* job = reinterpret_cast<Job*>(lParam);
    try {
      (*job->work)();
    } catch (...) {
      // An exception must not leave a window procedure through the system's code, so it is carried
      // back in the job and thrown again by Run on the calling thread.
      job->error = std::current_exception();
    }
    return 0;
  }
  if (message == kQuitMessage) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI WindowThread::Main(void* param) {
  auto* self = static_cast<WindowThread*>(param);
  WNDCLASSA runner = {};
  runner.lpfnWndProc = RunProc;
  runner.hInstance = GetModuleHandleA(nullptr);
  runner.lpszClassName = kRunnerClass;
  RegisterClassA(&runner);  // may exist already, from an earlier WindowThread
  // A message-only window: no part of the desktop that the tests compare.
  self->runner_ = CreateWindowExA(0, kRunnerClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  runner.hInstance, nullptr);
  // Signalled whether or not the window was made, or the constructor would wait for ever. runner_
  // is set before, so the constructor can read it after its wait.
  SetEvent(self->ready_.Get());
  if (!self->runner_) return 1;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  DestroyWindow(self->runner_);
  return 0;
}

WindowThread::WindowThread() {
  ready_ = UniqueHandle(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  if (!ready_) throw DriverError(LastError("CreateEventA"));
  thread_ = UniqueHandle(CreateThread(nullptr, 0, Main, this, 0, nullptr));
  if (!thread_) throw DriverError(LastError("CreateThread"));
  WaitForSingleObject(ready_.Get(), INFINITE);
  if (!runner_) {
    // The thread still uses this object, so it must have ended before the exception destroys the
    // members.
    WaitForSingleObject(thread_.Get(), INFINITE);
    throw DriverError("the window thread could not make its window");
  }
}

WindowThread::~WindowThread() {
  // A window can be destroyed only by the thread that made it, hence Run. Children usually come
  // after their parents in the list and so go first; IsWindow skips those that have gone already.
  // The classes follow, as a class cannot be unregistered while it has windows.
  Run([this] {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
      if (IsWindow(*it)) DestroyWindow(*it);
    for (const std::string& name : classes_)
      UnregisterClassA(name.c_str(), GetModuleHandleA(nullptr));
  });
  PostMessageA(runner_, kQuitMessage, 0, 0);
  // The thread works with this object's members, so they must outlive it.
  WaitForSingleObject(thread_.Get(), INFINITE);
}

// Runs the work on the window thread and returns when it is done. Called from that thread itself,
// SendMessageA calls RunProc directly, so a nested Run does not lock up.
void WindowThread::Run(const std::function<void()>& work) {
  Job job{&work, nullptr};
  SendMessageA(runner_, kRunMessage, 0, reinterpret_cast<LPARAM>(&job));
  if (job.error) std::rethrow_exception(job.error);
}

HWND WindowThread::Create(const WindowParams& params) {
  HWND created = nullptr;
  Run([&] {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // Each class is registered once per WindowThread and remembered for the destructor to
    // unregister.
    if (std::find(classes_.begin(), classes_.end(), params.className) == classes_.end()) {
      WNDCLASSA cls = {};
      cls.lpfnWndProc = DefWindowProcA;
      cls.hInstance = instance;
      cls.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
      cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      cls.lpszClassName = params.className.c_str();
      if (!RegisterClassA(&cls)) throw DriverError(LastError("RegisterClassA " + params.className));
      classes_.push_back(params.className);
    }
    // CreateWindowExA takes the same argument as a child's id or as another window's menu, so the
    // id is passed for children alone.
    HMENU menuOrId =
        (params.style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(params.id)) : nullptr;
    created =
        CreateWindowExA(0, params.className.c_str(), params.title.c_str(), params.style, params.x, params.y,
                        params.width, params.height, params.parent, menuOrId, instance, nullptr);
    // Thrown on the window thread, it reaches the caller of Create through Run.
    if (!created) throw DriverError(LastError("CreateWindowExA " + params.title));
    windows_.push_back(created);
  });
  return created;
}

// ---- Scene ----

Scene::Scene(Notepad notepad) {
  // Started here, so it is already on its way when Start launches the program; its window is
  // waited for in Start.
  if (notepad == Notepad::yes) notepad_.emplace("notepad.exe");
}

Scene::~Scene() = default;

// Launches the program first and then waits for Notepad's window, if the scene has one. Until this
// has run, program() throws.
void Scene::Start() {
  program_ = std::make_unique<Program>(KestrovaPath());
  if (!notepad_) return;
  notepadWindow_ = notepad_->WaitForWindow("Notepad");
  // Made in its window's creation, before it shows: a check that it is there.
  if (!program_->WaitUntil([&] { return FindWindowExA(notepadWindow_, nullptr, "Edit", nullptr); }))
    throw DriverError("notepad's window has no text area");
}

Program& Scene::program() const {
  if (!program_) throw DriverError("the scene has not started its program");
  return *program_;
}

}  // namespace e2e
