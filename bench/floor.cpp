// The floor of the benchmark: the least a program can do to show what "Update" shows. It makes
// the same window-manager and snapshot calls as the rebuild (the Z-order walk with IsWindow,
// GetWindowTextA and GetClassNameA, EnumChildWindows with GetParent one level ahead, the module
// and process snapshots) and inserts the same items into a plain tree-view control with
// TVM_INSERTITEM, with redrawing off throughout and every image given at insertion; nothing
// else. Opening a window node loads the next level with the same calls.
//
// Its controls carry the ids of the main form's (a panel holding the "Update" button, the tree),
// so that the runner presses and opens both programs the same way.
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include "resource.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr char kFormClass[] = "TKestrovaBenchFloor";
constexpr char kPanelClass[] = "TKestrovaBenchPanel";

HWND g_form = nullptr;
HWND g_tree = nullptr;

// A window node keeps its window in lParam; roots and the other branches keep 0.
HTREEITEM Insert(HTREEITEM parent, const char* text, int image, HWND window) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<char*>(text);
  insert.item.iImage = image;
  insert.item.lParam = reinterpret_cast<LPARAM>(window);
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(g_tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

void SetImage(HTREEITEM item, int image) {
  TVITEMA tv{};
  tv.mask = TVIF_IMAGE;
  tv.hItem = item;
  tv.iImage = image;
  SendMessageA(g_tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
}

// "Title \ Class \ handle", as the program names a window.
void NodeText(HWND window, char (&out)[400]) {
  char title[256] = {};
  char className[80] = {};
  GetWindowTextA(window, title, 256);
  GetClassNameA(window, className, 79);
  std::snprintf(out, sizeof out, "%s \\ %s \\ %ld", title[0] ? title : "No Title", className,
                static_cast<long>(reinterpret_cast<INT_PTR>(window)));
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
  std::string text;
  int image;
  HWND window;
};
std::vector<Planned> g_plan;

void Plan(int depth, const char* text, int image, HWND window) {
  g_plan.push_back({depth, text, image, window});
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
  char text[400];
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
  char text[400];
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

HIMAGELIST MakeImages() {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 0);
  HDC screen = GetDC(nullptr);
  const COLORREF colors[] = {RGB(200, 0, 0), RGB(230, 200, 40), RGB(250, 220, 80)};
  for (COLORREF color : colors) {
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 16, 16};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ImageList_AddMasked(list, bitmap, RGB(255, 0, 255));
    DeleteObject(bitmap);
  }
  ReleaseDC(nullptr, screen);
  return list;
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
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
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      if (window == g_form) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void Register(const char* name, UINT style) {
  WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  Register(kFormClass, CS_DBLCLKS);
  Register(kPanelClass, 0);

  // The main form's size and tree font, so that the control lays out and paints as much.
  RECT frame{0, 0, 327, 169};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  g_form = CreateWindowExA(WS_EX_CONTROLPARENT, kFormClass, "Floor",
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                           frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                           instance, nullptr);
  HWND panel = CreateWindowExA(WS_EX_CONTROLPARENT, kPanelClass, "",
                               WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 327, 98, g_form,
                               reinterpret_cast<HMENU>(IDC_PANEL5), instance, nullptr);
  CreateWindowExA(0, WC_BUTTONA, "Update", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 5,
                  70, 48, 23, panel, reinterpret_cast<HMENU>(IDC_BITBTN1), instance, nullptr);
  g_tree = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                               TVS_LINESATROOT,
                           0, 98, 327, 71, g_form, reinterpret_cast<HMENU>(IDC_TV), instance,
                           nullptr);
  if (!g_form || !panel || !g_tree) return 1;
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
  SendMessageA(g_tree, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  HIMAGELIST images = MakeImages();
  SendMessageA(g_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  // Three empty roots, as the program starts.
  Insert(nullptr, "Windows", 1, nullptr);
  Insert(nullptr, "Processes", 1, nullptr);
  Insert(nullptr, "Modules", 1, nullptr);
  ShowWindow(g_form, SW_SHOWNORMAL);
  UpdateWindow(g_form);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  ImageList_Destroy(images);
  DeleteObject(font);
  return 0;
}
