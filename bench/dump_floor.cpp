// The floor of the dump: the same user32 and Toolhelp32 calls for every window and process as
// "kestrova.exe --dump FILE" makes, each window's text asked by a helper thread within 200 ms,
// and the same fields written to FILE as plain lines.
//
//   bench_dump_floor.exe FILE
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Lives on the stack of Window, which waits for the helper thread before it leaves, so the pointer
// handed over stays valid.
struct TextRequest {
  HWND window;
  std::wstring text;
};

// Two sends, each with its own 200 ms limit, so one window can hold the helper for about 400 ms.
// If the length request fails, the text stays empty and the second send is skipped.
DWORD WINAPI AskForText(void* parameter) {
  auto* r = static_cast<TextRequest*>(parameter);
  constexpr UINT kFlags = SMTO_ABORTIFHUNG | SMTO_BLOCK;
  DWORD_PTR length = 0;
  if (SendMessageTimeoutW(r->window, WM_GETTEXTLENGTH, 0, 0, kFlags, 200, &length)) {
    // One more than the length, since WM_GETTEXT counts the terminating null in the size it is
    // given.
    r->text.assign(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(r->window, WM_GETTEXT, r->text.size(),
                        reinterpret_cast<LPARAM>(r->text.data()), kFlags, 200, &copied);
  }
  return 0;
}

BOOL CALLBACK Collect(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// Writes a window's line before those of its children, depth first. For a childless window kids[h]
// adds an empty entry; a map's references survive insertion, so the loops further up the recursion
// are undisturbed.
void Window(HWND h, std::map<HWND, std::vector<HWND>>& kids, std::string& out) {
  // A window may have gone since it was enumerated; its whole subtree is then left out.
  if (!IsWindow(h)) return;
  char titleA[256], classA[80];
  GetWindowTextA(h, titleA, 256);
  GetClassNameA(h, classA, 79);
  wchar_t title[512], className[257];
  GetWindowTextLengthW(h);
  GetWindowTextW(h, title, 512);
  GetClassNameW(h, className, 257);
  DWORD process = 0;
  const DWORD thread = GetWindowThreadProcessId(h, &process);
  TextRequest request{h, {}};
  // Without a helper the line is still written, as its fields come from the direct calls.
  if (HANDLE helper = CreateThread(nullptr, 0, AskForText, &request, 0, nullptr)) {
    WaitForSingleObject(helper, INFINITE);  // a desktop of programs that answer
    CloseHandle(helper);
  }
  const LONG style = GetWindowLongA(h, GWL_STYLE), exStyle = GetWindowLongA(h, GWL_EXSTYLE),
             id = GetWindowLongA(h, GWL_ID);
  RECT window{}, client{};
  GetWindowRect(h, &window);
  GetClientRect(h, &client);
  const HWND owner = GetWindow(h, GW_OWNER);
  const bool flags[] = {IsWindowVisible(h) != 0, IsWindowEnabled(h) != 0, IsIconic(h) != 0,
                        IsZoomed(h) != 0, IsWindowUnicode(h) != 0};
  char line[1024];
  std::snprintf(line, sizeof line, "%p %s %s %lu %lu %08lX %08lX %ld %ld %ld %ld %ld %p %d%d%d%d%d\n",
                static_cast<void*>(h), titleA, classA, process, thread, style, exStyle, id,
                window.left, window.top, window.right, window.bottom, static_cast<void*>(owner),
                flags[0], flags[1], flags[2], flags[3], flags[4]);
  out += line;
  for (HWND child : kids[h]) Window(child, kids, out);
  IsWindow(h);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string out;
  for (HWND top = GetTopWindow(nullptr); top; top = GetWindow(top, GW_HWNDNEXT)) {
    std::vector<HWND> all;
    std::map<HWND, std::vector<HWND>> kids;
    EnumChildWindows(top, Collect, reinterpret_cast<LPARAM>(&all));
    // The enumeration gives all descendants, so they are grouped by parent, in reverse: A, A1, B
    // with A1 inside A becomes B, A under the top window and A1 under A.
    for (auto it = all.rbegin(); it != all.rend(); ++it) kids[GetParent(*it)].push_back(*it);
    Window(top, kids, out);
  }
  for (DWORD flags : {TH32CS_SNAPPROCESS, TH32CS_SNAPMODULE}) {
    // Process id 0 means the calling process, so the module pass lists this program's own modules.
    HANDLE snapshot = CreateToolhelp32Snapshot(flags, 0);
    PROCESSENTRY32 p{};
    // Toolhelp32 refuses an entry whose dwSize is not set.
    p.dwSize = sizeof p;
    MODULEENTRY32 m{};
    m.dwSize = sizeof m;
    if (flags == TH32CS_SNAPPROCESS) {
      for (BOOL ok = Process32First(snapshot, &p); ok; ok = Process32Next(snapshot, &p))
        out += std::string(p.szExeFile) + "\n";
    } else {
      for (BOOL ok = Module32First(snapshot, &m); ok; ok = Module32Next(snapshot, &m))
        out += std::string(m.szExePath) + "\n";
    }
    CloseHandle(snapshot);
  }
  // Opened only once everything is gathered; an existing file is replaced.
  HANDLE file = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
