// The floor of the benchmark: the least a program can do to show what "Update" shows. It makes
// the same window-manager and snapshot calls as the rebuild (the Z-order walk with IsWindow,
// GetWindowTextW and GetClassNameW, EnumChildWindows with GetParent one level ahead, the module
// and process snapshots) and inserts the same items into a plain tree-view control with
// TVM_INSERTITEM, with redrawing off throughout and every image given at insertion; nothing
// else. Opening a window node loads the next level with the same calls. Asked with
// kLoadEverything, it loads every level below the window nodes there are, reading each window's
// title and class once, and says in a message box that nothing was found: the least a search
// through the whole window hierarchy that matches nothing can cost.
// Ctrl+M makes the calls of "Mark" for every window and keeps what they give: the Z-order walk,
// each top-level window's process and owner, EnumChildWindows with GetAncestor, and each
// window's title, class, two style words and rectangle; Ctrl+Shift+C puts the selected node's
// text on the clipboard, the end the runner times Mark to.
//
// It starts as the program starts, with plain calls: the same main window with the same
// controls, fonts, pictures and manifest (Common Controls 6, DPI aware), its place read from
// the same settings file. Its controls carry the ids of the main form's, so that the runner
// presses and opens both programs the same way. It leaves an account of its start in marks (start_marks.h).
// It is linked with the program's replacements of parts of the C++ runtime (src/runtime), so
// that the two files hold the same runtime and load alike.
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include "bench_shape.h"
#include "resource.h"
#include "start_marks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kFormClass[] = "TKestrovaBenchFloor";
constexpr char kPanelClass[] = "TKestrovaBenchPanel";

HWND g_form = nullptr;
HWND g_tree = nullptr;

// A window node keeps its window in lParam; roots and the other branches keep 0.
// Texts go in as UTF-16, as the program gives them.
HTREEITEM Insert(HTREEITEM parent, const wchar_t* text, int image, HWND window) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<wchar_t*>(text);
  insert.item.iImage = image;
  insert.item.lParam = reinterpret_cast<LPARAM>(window);
  return reinterpret_cast<HTREEITEM>(
      SendMessageW(g_tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

void SetImage(HTREEITEM item, int image) {
  TVITEMA tv{};
  tv.mask = TVIF_IMAGE;
  tv.hItem = item;
  tv.iImage = image;
  SendMessageA(g_tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
}

// "Title \ Class \ handle", as the program names a window.
void NodeText(HWND window, wchar_t (&out)[400]) {
  wchar_t title[256] = {};
  wchar_t className[80] = {};
  GetWindowTextW(window, title, 256);
  GetClassNameW(window, className, 79);
  std::swprintf(out, std::size(out), L"%ls \\ %ls \\ %ld", title[0] ? title : L"No Title",
                className, static_cast<long>(reinterpret_cast<INT_PTR>(window)));
}

BOOL CALLBACK Collect(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// The direct children of a window, in the reverse of the enumeration's order, found as the
// program finds them: every descendant enumerated, those whose parent is the window kept.
void DirectChildren(HWND window, std::vector<HWND>& scratch, std::vector<HWND>& out) {
  scratch.clear();
  out.clear();
  if (!EnumChildWindows(window, Collect, reinterpret_cast<LPARAM>(&scratch))) return;
  for (auto it = scratch.rbegin(); it != scratch.rend(); ++it)
    if (GetParent(*it) == window) out.push_back(*it);
}

// A record's field as a leaf shows it: "name = value".
struct Field {
  const char* name;
  unsigned long value;
};

// The rebuild is read first and inserted afterwards, so that the floor can tell how its time
// divides between the system's calls and the tree control.
struct Planned {
  int depth;  // 0 for a root
  std::wstring text;
  int image;
  HWND window;
};
std::vector<Planned> g_plan;

void Plan(int depth, const wchar_t* text, int image, HWND window) {
  g_plan.push_back({depth, text, image, window});
}
// A record's text, in the code page: the program shows it converted too.
void Plan(int depth, const char* text, int image, HWND window) {
  wchar_t wide[400];
  if (!MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 400)) wide[0] = L'\0';
  Plan(depth, wide, image, window);
}

// The root's image follows its children, known only once they have been read.
void PlanRoot(const char* text) { Plan(0, text, 1, nullptr); }
void CloseRoot(std::size_t root) { g_plan[root].image = g_plan.size() > root + 1 ? 2 : 1; }

void Modules() {
  const std::size_t root = g_plan.size();
  PlanRoot("Modules");
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
  MODULEENTRY32 entry{};
  entry.dwSize = sizeof entry;
  if (Module32First(snapshot, &entry)) {
    do {
      Plan(1, entry.szModule, 2, nullptr);
      char text[300];
      const Field fields[] = {{"dwSize", entry.dwSize},
                              {"th32ModuleID", entry.th32ModuleID},
                              {"th32ProcessID", entry.th32ProcessID},
                              {"GlblcntUsage", entry.GlblcntUsage},
                              {"ProccntUsage", entry.ProccntUsage},
                              {"modBaseSize", entry.modBaseSize}};
      for (const Field& field : fields) {
        std::snprintf(text, sizeof text, "%s = %lu", field.name, field.value);
        Plan(2, text, 1, nullptr);
      }
      Plan(2, entry.szExePath, 1, nullptr);
    } while (Module32Next(snapshot, &entry));
  }
  CloseHandle(snapshot);
  CloseRoot(root);
}

void Processes() {
  const std::size_t root = g_plan.size();
  PlanRoot("Processes");
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  if (Process32First(snapshot, &entry)) {
    do {
      Plan(1, entry.szExeFile, 2, nullptr);
      char text[300];
      const Field fields[] = {{"dwSize", entry.dwSize},
                              {"dwFlags", entry.dwFlags},
                              {"cntUsage", entry.cntUsage},
                              {"cntThreads", entry.cntThreads},
                              {"th32ModuleID", entry.th32ModuleID},
                              {"th32ProcessID", entry.th32ProcessID},
                              {"pcPriClassBase", static_cast<unsigned long>(entry.pcPriClassBase)},
                              {"th32DefaultHeapID", static_cast<unsigned long>(entry.th32DefaultHeapID)},
                              {"th32ParentProcessID", entry.th32ParentProcessID}};
      for (const Field& field : fields) {
        std::snprintf(text, sizeof text, "%s = %lu", field.name, field.value);
        Plan(2, text, 1, nullptr);
      }
      Plan(2, entry.szExeFile, 1, nullptr);
    } while (Process32Next(snapshot, &entry));
  }
  CloseHandle(snapshot);
  CloseRoot(root);
}

void Windows() {
  std::vector<HWND> tops;
  for (HWND w = GetWindow(g_form, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindow(w)) tops.push_back(w);
  const std::size_t root = g_plan.size();
  PlanRoot("Windows");
  std::vector<HWND> scratch, kids;
  wchar_t text[400];
  for (HWND top : tops) {
    NodeText(top, text);
    DirectChildren(top, scratch, kids);
    Plan(1, text, kids.empty() ? 1 : 2, top);
    for (HWND kid : kids) {
      NodeText(kid, text);
      Plan(2, text, 0, kid);
    }
  }
  CloseRoot(root);
}

double Now() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// "Update": the tree emptied and filled again in the program's order of branches. The form's
// title then tells the runner how long each part took: "delete D calls C insert I" (ms).
void Rebuild() {
  SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
  const double t0 = Now();
  SendMessageA(g_tree, WM_SETREDRAW, FALSE, 0);
  SendMessageA(g_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  const double t1 = Now();
  g_plan.clear();
  Modules();
  Windows();
  Processes();
  const double t2 = Now();
  HTREEITEM parents[3] = {};
  for (const Planned& p : g_plan)
    parents[p.depth] = Insert(p.depth ? parents[p.depth - 1] : nullptr, p.text.c_str(), p.image,
                              p.window);
  // Given back, so that the floor's memory after a rebuild is the control's alone.
  std::vector<Planned>().swap(g_plan);
  SendMessageA(g_tree, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(g_tree, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
  const double t3 = Now();
  SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));  // IDC_ARROW
  char title[96];
  std::snprintf(title, sizeof title, "delete %.2f calls %.2f insert %.2f", t1 - t0, t2 - t1,
                t3 - t2);
  SetWindowTextA(g_form, title);
}

HTREEITEM Next(HTREEITEM item, WPARAM how) {
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(g_tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

LPARAM ParamOf(HTREEITEM item) {
  TVITEMA tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  SendMessageA(g_tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  return tv.lParam;
}

// Opening a window node: each of its children that has none yet gets its own.
void Open(HTREEITEM item, LPARAM window) {
  if (!window) return;
  std::vector<HTREEITEM> children;
  for (HTREEITEM c = Next(item, TVGN_CHILD); c; c = Next(c, TVGN_NEXT)) children.push_back(c);
  std::vector<HWND> scratch, kids;
  wchar_t text[400];
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (Next(*it, TVGN_CHILD)) continue;
    HWND child = reinterpret_cast<HWND>(ParamOf(*it));
    DirectChildren(child, scratch, kids);
    for (HWND kid : kids) {
      NodeText(kid, text);
      Insert(*it, text, 0, kid);
    }
    SetImage(*it, kids.empty() ? 1 : 2);
  }
}

// The children of a window node that has none yet, in the order the rebuild gives them (the
// reverse of the Z order), then the same below each child; a node with children is passed
// through. Each window's children are found by a walk of the Z order, one call a window.
void LoadBelow(HTREEITEM item, HWND window) {
  if (!Next(item, TVGN_CHILD)) {
    std::vector<HWND> kids;
    for (HWND w = GetWindow(window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) kids.push_back(w);
    wchar_t text[400];
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      NodeText(*it, text);
      Insert(item, text, 0, *it);
    }
    SetImage(item, kids.empty() ? 1 : 2);
  }
  for (HTREEITEM c = Next(item, TVGN_CHILD); c; c = Next(c, TVGN_NEXT))
    LoadBelow(c, reinterpret_cast<HWND>(ParamOf(c)));
}

void LoadEverything() {
  SendMessageA(g_tree, WM_SETREDRAW, FALSE, 0);
  for (HTREEITEM root = Next(nullptr, TVGN_ROOT); root; root = Next(root, TVGN_NEXT)) {
    for (HTREEITEM top = Next(root, TVGN_CHILD); top; top = Next(top, TVGN_NEXT)) {
      if (const LPARAM window = ParamOf(top)) LoadBelow(top, reinterpret_cast<HWND>(window));
    }
  }
  SendMessageA(g_tree, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(g_tree, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

struct Marked {
  HWND window, parent, owner;
  DWORD process;
  wchar_t title[256], className[257];
  LONG style, exStyle;
  RECT rect;
};
std::vector<Marked> g_mark;

void MarkWindow(HWND h, HWND parent, bool top) {
  Marked m{h, parent, nullptr, 0, {}, {}, 0, 0, {}};
  GetWindowTextW(h, m.title, 256);
  GetClassNameW(h, m.className, 257);
  if (top) {
    GetWindowThreadProcessId(h, &m.process);
    m.owner = GetWindow(h, GW_OWNER);
  }
  m.style = GetWindowLongA(h, GWL_STYLE);
  m.exStyle = GetWindowLongA(h, GWL_EXSTYLE);
  if (GetWindowRect(h, &m.rect)) g_mark.push_back(m);
}

void Mark() {
  g_mark.clear();
  std::vector<HWND> top, all;
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) top.push_back(h);
  for (HWND h : top) {
    all.clear();
    EnumChildWindows(h, Collect, reinterpret_cast<LPARAM>(&all));
    MarkWindow(h, nullptr, true);
    for (HWND child : all) MarkWindow(child, GetAncestor(child, GA_PARENT), false);
  }
}

// Ctrl+Shift+C: the selected node's text on the clipboard, as "Copy Details" puts the panel's.
void CopySelected() {
  wchar_t text[400] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = reinterpret_cast<HTREEITEM>(SendMessageW(g_tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  item.pszText = text;
  item.cchTextMax = 400;
  SendMessageW(g_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (!OpenClipboard(g_form)) return;
  EmptyClipboard();
  const std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  }
  CloseClipboard();
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case bench::kLoadEverything:
      LoadEverything();
      // As a search ends that matched nothing.
      MessageBoxW(window, L"'no node holds this' could not be found.", L"Kestrova",
                  MB_OK | MB_ICONINFORMATION);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_BITBTN1 && HIWORD(wParam) == BN_CLICKED) {
        Rebuild();
        return 0;
      }
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->idFrom == IDC_TV &&
          (header->code == TVN_ITEMEXPANDINGA || header->code == TVN_ITEMEXPANDINGW)) {
        auto* change = reinterpret_cast<NMTREEVIEWA*>(lParam);
        if (change->action & TVE_EXPAND) Open(change->itemNew.hItem, change->itemNew.lParam);
        return FALSE;
      }
      break;
    }
    case WM_ACTIVATE:
      // As the program does: focus to the first tab stop ("Update").
      if (window == g_form && LOWORD(wParam) != WA_INACTIVE) {
        if (HWND first = GetNextDlgTabItem(window, nullptr, FALSE)) SetFocus(first);
        return 0;
      }
      break;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      if (window == g_form) {
        bench::RemoveMarks(window);
        PostQuitMessage(0);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void Register(HINSTANCE instance, const char* name, bool form) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = form ? CS_DBLCLKS : 0;
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = name;
  if (form) {
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_KESTROVA));
    wc.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_KESTROVA),
                                               IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  }
  RegisterClassExA(&wc);
}

int g_dpi = 96;
int Scale(int value96) { return MulDiv(value96, g_dpi, 96); }

HFONT MakeFont(bool bold) {
  return CreateFontA(Scale(-11), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
}

HWND Child(const char* className, const char* text, DWORD style, DWORD exStyle, int left,
           int top, int width, int height, HWND parent, int id, HFONT font) {
  HWND window = CreateWindowExA(exStyle, className, text,
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, Scale(left),
                                Scale(top), Scale(width), Scale(height), parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetModuleHandleA(nullptr), nullptr);
  SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return window;
}

// The node pictures of the program, from the same bitmaps; magenta is transparent.
HIMAGELIST MakeImages(HINSTANCE instance) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 0);
  for (int id : {IDB_ARROW, IDB_FOLDER_CLOSED, IDB_FOLDER_OPEN}) {
    auto bitmap = static_cast<HBITMAP>(
        LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
    ImageList_AddMasked(list, bitmap, RGB(255, 0, 255));
    DeleteObject(bitmap);
  }
  return list;
}

// The program's settings file, beside the executable with the extension ".ini": the form's
// place and size from its section, where the file gives them.
struct Place {
  int top = -1, left = -1, width = -1, height = -1;
  bool max = false;
};

Place ReadPlace() {
  Place place;
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  char* dot = n ? std::strrchr(path, '.') : nullptr;
  if (!dot || dot - path + 5 > MAX_PATH) return place;
  std::strcpy(dot, ".ini");
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return place;
  std::string text(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr)) read = 0;
  CloseHandle(file);
  text.resize(read);
  bool inSection = false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inSection = line == "[WindowPos\\KestrovaWindow]";
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!inSection || eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "Top") place.top = value;
    else if (key == "Left") place.left = value;
    else if (key == "Width") place.width = value;
    else if (key == "Height") place.height = value;
    else if (key == "Max") place.max = value != 0;
  }
  return place;
}

}  // namespace

// The start's parts are timed, and marked once the window is painted.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const std::uint32_t entry = bench::CounterMicros();
  const double t0 = Now();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  HDC screen = GetDC(nullptr);
  g_dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (g_dpi <= 0) g_dpi = 96;
  Register(instance, kFormClass, true);
  Register(instance, kPanelClass, false);
  const double classesDone = Now();

  // The main form's size, controls and fonts: a normal one for the form and a bold one for
  // the tree. The labels start empty, as tall as their font.
  HFONT font = MakeFont(false);
  HFONT bold = MakeFont(true);
  RECT frame{0, 0, Scale(327), Scale(169)};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT);
  g_form = CreateWindowExA(WS_EX_CONTROLPARENT, kFormClass, "Floor",
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                           frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                           instance, nullptr);
  SendMessageA(g_form, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  HWND panel = Child(kPanelClass, "", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, 0, 0, 327, 98, g_form,
                     IDC_PANEL5, font);
  HDC dc = GetDC(panel);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(panel, dc);
  const struct {
    int left, top;
  } labels[] = {{5, 5}, {100, 5}, {100, 20}, {100, 35}, {200, 5}, {200, 20}, {200, 35}, {5, 20},
                {5, 35}, {5, 50}};
  int id = IDC_LBLLEFT;
  for (const auto& l : labels) {
    HWND label = Child(WC_STATICA, "", SS_LEFT | SS_NOPREFIX, 0, l.left, l.top, 0, 0, panel,
                       id++, font);
    SetWindowPos(label, nullptr, 0, 0, 0, metrics.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // In tab order: "Show" and "Hide fff" (disabled until a window is selected), "Update",
  // which has the focus and so the default look.
  Child(WC_BUTTONA, "Show", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 0, 59, 70, 40, 23, panel,
        IDC_SHOWWINDOWBTN, font);
  Child(WC_BUTTONA, "Hide fff", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 0, 104, 70, 40, 23,
        panel, IDC_HIDEWINDOWBTN, font);
  Child(WC_BUTTONA, "Update", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 5, 70, 48, 23, panel, IDC_BITBTN1,
        font);
  g_tree = Child(WC_TREEVIEWA, "", WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                 WS_EX_CLIENTEDGE, 0, 98, 327, 71, g_form, IDC_TV, bold);
  if (!g_form || !panel || !g_tree) return 1;
  SendMessageA(g_tree, TVM_SETINDENT, Scale(19), 0);
  const double controlsDone = Now();

  HIMAGELIST images = MakeImages(instance);
  SendMessageA(g_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  SendMessageA(g_tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(images));
  const double picturesDone = Now();

  const Place place = ReadPlace();
  if (place.width > 0 && place.height > 0)
    SetWindowPos(g_form, nullptr, place.left, place.top, place.width, place.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  const double settingsDone = Now();

  // Three empty roots, as the program starts.
  Insert(nullptr, L"Windows", 1, nullptr);
  Insert(nullptr, L"Processes", 1, nullptr);
  Insert(nullptr, L"Modules", 1, nullptr);
  ShowWindow(g_form, place.max ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  UpdateWindow(g_form);
  const double paintDone = Now();
  const double parts[] = {classesDone - t0, controlsDone - classesDone,
                          picturesDone - controlsDone, settingsDone - picturesDone,
                          paintDone - settingsDone};
  bench::SetMark(g_form, 0, entry);
  for (int p = 1; p < bench::kStartMarkCount; ++p)
    bench::SetMark(g_form, p, static_cast<std::uint32_t>(parts[p - 1] * 1000));

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_KEYDOWN && msg.wParam == 'M' && GetKeyState(VK_CONTROL) < 0) {
      Mark();
      continue;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == 'C' && GetKeyState(VK_CONTROL) < 0 &&
        GetKeyState(VK_SHIFT) < 0) {
      CopySelected();
      continue;
    }
    if (IsDialogMessageA(g_form, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  ImageList_Destroy(images);
  DeleteObject(bold);
  DeleteObject(font);
  return 0;
}
