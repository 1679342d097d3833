// The user32 calls of the window tree and the panel, on real windows of this process.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "notepad.h"
#include "os/win32/utf8.h"
#include "os/win32/window_manager.h"

namespace {

// The cast goes through uintptr_t because a pointer cannot be static_cast to an integer. A null
// HWND becomes 0, the value the tests below expect where there is no window.
os::Hwnd H(HWND w) { return static_cast<os::Hwnd>(reinterpret_cast<std::uintptr_t>(w)); }

// ASCII is copied and the rest converted by the system: both ways, the same texts.
TEST(Utf8, TextsCrossBetweenTheFormsExactly) {
  // The rows cover UTF-8 sequences of one to four bytes, alone and after ASCII. U+1F600 is the
  // case where the lengths differ most in kind: its four bytes F0 9F 98 80 become the two units
  // D83D DE00, and must come back as the same four bytes.
  const struct {
    std::string_view utf8;
    std::wstring_view utf16;
  } cases[] = {
      {"", L""},
      {"Untitled - Notepad \\ Notepad \\ 65642", L"Untitled - Notepad \\ Notepad \\ 65642"},
      {"\x7f", L"\x7f"},
      {"abc\xC3\xA9", L"abc\x00E9"},
      {"T\xCE\xA9\xE6\x97\xA5\xE6\x9C\xAC", L"T\x03A9\x65E5\x672C"},
      {"\xF0\x9F\x98\x80 x", L"\xD83D\xDE00 x"},
  };
  // One buffer serves all the rows, so each conversion must replace what the row before left. The
  // first row is empty and has to clear this text; the row "\x7f" has to shrink a whole title to
  // one unit.
  std::wstring buffer = L"a longer text the buffer held before";
  for (const auto& c : cases) {
    EXPECT_TRUE(os::win32::Widen(c.utf8) == c.utf16) << c.utf8;
    os::win32::Widen(c.utf8, buffer);
    EXPECT_TRUE(buffer == c.utf16) << c.utf8;
    EXPECT_EQ(os::win32::Narrow(c.utf16), c.utf8);
  }
}

class RealWindows : public ::testing::Test {
 protected:
  os::win32::RealWindowManager wm;
  // 17 + 90 = 107 characters: more than the 79 the class name is read with below, so the read has
  // to cut it, yet within the 256 characters Windows allows a class name.
  std::string longClass = "KestrovaTestClass" + std::string(90, 'x');
  HWND top = nullptr, kid1 = nullptr, kid2 = nullptr, grandkid = nullptr;

  // Builds a small tree: top holds kid1 and kid2, and kid1 holds grandkid. Only kid1 has
  // WS_VISIBLE, and top starts hidden. The counts, parents and visibility the tests expect follow
  // from this shape, so a window added here changes them.
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = longClass.c_str();
    RegisterClassA(&wc);
    // The title of 300 characters is longer than the 256 buffer it is read with, and the negative
    // position shows whether coordinates keep their sign.
    top = CreateWindowExA(0, longClass.c_str(), std::string(300, 'T').c_str(), WS_OVERLAPPED,
                          -8, -20, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
    kid1 = CreateWindowExA(0, "Button", "one", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr,
                           nullptr, nullptr);
    kid2 = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    grandkid = CreateWindowExA(0, "Static", "g", WS_CHILD, 0, 0, 5, 5, kid1, nullptr, nullptr,
                               nullptr);
  }
  void TearDown() override {
    // Destroying top also destroys its descendants and the windows it owns. It comes first because
    // a class cannot be unregistered while a window of it exists.
    DestroyWindow(top);
    UnregisterClassA(longClass.c_str(), GetModuleHandleA(nullptr));
  }
};

// Where Collect puts the handles, as its value parameter is used to check that the caller's number
// arrives. Collect does not test it for null, so a test points it at its own vector before it
// enumerates.
std::vector<os::Hwnd>* collected = nullptr;
// Returning 1 asks for the next window; a callback of EnumChildWindows that returns 0 ends the
// enumeration.
std::int32_t Collect(os::Hwnd w, std::intptr_t value) {
  EXPECT_EQ(value, 7);
  collected->push_back(w);
  return 1;
}

TEST_F(RealWindows, TextsAreCutToTheBufferAndEnded) {
  // The size counts the terminating NUL: 256 leaves room for 255 of the 300 letters, and 79 for 78
  // of the class name's 107. A size of 0 leaves room for nothing and gives an empty text.
  EXPECT_EQ(wm.WindowText(H(top), 256), std::string(255, 'T'));
  EXPECT_EQ(wm.ClassName(H(top), 79), longClass.substr(0, 78));
  EXPECT_EQ(wm.WindowText(H(kid2), 256), "");
  EXPECT_EQ(wm.WindowText(H(top), 0), "");
  // From here kid2 names no window, and both reads give an empty text instead of failing. TearDown
  // is not affected, since it destroys the tree through top.
  DestroyWindow(kid2);
  EXPECT_EQ(wm.WindowText(H(kid2), 256), "");
  EXPECT_EQ(wm.ClassName(H(kid2), 79), "");
}

// The W calls give every character, as UTF-8; a buffer's end never splits a surrogate pair.
TEST_F(RealWindows, TextsOutsideTheCodePageArriveAsTheyAre) {
  const wchar_t* className = L"KestrovaTest_\u0416\u65E5";
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND w = CreateWindowExW(0, className, L"\u0422\u0435\u0441\u0442 \u65E5\u672C\u8A9E \u00E9\u00E8 \u2713 \U0001F600",
                           WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(wm.WindowText(H(w), 256), "Тест 日本語 éè ✓ 😀");
  EXPECT_EQ(wm.ClassName(H(w), 79), "KestrovaTest_Ж日");
  // The size is in UTF-16 units with the terminator included, while the expected text is UTF-8.
  struct Case {
    std::wstring title;
    int size;
    std::string read;
  };
  const std::wstring pair = L"\U0001F600";
  // 254 letters and a pair are 256 units. A buffer of 256 keeps 255, which would end in the pair's
  // first half, so that half is dropped and 254 letters remain. With "Ж", the pair and "x", size 3
  // has room for two units and gives "Ж", while size 4 has room for the whole pair. The last row's
  // literals are written in two pieces because a "b" straight after a hex escape would be read as
  // one more digit of it.
  const Case cases[] = {
      {std::wstring(253, L'a') + pair, 256, std::string(253, 'a') + "😀"},  // fits: 255 units
      {std::wstring(254, L'a') + pair, 256, std::string(254, 'a')},         // would be split
      {L"\u0416" + pair + L"x", 3, "Ж"},
      {L"\u0416" + pair + L"x", 4, "Ж😀"},
      {std::wstring(299, L'a') + pair, 302, std::string(299, 'a') + "😀"},  // a larger buffer
      {std::wstring(299, L'a') + pair, 301, std::string(299, 'a')},
      {std::wstring(L"a\xD800") + L"b", 256, "a\xEF\xBF\xBD" "b"},  // a lone half: U+FFFD
  };
  for (const Case& c : cases) {
    SetWindowTextW(w, c.title.c_str());
    EXPECT_EQ(wm.WindowText(H(w), c.size), c.read) << c.title.size() << " units, buffer " << c.size;
    std::string text;
    // GetTextTimeout takes the number of units without the terminator, so size - 1 here asks for
    // the same text as size does in WindowText, and the same cut before a pair is expected.
    ASSERT_TRUE(wm.GetTextTimeout(H(w), 200, c.size - 1, text));
    EXPECT_EQ(text, c.read) << c.title.size() << " units, at most " << c.size - 1;
  }
  DestroyWindow(w);
  UnregisterClassW(className, wc.hInstance);
}

TEST(RealLowerCase, FoldsAsTheSystemDoes) {
  os::win32::RealWindowManager wm;
  // Accented Latin, Cyrillic and Greek letters are folded as well as ASCII; characters without
  // case, such as the kanji and the emoji, pass through unchanged.
  EXPECT_EQ(wm.LowerCase("ABC xyz ÀÉÎ ПРИВЕТ ΣΩ 日本 😀"), "abc xyz àéî привет σω 日本 😀");
  EXPECT_EQ(wm.LowerCase(""), "");
}

TEST_F(RealWindows, EnumeratesEveryDescendantAndKnowsParents) {
  std::vector<os::Hwnd> seen;
  collected = &seen;
  EXPECT_TRUE(wm.EnumChildWindows(H(top), Collect, 7));
  // The three are kid1, kid2 and grandkid: the enumeration goes below the direct children, and top
  // itself is not reported.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(std::find(seen.begin(), seen.end(), H(grandkid)), seen.end());
  EXPECT_EQ(wm.GetParent(H(grandkid)), H(kid1));
  EXPECT_EQ(wm.GetParent(H(kid1)), H(top));
  // The same vector is emptied and used again, so that a handle found in it afterwards can only
  // come from grandkid, which has no children.
  seen.clear();
  wm.EnumChildWindows(H(grandkid), Collect, 7);
  EXPECT_TRUE(seen.empty());
}

TEST_F(RealWindows, ZOrderWalkReachesTheSiblings) {
  // Starting from the first sibling makes the count independent of where kid1 stands in the Z
  // order. The walk ends at handle 0 and finds two windows, as grandkid is a child of kid1 and not
  // its sibling.
  const os::Hwnd first = wm.GetWindow(H(kid1), os::kHwndFirst);
  std::vector<os::Hwnd> order;
  for (os::Hwnd w = first; w; w = wm.GetWindow(w, os::kHwndNext)) order.push_back(w);
  EXPECT_EQ(order.size(), 2u);
  EXPECT_NE(std::find(order.begin(), order.end(), H(kid2)), order.end());
}

TEST_F(RealWindows, StateRectangleAndCommands) {
  os::Rect r;
  ASSERT_TRUE(wm.GetWindowRect(H(top), &r));
  EXPECT_EQ(r.left, -8);
  EXPECT_EQ(r.top, -20);
  // The rectangle holds edges, not a size: left is -8 and right is 292, which gives the width of
  // 300 asked for at creation.
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_FALSE(wm.IsWindowVisible(H(top)));
  EXPECT_FALSE(wm.IsWindowVisible(H(kid1)));  // visible style, hidden parent
  // Nothing is done to kid1 itself. IsWindowVisible also looks at the ancestors, so showing top is
  // enough to make kid1 count as visible.
  wm.ShowWindow(H(top), os::kSwShowNormal);
  EXPECT_TRUE(wm.IsWindowVisible(H(kid1)));
  EXPECT_FALSE(wm.IsZoomed(H(top)));
  EXPECT_TRUE(wm.IsWindowEnabled(H(kid1)));
  wm.ShowWindow(H(top), os::kSwHide);
  EXPECT_FALSE(wm.IsWindowVisible(H(top)));
}

TEST_F(RealWindows, AHandleThatNamesNothing) {
  DestroyWindow(kid2);
  const os::Hwnd gone = H(kid2);
  os::Rect r;
  EXPECT_FALSE(wm.IsWindow(gone));
  EXPECT_FALSE(wm.GetWindowRect(gone, &r));
  EXPECT_EQ(wm.GetWindow(gone, os::kHwndNext), 0u);
  std::vector<os::Hwnd> seen;
  collected = &seen;
  // The return value is left unchecked; what matters is that the callback is not run for a window
  // that is gone.
  wm.EnumChildWindows(gone, Collect, 7);
  EXPECT_TRUE(seen.empty());
}

TEST_F(RealWindows, WhatThePropertiesAreReadWith) {
  // For a WS_POPUP window the parent argument names the owner, so top owns this window without
  // being its parent. The owner and root owner checks below rest on that.
  HWND owned = CreateWindowExA(WS_EX_TOOLWINDOW, longClass.c_str(), "owned", WS_POPUP, 0, 0, 50,
                               40, top, nullptr, nullptr, nullptr);
  // For a WS_CHILD window the menu argument is the control's id, which is why 1234 is read back
  // through kGwlId.
  HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_TABSTOP | ES_MULTILINE,
                              1, 2, 80, 30, owned, reinterpret_cast<HMENU>(1234), nullptr,
                              nullptr);
  ASSERT_TRUE(owned && edit);
  SetWindowTextA(edit, "line one\r\nline two");
  std::uint32_t process = 0;
  EXPECT_EQ(wm.GetWindowThreadProcessId(H(edit), &process), GetCurrentThreadId());
  EXPECT_EQ(process, GetCurrentProcessId());
  EXPECT_EQ(wm.GetWindowLongA(H(edit), os::kGwlId), 1234u);
  // Masked to the three bits given at creation, so other style bits of the window do not matter to
  // the comparison.
  EXPECT_EQ(wm.GetWindowLongA(H(edit), os::kGwlStyle) & (WS_CHILD | WS_TABSTOP | ES_MULTILINE),
            static_cast<std::uint32_t>(WS_CHILD | WS_TABSTOP | ES_MULTILINE));
  EXPECT_TRUE(wm.GetWindowLongA(H(owned), os::kGwlExStyle) & WS_EX_TOOLWINDOW);
  // Filled with -1 so that a left edge of 0 shows the call wrote the rectangle. The popup has no
  // border, so its client area is as wide as the window, 50.
  os::Rect client{-1, -1, -1, -1};
  ASSERT_TRUE(wm.GetClientRect(H(owned), &client));
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.right, 50);
  EXPECT_EQ(wm.GetWindow(H(owned), os::kGwOwner), H(top));
  EXPECT_EQ(wm.GetWindow(H(top), os::kGwOwner), 0u);
  // The way up goes from edit to its parent owned, and from there through the owner link to top.
  EXPECT_EQ(wm.GetAncestor(H(edit), os::kGaRootOwner), H(top));
  EXPECT_FALSE(wm.IsIconic(H(top)));
  EXPECT_FALSE(wm.IsWindowUnicode(H(top)));  // an 8-bit class of ours
  EXPECT_GT(wm.GetDpiForWindow(H(top)), 0u);
  std::string text;
  ASSERT_TRUE(wm.GetTextTimeout(H(edit), 200, 100, text));
  EXPECT_EQ(text, "line one\r\nline two");
  // The limit of 4 is the length of the text returned, with no place taken by a terminator: "line"
  // arrives whole.
  ASSERT_TRUE(wm.GetTextTimeout(H(edit), 200, 4, text));
  EXPECT_EQ(text, "line");
  // This destroys edit too, as its child. The text still holds "line" from the read before, so the
  // empty string expected below shows that a failed read clears it.
  DestroyWindow(owned);
  EXPECT_FALSE(wm.GetTextTimeout(H(edit), 200, 100, text));
  EXPECT_EQ(text, "");
}

// A window whose thread stops answering, as a frozen program's does.
struct Frozen {
  // Both events are manual-reset and start unsignalled. The thread sets made once window is filled
  // in, so the test may read window after waiting for it; the test sets thaw to let the thread
  // finish.
  HANDLE made = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE thaw = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HWND window = nullptr;
  // The thread uses these events, so it must have ended before the Frozen goes out of scope.
  ~Frozen() {
    CloseHandle(made);
    CloseHandle(thaw);
  }
};

DWORD WINAPI FrozenThread(void* parameter) {
  auto& frozen = *static_cast<Frozen*>(parameter);
  frozen.window = CreateWindowExA(0, "Edit", "frozen", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
  SetEvent(frozen.made);
  WaitForSingleObject(frozen.thaw, INFINITE);  // no messages meanwhile
  // A window can be destroyed only by the thread that created it, so this is done here and not in
  // the test.
  DestroyWindow(frozen.window);
  return 0;
}

TEST(RealWindowText, AFrozenWindowGivesNoText) {
  Frozen frozen;
  HANDLE thread = CreateThread(nullptr, 0, FrozenThread, &frozen, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(frozen.made, 5000), WAIT_OBJECT_0);
  os::win32::RealWindowManager wm;
  std::string text = "stale";
  EXPECT_FALSE(wm.GetTextTimeout(H(frozen.window), 200, 100, text));
  EXPECT_EQ(text, "");
  // The thread has to be let go and waited for before the test returns, because it works on the
  // Frozen on this stack.
  SetEvent(frozen.thaw);
  WaitForSingleObject(thread, 5000);
  CloseHandle(thread);
}

struct Watch {
  // The suspended thread that the watch may have to resume. The handle stays the test's to close;
  // the destructor closes the event alone.
  HANDLE thread;
  HANDLE returned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> resumed{false};
  ~Watch() { CloseHandle(returned); }
};

DWORD WINAPI WatchThread(void* parameter) {
  auto& watch = *static_cast<Watch*>(parameter);
  // The test sets returned as soon as the call under test comes back. If that takes more than 5
  // seconds the thread is resumed, so that a call that blocks makes the test fail instead of
  // hanging it.
  if (WaitForSingleObject(watch.returned, 5000) == WAIT_TIMEOUT) {
    watch.resumed = true;
    ResumeThread(watch.thread);
  }
  return 0;
}

// Another program's window whose thread is stopped (suspended, as a debugger stops it) gives
// up its text within the wait: under Wine SendMessageTimeout alone waits until that thread
// goes on. Should the call wait, the watch lets the thread go on after seconds, and the test
// sees that it had to.
TEST(RealWindowText, AStoppedProgramsWindowGivesNoTextWithinTheWait) {
  Notepad notepad;
  ASSERT_NE(notepad.Window(), nullptr) << "notepad showed no window";
  os::win32::RealWindowManager wm;
  std::string text;
  // The window must answer while its thread runs; otherwise the failure expected later would prove
  // nothing about the suspension. It also leaves a text in the string that the failed read has to
  // clear.
  ASSERT_TRUE(wm.GetTextTimeout(H(notepad.Window()), 1000, 100, text));
  EXPECT_NE(text, "");
  HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE,
                             GetWindowThreadProcessId(notepad.Window(), nullptr));
  ASSERT_NE(thread, nullptr);
  // SuspendThread returns the previous suspend count, and -1 when it fails, so 0 is the normal
  // result here.
  ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
  Watch watch{thread};
  HANDLE watcher = CreateThread(nullptr, 0, WatchThread, &watch, 0, nullptr);
  EXPECT_FALSE(wm.GetTextTimeout(H(notepad.Window()), 200, 100, text));
  // Wakes the watcher at once when the call came back in time. Waiting for it before reading
  // resumed makes that value final, and keeps the Watch on this stack alive as long as the watcher
  // uses it.
  SetEvent(watch.returned);
  WaitForSingleObject(watcher, 10000);
  CloseHandle(watcher);
  EXPECT_FALSE(watch.resumed) << "the call waited until the thread went on";
  EXPECT_EQ(text, "");
  // The thread was suspended once, so it is resumed once: here, unless the watcher has already
  // done it.
  if (!watch.resumed) ResumeThread(thread);
  CloseHandle(thread);
}

// Another program's window whose thread gets to its messages only after a while, as a busy
// program's does: the command has been carried out when ShowWindow returns.
TEST(RealShowWindow, WaitsForABusyThreadToAct) {
  Notepad notepad;
  ASSERT_NE(notepad.Window(), nullptr) << "notepad showed no window";
  os::win32::RealWindowManager wm;
  // Hiding comes first because the window starts out shown; each command then changes the state,
  // and a command that did nothing would be noticed.
  for (int cmd : {os::kSwHide, os::kSwShowNormal}) {
    // Declared inside the loop, so each command gets a hold of its own and the one before has
    // ended by then.
    HeldThread held(notepad.Window(), 60);
    ASSERT_TRUE(held.Held());
    wm.ShowWindow(H(notepad.Window()), cmd);
    // Read once, straight after the call and without polling, since the point is that the change
    // has already happened.
    EXPECT_EQ(IsWindowVisible(notepad.Window()) != 0, cmd == os::kSwShowNormal) << "command " << cmd;
  }
}

// A stopped one is given up after the time: should the call wait for it, the watch lets the
// thread go on after seconds, and the test sees that it had to.
TEST(RealShowWindow, GivesUpAStoppedProgramsWindow) {
  Notepad notepad;
  ASSERT_NE(notepad.Window(), nullptr) << "notepad showed no window";
  HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE,
                             GetWindowThreadProcessId(notepad.Window(), nullptr));
  ASSERT_NE(thread, nullptr);
  ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
  Watch watch{thread};
  HANDLE watcher = CreateThread(nullptr, 0, WatchThread, &watch, 0, nullptr);
  os::win32::RealWindowManager wm;
  // The window's state is not checked afterwards. The evidence is that this call returns before
  // the watcher's 5 seconds are over.
  wm.ShowWindow(H(notepad.Window()), os::kSwHide);
  SetEvent(watch.returned);
  WaitForSingleObject(watcher, 10000);
  CloseHandle(watcher);
  EXPECT_FALSE(watch.resumed) << "the call waited until the thread went on";
  if (!watch.resumed) ResumeThread(thread);
  CloseHandle(thread);
}

// The class and the hidden state of a Unicode window of ours, as the properties read them.
TEST(RealWindowState, ClassPropertiesFontIconsAndNeighbours) {
  os::win32::RealWindowManager wm;
  HWND below = CreateWindowExW(0, L"Edit", L"below", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  HWND w = CreateWindowExW(0, L"Edit", L"state", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_TRUE(w && below);
  // Puts below directly behind w in the Z order, which the neighbour checks further down rely on.
  SetWindowPos(below, w, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Gives the second property an atom for its key instead of a string, the other way Windows lets
  // a property be named.
  const ATOM atom = GlobalAddAtomA("KestrovaTestAtom");
  SetPropA(w, "KestrovaMarker", reinterpret_cast<HANDLE>(0x1234));
  SetPropA(w, MAKEINTATOM(atom), reinterpret_cast<HANDLE>(7));
  SetWindowLongPtrA(w, GWLP_USERDATA, 0xABCD);
  HFONT font = CreateFontA(-17, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  // A shared system icon, which is not to be destroyed; the cleanup below therefore deletes the
  // font and leaves the icon.
  HICON icon = LoadIconA(nullptr, IDI_WARNING);
  SendMessageW(w, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));

  const std::vector<os::WindowProp> props = wm.GetProps(H(w));
  auto has = [&](const os::WindowProp& p) {
    return std::find(props.begin(), props.end(), p) != props.end();
  };
  EXPECT_TRUE(has({"KestrovaMarker", 0x1234}));
  // Set by atom: named by the atom's text, or by "#" and the atom where the system gives it.
  EXPECT_TRUE(has({"KestrovaTestAtom", 7}) || has({std::string("#").append(std::to_string(atom)), 7}))
      << [&] {
           std::string all;
           for (const auto& p : props) all += p.name + "=" + std::to_string(p.value) + " ";
           return all;
         }();
  EXPECT_EQ(wm.GetWindowLongA(H(w), os::kGwlUserData), 0xABCDu);
  // An 8-bit read of a Unicode window's procedure gives a stand-in; the W read the procedure.
  const auto proc = static_cast<std::uint32_t>(GetWindowLongPtrW(w, GWLP_WNDPROC));
  EXPECT_EQ(wm.GetWindowLongW(H(w), os::kGwlWndProc), proc);
  EXPECT_NE(wm.GetWindowLongA(H(w), os::kGwlWndProc), proc);
  EXPECT_EQ(wm.GetClassLongW(H(w), os::kGclWndProc),
            static_cast<std::uint32_t>(GetClassLongPtrW(w, GCLP_WNDPROC)));
  char edit[] = "Edit";
  WNDCLASSA info{};
  ASSERT_TRUE(GetClassInfoA(nullptr, edit, &info));
  EXPECT_EQ(wm.GetClassLongA(H(w), os::kGclStyle), info.style);
  EXPECT_EQ(wm.GetClassLongA(H(w), os::kGcwAtom), GetClassWord(w, GCW_ATOM));
  // Without this the comparison above would also hold if both reads had failed and given 0.
  EXPECT_NE(wm.GetClassLongA(H(w), os::kGcwAtom), 0u);

  std::uint32_t answer = 0;
  ASSERT_EQ(wm.SendMessageWithin(H(w), os::kWmGetFont, 0, 0, 200, &answer),
            os::SendResult::answered);
  EXPECT_EQ(answer, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(font)));
  os::FontInfo face;
  // The font handle that came back as the message's answer is used as it is, which shows it
  // survives the trip through 32 bits. The height of -17 keeps its sign.
  ASSERT_TRUE(wm.GetFontInfo(answer, &face));
  EXPECT_EQ(face.face, "Tahoma");
  EXPECT_EQ(face.height, -17);
  // The icon's handle is a real one but not a font's, and it has to be refused.
  EXPECT_FALSE(wm.GetFontInfo(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(icon)),
                              &face));
  ASSERT_EQ(wm.SendMessageWithin(H(w), os::kWmGetIcon, os::kIconBig, 0, 200, &answer),
            os::SendResult::answered);
  EXPECT_EQ(answer, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(icon)));
  EXPECT_EQ(wm.GetWindow(H(w), os::kHwndNext), H(below));
  EXPECT_EQ(wm.GetWindow(H(below), os::kHwndPrev), H(w));

  // Properties are removed while the window still exists, and the font and the atom are released
  // after the windows that used them are gone.
  RemovePropA(w, "KestrovaMarker");
  RemovePropA(w, MAKEINTATOM(atom));
  DestroyWindow(w);
  DestroyWindow(below);
  DeleteObject(font);
  GlobalDeleteAtom(atom);
  // A window that no longer exists is reported as refused, not as timedOut, so a caller can tell
  // it from one that is merely not answering.
  EXPECT_EQ(wm.SendMessageWithin(H(w), os::kWmGetFont, 0, 0, 200, &answer),
            os::SendResult::refused);
  EXPECT_TRUE(wm.GetProps(H(w)).empty());
}

// As the text: a stopped program's window is given up within the wait. Another program's
// window is sent a message of our own first, which it answers: under Wine (8.0) WM_GETFONT
// and WM_GETICON are not passed to another process at all.
TEST(RealWindowState, AStoppedProgramsWindowAnswersNoMessageWithinTheWait) {
  Notepad notepad;
  ASSERT_NE(notepad.Window(), nullptr) << "notepad showed no window";
  os::win32::RealWindowManager wm;
  std::uint32_t answer = 0;
  ASSERT_EQ(wm.SendMessageWithin(H(notepad.Window()), WM_GETTEXTLENGTH, 0, 0, 1000, &answer),
            os::SendResult::answered);
  EXPECT_GT(answer, 0u);
  const os::SendResult font =
      wm.SendMessageWithin(H(notepad.Window()), os::kWmGetFont, 0, 0, 1000, &answer);
  // Either answered or refused will do here; what is ruled out is that a running program uses up
  // the wait.
  EXPECT_NE(font, os::SendResult::timedOut);
  HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE,
                             GetWindowThreadProcessId(notepad.Window(), nullptr));
  ASSERT_NE(thread, nullptr);
  ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
  Watch watch{thread};
  HANDLE watcher = CreateThread(nullptr, 0, WatchThread, &watch, 0, nullptr);
  // A value other than 0, so that the 0 expected below shows a timed-out call resets the answer.
  answer = 5;
  EXPECT_EQ(wm.SendMessageWithin(H(notepad.Window()), WM_GETTEXTLENGTH, 0, 0, 200, &answer),
            os::SendResult::timedOut);
  SetEvent(watch.returned);
  WaitForSingleObject(watcher, 10000);
  CloseHandle(watcher);
  EXPECT_FALSE(watch.resumed) << "the call waited until the thread went on";
  EXPECT_EQ(answer, 0u);
  if (!watch.resumed) ResumeThread(thread);
  CloseHandle(thread);
}

}  // namespace
