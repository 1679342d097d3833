// End to end: the properties dialog against the driver's own reading of a window, of a program
// that has stopped, Copy and Copy Details on the clipboard, hidden windows' nodes drawn grey
// (read from the screen), and Shift+F5 keeping the open nodes and the selection.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver.h"
#include "scene.h"
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace {

using e2e::NodeText;
using e2e::Program;
using e2e::Tree;
using e2e::TreeNode;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Ten characters and the terminator fill the buffer exactly: 77 gives "0x0000004D". The tests rely
// on that fixed width when they compare only the first ten characters of a line that goes on after
// the number.
std::string Hex(DWORD value) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}
// Decimal first, then the same value in hex: 77 gives "77 (0x0000004D)".
std::string WithHex(DWORD value) { return std::to_string(value) + " (" + Hex(value) + ")"; }
std::string YesNo(bool value) { return value ? "Yes" : "No"; }
// Corners first, then the size worked out from them: left 700, top 150, right 1000, bottom 350
// gives "(700, 150) - (1000, 350), 300 x 200".
std::string RectText(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") - (" +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + "), " +
         std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top);
}

// The executable's name of a process, from a Toolhelp32 snapshot of our own.
std::string ExeName(DWORD processId) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry{};
  // Process32First fails unless the structure's size is filled in beforehand.
  entry.dwSize = sizeof entry;
  std::string name;
  for (BOOL ok = Process32First(snapshot, &entry); ok; ok = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID != processId) continue;
    name = entry.szExeFile;
    // When there is no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
    // name is kept. A process that is not in the snapshot leaves the name empty.
    name = name.substr(name.find_last_of("\\:") + 1);
  }
  CloseHandle(snapshot);
  return name;
}

using e2e::Lines;

// Keeps the low 32 bits, so a handle or an address comes out as eight digits whatever the pointer
// size of the build.
std::string HexOf(std::uintptr_t value) { return Hex(static_cast<DWORD>(value)); }
std::string HandleOrNone(std::uintptr_t h) { return h ? HexOf(h) : "(none)"; }

// Called by EnumPropsExA once for each property; the last argument carries the address of the
// caller's vector. A property may be named by an atom instead of a string: the pointer then has
// nothing above its low 16 bits and must not be read as text, so atom 49153 is listed as "#49153".
// Returning TRUE keeps the enumeration going.
BOOL CALLBACK AddProp(HWND, LPSTR name, HANDLE data, ULONG_PTR list) {
  const auto key = reinterpret_cast<std::uintptr_t>(name);
  reinterpret_cast<std::vector<std::pair<std::string, std::string>>*>(list)->emplace_back(
      key >> 16 ? std::string(name) : std::string("#").append(std::to_string(key)),
      HexOf(reinterpret_cast<std::uintptr_t>(data)));
  return TRUE;
}

// The class and hidden state lines of a window of ours, as another process is given them: what
// the system gives another process is learnt from the program's own main window, which is
// another process's to us.
std::map<std::string, std::string> HiddenStateLines(HWND w, HWND otherProcesssWindow) {
  std::map<std::string, std::string> lines;
  // The procedure is asked for with the A or W function that matches the window. The other variant
  // may give a conversion handle in place of the address.
  const bool unicode = IsWindowUnicode(w);
  // Zero here means that the system withholds procedure addresses across processes. The two
  // procedure lines then expect the "not given" text, although this process can read its own
  // addresses.
  const bool procsGiven = GetWindowLongPtrA(otherProcesssWindow, GWLP_WNDPROC) != 0;
  auto proc = [&](LONG_PTR own) { return procsGiven ? HexOf(own) : "(not given to another process)"; };
  lines["Window procedure"] =
      proc(unicode ? GetWindowLongPtrW(w, GWLP_WNDPROC) : GetWindowLongPtrA(w, GWLP_WNDPROC));
  lines["Class window procedure"] =
      proc(unicode ? GetClassLongPtrW(w, GCLP_WNDPROC) : GetClassLongPtrA(w, GCLP_WNDPROC));
  // Room for "0x", four digits and the terminator, seven in all; a class atom is 16 bits wide.
  char atom[8];
  std::snprintf(atom, sizeof atom, "0x%04X", static_cast<unsigned>(GetClassWord(w, GCW_ATOM)));
  lines["Class atom"] = atom;
  lines["Instance"] = HexOf(GetWindowLongPtrA(w, GWLP_HINSTANCE));
  lines["User data"] = WithHex(static_cast<DWORD>(GetWindowLongPtrA(w, GWLP_USERDATA)));
  std::vector<std::pair<std::string, std::string>> props;
  // The callback runs before this call returns, so handing it the address of a local vector is
  // sound.
  EnumPropsExA(w, AddProp, reinterpret_cast<LPARAM>(&props));
  // One line holds the count, and each property adds a line of its own. A single property
  // E2EMarker gives "Properties" = "1" and a line "Property E2EMarker".
  lines["Properties"] = props.empty() ? "(none)" : std::to_string(props.size());
  for (const auto& [name, value] : props) lines["Property " + name] = value;
  DWORD_PTR ignored = 0;
  // Only whether an answer came back matters, not which font it names. The one-second limit and
  // SMTO_ABORTIFHUNG keep a program that does not answer from holding up the test.
  const bool messagesGiven = SendMessageTimeoutA(otherProcesssWindow, WM_GETFONT, 0, 0,
                                                 SMTO_ABORTIFHUNG, 1000, &ignored) != 0;
  const auto font = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
  LOGFONTA logFont{};
  // With no font set the handle is null and logFont stays zeroed; the line below then takes its
  // "(none: the system font)" branch and does not read it.
  GetObjectA(font, sizeof logFont, &logFont);
  lines["Font"] = !messagesGiven ? "(not given to another process)"
                  : !font ? "(none: the system font)"
                          : HexOf(reinterpret_cast<std::uintptr_t>(font)) + " " +
                                logFont.lfFaceName + ", height " + std::to_string(logFont.lfHeight);
  auto icon = [&](WPARAM which) {
    return messagesGiven ? HandleOrNone(SendMessageA(w, WM_GETICON, which, 0))
                         : "(not given to another process)";
  };
  lines["Small icon"] = icon(ICON_SMALL);
  lines["Big icon"] = icon(ICON_BIG);
  // For a child window the menu slot holds the control ID, so there is no menu to read. Such a
  // window gets no "Menu" line at all, which matters where the whole map is compared.
  if (!(GetWindowLongA(w, GWL_STYLE) & WS_CHILD)) {
    const HMENU menu = GetMenu(w);
    lines["Menu"] = menu ? e2e::HandleText(reinterpret_cast<HWND>(menu)) + " (" +
                               HexOf(reinterpret_cast<std::uintptr_t>(menu)) + ")"
                         : "(none)";
  }
  lines["Class icon"] = HandleOrNone(GetClassLongPtrA(w, GCLP_HICON));
  lines["Class small icon"] = HandleOrNone(GetClassLongPtrA(w, GCLP_HICONSM));
  auto node = [](HWND n) { return n ? NodeText(n) : "(none)"; };
  // Neighbours in the Z order change whenever a window is opened, closed or raised, so this
  // reading and the dialog's must be taken with the same windows in place.
  lines["Next window"] = node(GetWindow(w, GW_HWNDNEXT));
  lines["Previous window"] = node(GetWindow(w, GW_HWNDPREV));
  return lines;
}

// Pixels of the screen in a rectangle: how many are of each of two colours, and the longest
// horizontal run of the first.
struct PixelCount {
  // The longest run tells a line drawn through the text from the text itself: letters give short
  // runs, a strike-out gives one nearly as wide as the item.
  int first = 0, second = 0, longestFirstRun = 0;
};
// Copies the rectangle off the screen once and counts in the copy, so all pixels belong to the
// same moment. Colours must match exactly: a pixel blended by font smoothing counts as neither.
// The caller has to see that the area is painted and not covered.
PixelCount CountPixels(const RECT& r, COLORREF first, COLORREF second) {
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  PixelCount count;
  for (int y = 0; y < height; ++y) {
    int run = 0;
    for (int x = 0; x < width; ++x) {
      const COLORREF c = GetPixel(memory, x, y);
      // Any other colour ends the run, and each row starts again from 0. A row of two matching
      // pixels, a gap and three more gives 3.
      run = c == first ? run + 1 : 0;
      count.longestFirstRun = std::max(count.longestFirstRun, run);
      if (c == first) ++count.first;
      if (c == second) ++count.second;
    }
  }
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return count;
}

// The scene: an owner with an owned window holding an Edit of two lines; a hidden and a visible
// window; a window three levels deep beside another; notepad; and the program after "Update".
struct PropertiesScene : e2e::Scene {
  HWND owner = nullptr, owned = nullptr, edit = nullptr;
  HWND hidden = nullptr, visible = nullptr;
  HWND top = nullptr, kid = nullptr, grandkid = nullptr, other = nullptr;

  PropertiesScene() : Scene(Notepad::yes) {
    e2e::WindowThread& w = windows;
    owner = w.Create({.title = "E2E owner", .x = 700, .y = 10, .width = 200, .height = 100});
    // A popup without WS_CHILD has the window given as its parent for an owner instead, which is
    // what makes this one owned.
    owned = w.Create({.title = "E2E owned", .style = WS_POPUP | WS_CAPTION | WS_VISIBLE,
                      .x = 700, .y = 150, .width = 300, .height = 200, .parent = owner});
    w.Run([&] {
      // The system's Edit, not a class of ours of that name.
      edit = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE,
                             10, 10, 200, 60, owned, reinterpret_cast<HMENU>(77),
                             GetModuleHandleA(nullptr), nullptr);
      // Two lines, so that the test sees how the dialog shows a line break: as the four characters
      // \r\n written out, on one line.
      SetWindowTextA(edit, "hello\r\nworld");
    });
    // WS_OVERLAPPEDWINDOW does not include WS_VISIBLE, so this window stays hidden.
    hidden = w.Create({.title = "E2E grey hidden", .style = WS_OVERLAPPEDWINDOW, .x = 900,
                       .y = 400});
    visible = w.Create({.title = "E2E grey visible", .x = 900, .y = 550});
    // Returns the new window so that calls can be nested, each result serving as the parent of the
    // next level.
    auto kidOf = [&](HWND parent, const char* title, int id) {
      return w.Create({.title = title, .style = WS_CHILD | WS_VISIBLE, .width = 20, .height = 20,
                       .parent = parent, .id = id});
    };
    top = w.Create({.title = "E2E keep top", .x = 900, .y = 700});
    kid = kidOf(top, "E2E keep kid", 1);
    kidOf(top, "E2E keep kid 2", 2);  // so that the top window can still open without the kid
    grandkid = kidOf(kid, "E2E keep grandkid", 1);
    kidOf(grandkid, "E2E keep leaf", 1);
    other = w.Create({.title = "E2E keep other", .x = 900, .y = 800});
    kidOf(kidOf(other, "E2E other kid", 1), "E2E other grandkid", 1);

    Start();
    // Room for the nodes to be seen, clear of the test's windows.
    SetWindowPos(program().MainWindow(), HWND_TOP, 0, 0, 600, 760, SWP_NOACTIVATE);
    const auto box = program().Press(IDC_BITBTN1);
    // A fatal assertion cannot be used in a constructor, so a message box is recorded as a failure
    // and construction goes on.
    if (box) ADD_FAILURE() << "\"Update\" showed: " << box->text;
  }
};

class Properties : public e2e::SceneTest<PropertiesScene> {
 protected:
  // The node of a window along a path from the "Windows" root, in a fresh reading.
  const TreeNode* NodeOf(const Tree& tree, std::initializer_list<HWND> path) {
    // A null root or a window missing anywhere on the path carries through to a null result, so
    // callers check just once. The node belongs to the tree passed in: look it up again after each
    // new reading.
    const TreeNode* node = tree.Root("Windows");
    for (HWND w : path) node = node ? node->ChildFor(w) : nullptr;
    return node;
  }
  // The properties dialog, once it is shown with what it shows.
  HWND Dialog() {
    // Being visible is not enough, since the form could be up before its text is filled in; both
    // are required. Null comes back when the wait runs out, which callers must check before using
    // the handle.
    HWND found = nullptr;
    program().WaitUntil([&] {
      for (HWND w : e2e::WindowsOfProcess(program().ProcessId(), "TPropertiesForm")) {
        if (IsWindowVisible(w) && !DialogText(w).empty()) found = w;
      }
      return found != nullptr;
    });
    return found;
  }
  std::string DialogText(HWND dialog) {
    return program().Text(e2e::FindControl(dialog, IDC_PROPERTIESMEMO));
  }
  void CloseDialog(HWND dialog) {
    // The wait below asks only that the window is no longer visible, so it holds whether the form
    // is hidden or destroyed.
    e2e::SendKeys(dialog, {VK_ESCAPE});
    EXPECT_TRUE(program().WaitUntil([&] { return !IsWindowVisible(dialog); }))
        << "Esc left the dialog open";
  }

  // Shift+F5, and the wait for its end: the node selected again fills the caption label, which
  // is blanked first. (The rebuild answers messages halfway, so no round trip tells the end.)
  void KeepPlaceAndWait(const std::string& caption) {
    const HWND label = program().Control(IDC_CAPTIONLABEL);
    // Sent as a message because SetWindowText cannot change the text of a control in another
    // process. Without the blanking, a label that already held the expected caption would end the
    // wait at once.
    SendMessageA(label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    program().PressKeys({VK_SHIFT, VK_F5});
    EXPECT_TRUE(program().WaitUntil([&] { return program().Text(label) == caption; }))
        << "Shift+F5 did not select again what " << caption << " describes";
  }
};

TEST_F(Properties, OfAnEditEqualTheDriversReadingAndCopyPutsThemOnTheClipboard) {
  Tree tree = program().ReadTree();
  const TreeNode* ownedNode = NodeOf(tree, {scene->owned});
  ASSERT_NE(ownedNode, nullptr);
  ASSERT_FALSE(program().Open(ownedNode->item));
  // The new reading replaces the nodes, so ownedNode must not be used from here on. The Edit is
  // looked up under its parent's opened node.
  tree = program().ReadTree();
  const TreeNode* editNode = NodeOf(tree, {scene->owned, scene->edit});
  ASSERT_NE(editNode, nullptr);
  ASSERT_FALSE(program().Select(editNode->item));
  program().PressKeys({VK_MENU, VK_RETURN});
  const HWND dialog = Dialog();
  ASSERT_NE(dialog, nullptr) << "Alt+Enter showed no properties";

  const HWND edit = scene->edit;
  DWORD processId = 0;
  const DWORD threadId = GetWindowThreadProcessId(edit, &processId);
  RECT window{}, client{};
  GetWindowRect(edit, &window);
  GetClientRect(edit, &client);
  // The title as another process reads it, without a message: an Edit keeps its text apart.
  WCHAR wide[256] = {};
  // Reads the caption the system itself stores, which for an Edit differs from the text it holds.
  // That is why "Title" and "Text" are separate expectations.
  InternalGetWindowText(edit, wide, 256);
  char title[256] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, title, sizeof title, nullptr, nullptr);
  using DpiFn = UINT(WINAPI*)(HWND);
  // Looked up at run time, since older systems lack the function and a direct import would keep
  // the test from starting there. A null pointer selects the "not reported" text.
  const auto dpiFor = reinterpret_cast<DpiFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
  // This must name every line the dialog shows, apart from the three style lines removed below,
  // since the maps are compared whole. The Edit is a child, so it has a parent but no owner;
  // GA_ROOTOWNER climbs through the owned window to the owner.
  std::map<std::string, std::string> expected{
      {"Handle", e2e::HandleText(edit) + " (" + Hex(static_cast<DWORD>(
                                                    reinterpret_cast<std::uintptr_t>(edit))) + ")"},
      {"Title", title},
      {"Class", "Edit"},
      {"Text", "hello\\r\\nworld"},
      {"Process", WithHex(processId) + " " + ExeName(processId)},
      {"Thread", WithHex(threadId)},
      {"Control ID", WithHex(77)},
      {"Window rectangle", RectText(window)},
      {"Client rectangle", RectText(client)},
      {"Parent", NodeText(scene->owned)},
      {"Owner", "(none)"},
      {"Root owner", NodeText(GetAncestor(edit, GA_ROOTOWNER))},
      {"Enabled", YesNo(IsWindowEnabled(edit))},
      {"Visible", YesNo(IsWindowVisible(edit))},
      {"Minimized", "No"},
      {"Maximized", "No"},
      {"Unicode", YesNo(IsWindowUnicode(edit))},
      {"DPI", dpiFor ? std::to_string(dpiFor(edit)) : "not reported by the system"},
  };
  expected.merge(HiddenStateLines(edit, program().MainWindow()));
  const std::string text = DialogText(dialog);
  std::map<std::string, std::string> shown = Lines(text);
  // The style lines carry names after the number, so they are checked in parts and then erased
  // before the whole comparison. A missing line reads as an empty string here and fails the checks
  // on it.
  const std::string styles = shown["Styles"], exStyles = shown["Extended styles"];
  EXPECT_EQ(styles.substr(0, 10), Hex(GetWindowLongA(edit, GWL_STYLE))) << styles;
  EXPECT_NE(styles.find("WS_CHILD | WS_VISIBLE"), std::string::npos) << styles;
  EXPECT_NE(styles.find("ES_MULTILINE"), std::string::npos) << styles;  // the Edit's own bit
  EXPECT_EQ(shown["Class style"].substr(0, 10), Hex(GetClassLongA(edit, GCL_STYLE)));
  shown.erase("Class style");
  EXPECT_EQ(exStyles.substr(0, 10), Hex(GetWindowLongA(edit, GWL_EXSTYLE))) << exStyles;
  EXPECT_NE(exStyles.find("WS_EX_CLIENTEDGE"), std::string::npos) << exStyles;
  shown.erase("Styles");
  shown.erase("Extended styles");
  // Equality works both ways: a line too many in the dialog fails just as a missing or differing
  // one does.
  EXPECT_EQ(shown, expected) << text;

  // "Refresh" reads again; "Copy" puts every line on the clipboard.
  scene->windows.Run([&] { SetWindowTextA(edit, "changed"); });
  // A sent click returns only after the button's handler has run, so the new text can be read on
  // the next line without waiting.
  SendMessageA(e2e::FindControl(dialog, IDC_REFRESHBTN), BM_CLICK, 0, 0);
  EXPECT_EQ(Lines(DialogText(dialog))["Text"], "changed");
  // Known text goes in first, so that a Copy which does nothing cannot pass on what the clipboard
  // held before.
  e2e::SetClipboardText("stale");
  SendMessageA(e2e::FindControl(dialog, IDC_COPYBTN), BM_CLICK, 0, 0);
  EXPECT_EQ(e2e::ClipboardText(), DialogText(dialog));
  CloseDialog(dialog);

  // The program's own window answers too: its thread asks itself.
  const TreeNode* own = NodeOf(tree, {program().MainWindow()});
  ASSERT_NE(own, nullptr);
  ASSERT_FALSE(program().Select(own->item));
  program().PressKeys({VK_MENU, VK_RETURN});
  // The handle from the first opening is used again: the test expects the same form to be shown
  // once more, not a new one. The wait is needed because keys, unlike a sent click, take effect
  // later.
  EXPECT_TRUE(program().WaitUntil([&] { return Lines(DialogText(dialog))["Text"] == "Kestrova"; }))
      << DialogText(dialog);
  CloseDialog(dialog);
}

TEST_F(Properties, OfAStoppedProgramReadNotRespondingWithinASecondWhileTheProgramAnswers) {
  const Tree tree = program().ReadTree();
  const TreeNode* node = NodeOf(tree, {scene->NotepadWindow()});
  ASSERT_NE(node, nullptr);
  ASSERT_FALSE(program().Select(node->item));
  HWND dialog = nullptr;
  // In front before notepad stops: taking the front from a stopped program waits for it.
  e2e::BringToFront(program().MainWindow());
  {
    // Holds notepad's thread until the end of this block; dialog is declared outside because it is
    // used again after notepad goes on.
    e2e::StoppedThread stopped(scene->NotepadWindow());
    const auto t0 = Clock::now();
    program().PressKeys({VK_MENU, VK_RETURN});
    dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    program().WaitUntil([&] { return Lines(DialogText(dialog))["Text"] == "(not responding)"; });
    // Taken before the checks, so that their own reads of the dialog do not count towards the
    // limit.
    const auto took = Clock::now() - t0;
    // The trailing space makes the whole handle match, not merely the beginning of a longer one.
    const std::string handle = e2e::HandleText(scene->NotepadWindow()) + " ";
    EXPECT_EQ(Lines(DialogText(dialog))["Handle"].substr(0, handle.size()), handle);
    EXPECT_EQ(Lines(DialogText(dialog))["Text"], "(not responding)");
    EXPECT_LT(took, 1s) << "the properties waited on the stopped program";
    // And the program goes on answering: "Update" runs whole meanwhile.
    EXPECT_FALSE(program().Press(IDC_BITBTN1));
  }
  // Notepad answers again here, so a new read must replace "(not responding)" with its title.
  SendMessageA(e2e::FindControl(dialog, IDC_REFRESHBTN), BM_CLICK, 0, 0);
  EXPECT_EQ(Lines(DialogText(dialog))["Text"], e2e::WindowTitle(scene->NotepadWindow()));
  CloseDialog(dialog);
}

TEST_F(Properties, RefreshesOfAStoppedProgramKeepOneThreadWaitingOnIt) {
  const Tree tree = program().ReadTree();
  const TreeNode* node = NodeOf(tree, {scene->NotepadWindow()});
  ASSERT_NE(node, nullptr);
  ASSERT_FALSE(program().Select(node->item));
  SetForegroundWindow(program().MainWindow());
  // The count below is the baseline for both later checks, so the program is left to settle first
  // and notepad is still running.
  program().WaitIdle();
  const int before = e2e::ThreadCount(program().ProcessId());
  HWND dialog = nullptr;
  {
    e2e::StoppedThread stopped(scene->NotepadWindow());
    program().PressKeys({VK_MENU, VK_RETURN});
    dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(program().WaitUntil(
        [&] { return Lines(DialogText(dialog))["Text"] == "(not responding)"; }));
    constexpr int kPresses = 20;
    for (int i = 0; i < kPresses; ++i) {
      SendMessageA(e2e::FindControl(dialog, IDC_REFRESHBTN), BM_CLICK, 0, 0);
      EXPECT_EQ(Lines(DialogText(dialog))["Text"], "(not responding)") << "press " << i + 1;
    }
    // One helper may be waiting on the stopped window. A thread started by each press would bring
    // the count to twenty or more above the baseline.
    EXPECT_LE(e2e::ThreadCount(program().ProcessId()), before + 1)
        << "threads of the program after " << kPresses << " presses of Refresh";
  }
  // Once the program answers, the helper ends and the next read gets the text.
  EXPECT_TRUE(program().WaitUntil([&] {
    // Pressed again on each try, because a single press could come before notepad is answering and
    // would leave the old text standing.
    SendMessageA(e2e::FindControl(dialog, IDC_REFRESHBTN), BM_CLICK, 0, 0);
    return Lines(DialogText(dialog))["Text"] == e2e::WindowTitle(scene->NotepadWindow());
  }));
  // The helper may end a little after the text arrives, so the count is waited for rather than
  // read once.
  EXPECT_TRUE(program().WaitUntil([&] { return e2e::ThreadCount(program().ProcessId()) <= before; }))
      << e2e::ThreadCount(program().ProcessId()) << " threads, " << before << " before";
  CloseDialog(dialog);
}

TEST_F(Properties, CopyDetailsPutsThePanelsLabelsOnTheClipboardInReadingOrder) {
  const Tree tree = program().ReadTree();
  const TreeNode* node = NodeOf(tree, {scene->owner});
  ASSERT_NE(node, nullptr);
  ASSERT_FALSE(program().Select(node->item));
  std::string expected;
  // The order here is the expected order on the clipboard, row by row across the panel. Each label
  // ends with a line break, the last one too.
  for (int id : {IDC_LBLLEFT, IDC_MAXLABEL, IDC_CLASSLABEL, IDC_LBLTOP, IDC_VISIBILTYLABEL,
                 IDC_CHILDCOUNTLABEL, IDC_LBLWIDTH, IDC_ENABLEDLABEL, IDC_CAPTIONLABEL,
                 IDC_LBLHEIGHT}) {
    expected += program().Text(id) + "\r\n";
  }
  e2e::SetClipboardText("stale");
  program().PressKeys({VK_CONTROL, VK_SHIFT, 'C'});
  // The result is left unchecked: if the wait runs out, the comparison below fails and shows what
  // the clipboard holds.
  program().WaitUntil([&] { return e2e::ClipboardText() != "stale"; });
  EXPECT_EQ(e2e::ClipboardText(), expected);
  // Checks the expectation itself: labels that were empty or described another window would
  // otherwise match their own copy.
  EXPECT_NE(expected.find("Caption = E2E owner\r\nHeight 100\r\n"), std::string::npos) << expected;
}

TEST_F(Properties, AHiddenWindowsNodeIsDrawnGreyAVisibleOnesNotAGoneOnesStruckOut) {
  Tree tree = program().ReadTree();
  const TreeNode* root = tree.Root("Windows");
  ASSERT_NE(root, nullptr);
  ASSERT_FALSE(program().Open(root->item));
  ASSERT_FALSE(program().Select(tree.Root("Modules")->item));  // no window node highlighted
  e2e::BringToFront(program().MainWindow());
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT), text = GetSysColor(COLOR_WINDOWTEXT);
  auto look = [&](HWND window) {
    const TreeNode* node = NodeOf(tree, {window});
    // Thrown because a fatal assertion cannot be used in a lambda that returns a value.
    if (!node) throw e2e::DriverError("no node of " + NodeText(window));
    const RECT r = program().ItemScreenRect(node->item);
    // Painted anew and left to settle before the pixels are read, so that the count reflects the
    // window's present state and not an earlier drawing.
    RedrawWindow(program().Control(IDC_TV), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    program().WaitIdle();
    const PixelCount c = CountPixels(r, grey, text);
    return std::make_pair(c, r.right - r.left);
  };
  auto [hidden, hiddenWidth] = look(scene->hidden);
  EXPECT_GT(hidden.first, 20) << "the hidden window's node has no grey text";
  EXPECT_EQ(hidden.second, 0) << "the hidden window's node has text in the window text colour";
  // Half the width is the upper bound for plain text, and the struck out node below must reach 60
  // percent: for an item 200 pixels wide, under 100 against at least 120.
  EXPECT_LT(hidden.longestFirstRun, hiddenWidth / 2) << "a hidden window's node is struck out";
  auto [visible, visibleWidth] = look(scene->visible);
  EXPECT_GT(visible.second, 20) << "the visible window's node is not in the window text colour";
  EXPECT_EQ(visible.first, 0) << "the visible window's node has grey text";

  // The tree is deliberately not updated: the node of the destroyed window stays, and the same
  // reading still finds it by its handle.
  scene->windows.Run([&] { DestroyWindow(scene->visible); });
  auto [gone, goneWidth] = look(scene->visible);
  EXPECT_GT(gone.first, 20) << "the gone window's node is not grey";
  EXPECT_EQ(gone.second, 0);
  EXPECT_GE(gone.longestFirstRun, goneWidth * 6 / 10) << "the gone window's node is not struck out";
}

TEST_F(Properties, ShiftF5KeepsAnOpenedPathAndTheSelectionAndLosesNothingWhenAWindowGoes) {
  ASSERT_FALSE(program().Press(IDC_BITBTN1));
  Tree tree = program().ReadTree();
  ASSERT_FALSE(program().Open(tree.Root("Windows")->item));
  // Parents come before their children, and the tree is read anew before each step, so each node
  // is looked up in the state the previous Open left.
  for (std::initializer_list<HWND> path : {std::initializer_list<HWND>{scene->top},
                                           {scene->top, scene->kid},
                                           {scene->other}}) {
    tree = program().ReadTree();
    const TreeNode* node = NodeOf(tree, path);
    ASSERT_NE(node, nullptr);
    ASSERT_FALSE(program().Open(node->item));
  }
  tree = program().ReadTree();
  ASSERT_FALSE(program().Select(NodeOf(tree, {scene->top, scene->kid, scene->grandkid})->item));

  // The fatal assertion leaves only this lambda, so the test goes on to its other checks after a
  // missing node.
  auto expectOpen = [&](const Tree& t, std::initializer_list<HWND> path, const char* what) {
    const TreeNode* node = NodeOf(t, path);
    ASSERT_NE(node, nullptr) << what;
    EXPECT_TRUE(node->expanded) << what << " is not open";
  };
  KeepPlaceAndWait("Caption = E2E keep grandkid");
  tree = program().ReadTree();
  EXPECT_TRUE(tree.Root("Windows")->expanded);
  expectOpen(tree, {scene->top}, "the top window");
  expectOpen(tree, {scene->top, scene->kid}, "the kid");
  expectOpen(tree, {scene->other}, "the other window");
  const TreeNode* selected = tree.Find(tree.selected);
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->text, NodeText(scene->grandkid));
  EXPECT_EQ(program().Text(IDC_CAPTIONLABEL), "Caption = E2E keep grandkid");

  // The kid goes, with the selected grandkid: the rest stays open, the top window is selected.
  scene->windows.Run([&] { DestroyWindow(scene->kid); });
  // Destroying the kid takes its descendants with it. Of the selected path top, kid, grandkid only
  // the top window is left, so the selection falls back to it.
  KeepPlaceAndWait("Caption = E2E keep top");
  tree = program().ReadTree();
  EXPECT_TRUE(tree.Root("Windows")->expanded);
  // Still open because its second kid remains; a node without children could not be.
  expectOpen(tree, {scene->top}, "the top window");
  expectOpen(tree, {scene->other}, "the other window");
  selected = tree.Find(tree.selected);
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->text, NodeText(scene->top));
}

// A window of ours with a property, user data, a font, an icon and a menu: the dialog shows
// them as the driver reads them; then the window closes while the dialog is open, and the
// dialog keeps what it read, marked so.
TEST_F(Properties, OfAWindowsHiddenStateEqualTheDriversReadingAndOutliveTheWindow) {
  e2e::WindowThread& w = scene->windows;
  const HWND state = w.Create({.title = "E2E hidden state", .x = 650, .y = 400, .width = 200,
                               .height = 100});
  // A negative height asks for the character height, and the sign is kept in the font's record, so
  // the expected line ends in "Tahoma, height -15".
  HFONT font = CreateFontA(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  w.Run([&] {
    SetPropA(state, "E2EMarker", reinterpret_cast<HANDLE>(0x2468));
    // 0x13579 is 79225, which gives the line "79225 (0x00013579)" checked below.
    SetWindowLongPtrA(state, GWLP_USERDATA, 0x13579);
    SendMessageA(state, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    SendMessageA(state, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_WARNING))));
    SetMenu(state, CreateMenu());  // destroyed with the window
  });
  // The window was made after the scene's own update, so it has no node until the list is read
  // again.
  ASSERT_FALSE(program().Press(IDC_BITBTN1));
  const Tree tree = program().ReadTree();
  const TreeNode* node = NodeOf(tree, {state});
  ASSERT_NE(node, nullptr);
  ASSERT_FALSE(program().Select(node->item));
  program().PressKeys({VK_MENU, VK_RETURN});
  const HWND dialog = Dialog();
  ASSERT_NE(dialog, nullptr) << "Alt+Enter showed no properties";
  // Read again now that the dialog is up: it stands in the Z order too.
  SendMessageA(e2e::FindControl(dialog, IDC_REFRESHBTN), BM_CLICK, 0, 0);
  program().WaitIdle();
  const std::string read = DialogText(dialog);
  std::map<std::string, std::string> expected = HiddenStateLines(state, program().MainWindow());
  expected["Class style"] = "0x00000000";  // the driver's class has none
  std::map<std::string, std::string> shown = Lines(read);
  // Only the expected names are compared here, unlike in the Edit's test, so other lines may be
  // present. A name the dialog lacks reads as empty and fails.
  for (const auto& [name, value] : expected) EXPECT_EQ(shown[name], value) << name << "\n" << read;
  // These values are written out, so they hold even if the driver's reading and the dialog's were
  // wrong in the same way.
  EXPECT_EQ(shown["Property E2EMarker"], "0x00002468");
  EXPECT_EQ(shown["User data"], "79225 (0x00013579)");
  EXPECT_NE(shown["Menu"], "(none)");

  // Closed while shown: marked without "Refresh", the lines read before kept below.
  const auto closedAt = Clock::now();
  w.Run([&] { DestroyWindow(state); });
  const std::string gone = "Window: " + e2e::HandleText(state) + " (" +
                           HexOf(reinterpret_cast<std::uintptr_t>(state)) +
                           ") no longer exists; last read at ";
  // rfind from position 0 matches only at the very start, so this asks whether the text begins
  // with the notice. The time that follows cannot be known beforehand.
  EXPECT_TRUE(program().WaitUntil([&] { return DialogText(dialog).rfind(gone, 0) == 0; }))
      << DialogText(dialog);
  EXPECT_LT(Clock::now() - closedAt, 5s);
  const std::string marked = DialogText(dialog);
  const std::size_t firstLineEnd = marked.find("\r\n");
  ASSERT_NE(firstLineEnd, std::string::npos);
  EXPECT_EQ(firstLineEnd, gone.size() + 8) << marked;  // hh:mm:ss
  // Skips the line break after the notice; what is left must be the earlier text, byte for byte.
  EXPECT_EQ(marked.substr(firstLineEnd + 2), read);
  // "Refresh" keeps it so.
  SendMessageA(e2e::FindControl(dialog, IDC_REFRESHBTN), BM_CLICK, 0, 0);
  // The time is part of the comparison, so a refresh of a window that is gone must not move "last
  // read at" forward.
  EXPECT_EQ(DialogText(dialog), marked);
  CloseDialog(dialog);
  // WM_SETFONT does not hand the font over to the window, so the test deletes it, and only after
  // the window using it is gone.
  DeleteObject(font);
}

}  // namespace
