// The class library's win32 backend with the main form on the real user32 and comctl32: the
// form, its controls, the tree control's notifications and the form's placement operations.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Ini_U.h"
#include "app/KestrovaUnit.h"
#include "form_fixture.h"
#include "message_boxes.h"
#include "os/sim/files.h"
#include "os/sim/system.h"
#include "os/win32/platform.h"
#include "resource.h"
#include "ui/sysutils.h"
#include "ui/win32/backend.h"

namespace {

using KestrovaUnit::KestrovaWindow;

// Refuses, on this thread, to make windows of one class, as a system out of resources would
// (not one a message box is made of: the box would fail too).
class RefusedWindows {
 public:
  explicit RefusedWindows(std::string className) {
    refused_ = std::move(className);
    hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
  }
  ~RefusedWindows() { UnhookWindowsHookEx(hook_); }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
      const auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
      if (!IS_INTRESOURCE(create->lpszClass) && refused_ == create->lpszClass) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline std::string refused_;
  HHOOK hook_;
};

// A start whose form the system refuses: the message is shown and the exit code is 1, as
// kestrova.exe's own start gives.
TEST(Win32Start, ARefusedWindowIsShownAndEndsWithExitCodeOne) {
  for (const std::string refused : {"TKestrovaWindow", "TPanel", "SysTreeView32"}) {
    ui::win32::Win32Backend backend(GetModuleHandleA(nullptr));
    ui::TApplication app(backend, os::win32::RealPlatform());
    MessageBoxes boxes;
    {
      RefusedWindows refusal(refused);
      EXPECT_EQ(app.Execute(KestrovaWindow), 1) << refused;
    }
    EXPECT_EQ(KestrovaWindow, nullptr);
    const auto texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 1u) << refused;
    EXPECT_EQ(texts[0].rfind("Unable to create the window of ", 0), 0u) << texts[0];
  }
}

TEST_F(Win32Form, FormAndControlsAsLaidOut) {
  char cls[64];
  GetClassNameA(form, cls, sizeof cls);
  EXPECT_STREQ(cls, "TKestrovaWindow");
  EXPECT_EQ(Text(form), "Kestrova");
  EXPECT_TRUE(IsWindowVisible(form));
  RECT client;
  GetClientRect(form, &client);
  EXPECT_EQ(client.right, MulDiv(327, backend->Dpi(), 96));
  EXPECT_EQ(client.bottom, MulDiv(169, backend->Dpi(), 96));
  for (int id = IDC_LBLLEFT; id <= IDC_LBLHEIGHT; ++id) EXPECT_EQ(Text(Control(id)), "") << id;
  EXPECT_EQ(Text(Control(IDC_BITBTN1)), "Update");
  EXPECT_EQ(Text(Control(IDC_SHOWWINDOWBTN)), "Show");
  EXPECT_EQ(Text(Control(IDC_HIDEWINDOWBTN)), "Hide fff");
  EXPECT_TRUE(IsWindowEnabled(Control(IDC_BITBTN1)));
  EXPECT_FALSE(IsWindowEnabled(Control(IDC_SHOWWINDOWBTN)));
  EXPECT_FALSE(IsWindowEnabled(Control(IDC_HIDEWINDOWBTN)));
  EXPECT_EQ(ControlItems(), (std::vector<std::string>{"Windows", "Processes", "Modules"}));
  EXPECT_EQ(SendMessageA(tree, TVM_GETINDENT, 0, 0), MulDiv(19, backend->Dpi(), 96));
  const auto style = GetWindowLongA(tree, GWL_STYLE);
  EXPECT_TRUE(style & TVS_HASBUTTONS && style & TVS_HASLINES && style & TVS_LINESATROOT);
  EXPECT_FALSE(style & (TVS_EDITLABELS | TVS_NOTOOLTIPS | TVS_SHOWSELALWAYS));
  // The first tab stop is "Update": the disabled buttons are skipped.
  EXPECT_EQ(GetNextDlgTabItem(form, nullptr, FALSE), Control(IDC_BITBTN1));
}

TEST_F(Win32Form, TreeFollowsTheFormsSize) {
  SetWindowPos(form, nullptr, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER);
  RECT client, panel, treeRect;
  GetClientRect(form, &client);
  GetWindowRect(GetDlgItem(form, IDC_PANEL5), &panel);
  GetWindowRect(tree, &treeRect);
  EXPECT_EQ(panel.right - panel.left, client.right);
  EXPECT_EQ(treeRect.right - treeRect.left, client.right);
  EXPECT_EQ(treeRect.bottom - treeRect.top, client.bottom - (panel.bottom - panel.top));
}

TEST_F(Win32Form, UpdateFillsTheControlAsTheModel) {
  Click(IDC_BITBTN1);
  const auto items = ControlItems();
  EXPECT_EQ(items, ModelItems());
  EXPECT_EQ(static_cast<int>(SendMessageA(tree, TVM_GETCOUNT, 0, 0)),
            KestrovaWindow->TV->Items().Count());
  const std::string own = "Kestrova \\ TKestrovaWindow \\ " +
                          std::to_string(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(form)));
  EXPECT_NE(std::find(items.begin(), items.end(), own), items.end());
  // The selection the control chose after the deletions is a live node of the model.
  ui::TTreeNode* selected = KestrovaWindow->TV->Selected();
  ASSERT_NE(selected, nullptr);
  auto nodes = KestrovaWindow->TV->Items().PreOrder();
  EXPECT_NE(std::find(nodes.begin(), nodes.end(), selected), nodes.end());
}

// The control holds a node's text as the model does, whether the node is added or renamed, for
// texts the ANSI code page cannot hold too.
TEST_F(Win32Form, ANodesTextReachesTheControlAsItIsWhenAddedAndWhenChanged) {
  auto itemText = [&](ui::TTreeNode* node) {
    wchar_t buffer[64] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = reinterpret_cast<HTREEITEM>(node->ItemId());
    tv.pszText = buffer;
    tv.cchTextMax = 64;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return std::wstring(buffer);
  };
  auto& items = KestrovaWindow->TV->Items();
  ui::TTreeNode* node = items.AddChild(nullptr, "T\xCE\xA9\xE6\x97\xA5 \\ Static \\ 1");
  EXPECT_EQ(itemText(node), L"T\u03A9\u65E5 \\ Static \\ 1");
  node = items.SetText(node, "\xC3\x84\xF0\x9F\x98\x80 \\ Edit \\ 2");
  EXPECT_EQ(itemText(node), L"\u00C4\U0001F600 \\ Edit \\ 2");
  node = items.SetText(node, "plain \\ Button \\ 3");
  EXPECT_EQ(itemText(node), L"plain \\ Button \\ 3");
}

TEST_F(Win32Form, SelectingAWindowNodeFillsThePanelThroughTheControl) {
  Click(IDC_BITBTN1);
  ui::TTreeNode* own = nullptr;
  for (int i = 0; i < KestrovaUnit::WindowsNode->Count(); ++i) {
    if (KestrovaWindow->GetHandle(KestrovaUnit::WindowsNode->Item(i)->Text()) ==
        static_cast<os::Hwnd>(reinterpret_cast<std::uintptr_t>(form)))
      own = KestrovaUnit::WindowsNode->Item(i);
  }
  ASSERT_NE(own, nullptr);
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(own->ItemId()));
  Pump();
  EXPECT_EQ(Text(Control(IDC_CAPTIONLABEL)), "Caption = Kestrova");
  EXPECT_EQ(Text(Control(IDC_CLASSLABEL)), "Window Class = TKestrovaWindow");
  EXPECT_EQ(Text(Control(IDC_VISIBILTYLABEL)), "Visible");
  EXPECT_TRUE(IsWindowEnabled(Control(IDC_HIDEWINDOWBTN)));
  // Opening it with the keyboard loads its children's children.
  SendMessageA(tree, WM_KEYDOWN, VK_ADD, 0);
  Pump();
  EXPECT_GT(own->Count(), 0);
  ui::TTreeNode* panel = nullptr;
  for (int i = 0; i < own->Count(); ++i) {
    if (own->Item(i)->Text().find(" \\ TPanel \\ ") != std::string::npos) panel = own->Item(i);
  }
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->ImageIndex(), 2);
  EXPECT_EQ(panel->Count(), 13);  // ten labels, three buttons
  // Deleting the selected node in the next update leaves a live selection.
  Click(IDC_BITBTN1);
  ui::TTreeNode* selected = KestrovaWindow->TV->Selected();
  auto nodes = KestrovaWindow->TV->Items().PreOrder();
  EXPECT_TRUE(!selected || std::find(nodes.begin(), nodes.end(), selected) != nodes.end());
  EXPECT_EQ(ControlItems(), ModelItems());
}

TEST_F(Win32Form, PlacementOperationsOfTheForm) {
  ui::TForm& f = *KestrovaWindow;
  f.SetLeft(40);
  f.SetTop(30);
  f.SetWidth(500);
  f.SetHeight(400);
  EXPECT_EQ((ui::Bounds{f.Left(), f.Top(), f.Width(), f.Height()}), (ui::Bounds{40, 30, 500, 400}));
  f.SetWindowState(ui::TWindowState::wsMaximized);
  EXPECT_EQ(f.WindowState(), ui::TWindowState::wsMaximized);
  f.SetWindowState(ui::TWindowState::wsNormal);
  EXPECT_EQ(f.WindowState(), ui::TWindowState::wsNormal);
  EXPECT_EQ((ui::Bounds{f.Left(), f.Top(), f.Width(), f.Height()}), (ui::Bounds{40, 30, 500, 400}));
  f.SetWindowState(ui::TWindowState::wsMinimized);
  EXPECT_EQ(f.WindowState(), ui::TWindowState::wsMinimized);
  f.SetWindowState(ui::TWindowState::wsNormal);
  EXPECT_EQ(f.WindowState(), ui::TWindowState::wsNormal);
  EXPECT_EQ(f.Width(), 500);
}

// The real form saving its placement into files of the test's own.
class Win32Placement : public Win32Form {
 protected:
  os::sim::SimFiles files;
  os::sim::SimSystem system;
  os::Platform Platform() override {
    system.moduleFileName = "C:\\Tools\\kestrova.exe";
    system.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    system.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    os::Platform platform = os::win32::RealPlatform();
    platform.files = &files;
    platform.system = &system;
    return platform;
  }
};

TEST_F(Win32Placement, BoundsSavedAreTheNormalOnesInEveryState) {
  struct Case {
    const char* what;
    std::vector<WPARAM> commands;  // the title bar's, in order
    const char* max;
  } cases[] = {
      {"normal", {}, "0"},
      {"maximized", {SC_MAXIMIZE}, "1"},
      {"minimized", {SC_MINIMIZE}, "0"},
      // Restored, this one comes back maximized.
      {"minimized after maximized", {SC_MAXIMIZE, SC_MINIMIZE}, "0"},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 3 && (IsZoomed(form) || IsIconic(form)); ++i) ShowWindow(form, SW_RESTORE);
    ASSERT_TRUE(!IsZoomed(form) && !IsIconic(form)) << c.what;
    SetWindowPos(form, nullptr, 150, 120, 450, 350, SWP_NOZORDER);
    for (WPARAM command : c.commands) SendMessageA(form, WM_SYSCOMMAND, command, 0);
    Pump();
    files.files.clear();
    Ini_U::SaveWindowPos(*KestrovaWindow, true);
    EXPECT_EQ(files.files["C:\\Tools\\kestrova.ini"],
              "[WindowPos\\KestrovaWindow]\r\nVisible=1\r\nMax=" + std::string(c.max) +
                  "\r\nTop=120\r\nLeft=150\r\nWidth=450\r\nHeight=350\r\n")
        << c.what;
  }
}

// The same case as the headless unit test of that name: the error stops the change handler
// only, and the delete and the step after it both run.
TEST_F(Win32Form, AnErrorInAChangeHandlerStopsThatHandlerOnly) {
  auto& items = KestrovaWindow->TV->Items();
  ui::TTreeNode* a = items.AddChild(nullptr, "a");
  ui::TTreeNode* b = items.AddChild(nullptr, "b");
  KestrovaWindow->TV->SetSelected(a);
  std::vector<std::string> steps;
  KestrovaWindow->TV->OnChange = [&](ui::TComponent*, ui::TTreeNode* node) {
    steps.push_back("change to " + (node ? std::string(node->Text()) : std::string("none")));
    throw ui::Exception("change refused");
  };
  KestrovaWindow->BitBtn1->OnClick = [&](ui::TComponent*) {
    items.Delete(a);
    steps.push_back("after the delete");
  };
  MessageBoxes boxes;
  Click(IDC_BITBTN1);
  EXPECT_EQ(steps, (std::vector<std::string>{"change to b", "after the delete"}));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"change refused"});
  EXPECT_EQ(KestrovaWindow->TV->Selected(), b);
  EXPECT_EQ(ControlItems(), (std::vector<std::string>{"Windows", "Processes", "Modules", "b"}));
}

// What a control shows on screen: its client area's pixels, with its size.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  bool operator==(const Picture&) const = default;
};

Picture PictureOf(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  Picture picture{client.right, client.bottom, {}};
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, picture.width, picture.height, screen, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* first = static_cast<const std::uint32_t*>(bits);
  picture.pixels.assign(first, first + picture.width * picture.height);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return picture;
}

// A label whose text grows shows what a label made with that text shows: the whole new text,
// not the old one's first line with the new strip beside it.
TEST_F(Win32Form, ALabelShowsItsWholeTextAfterItGrows) {
  struct Case {
    ui::TLabel* label;
    const char* before;
    const char* after;
    int left, top;  // a free place in the panel for the label made with the text
  } cases[] = {{KestrovaWindow->VisibiltyLabel, "Visible", "Not Visible", 100, 50},
               {KestrovaWindow->CaptionLabel, "Caption = Kestrova", "Caption Not Available", 200,
                50}};
  int id = 1900;
  for (const Case& c : cases) {
    c.label->SetCaption(c.before);
    Pump();
    c.label->SetCaption(c.after);
    Pump();
    ui::ControlLayout layout = c.label->Layout();
    layout.name = "Made";
    layout.left = c.left;
    layout.top = c.top;
    layout.caption = c.after;
    layout.id = id++;
    auto* made = new ui::TLabel(KestrovaWindow, KestrovaWindow->Panel5, layout);
    Pump();
    const Picture grown = PictureOf(reinterpret_cast<HWND>(c.label->Window().Handle()));
    EXPECT_GT(grown.width, 0) << c.after;
    EXPECT_TRUE(grown == PictureOf(reinterpret_cast<HWND>(made->Window().Handle()))) << c.after;
  }
}

TEST_F(Win32Form, NodePicturesAreDrawnAtEverySizeAndTheFormUsesTheOneForItsDpi) {
  // The program's bitmaps, each as large as its ID says, read from kestrova.exe itself.
  HMODULE exe = LoadLibraryExA(KESTROVA_EXE_PATH, nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(exe, nullptr);
  const struct {
    int size;
    int ids[3];
  } drawn[] = {{16, {IDB_ARROW, IDB_FOLDER_CLOSED, IDB_FOLDER_OPEN}},
               {20, {IDB_ARROW_20, IDB_FOLDER_CLOSED_20, IDB_FOLDER_OPEN_20}},
               {24, {IDB_ARROW_24, IDB_FOLDER_CLOSED_24, IDB_FOLDER_OPEN_24}},
               {32, {IDB_ARROW_32, IDB_FOLDER_CLOSED_32, IDB_FOLDER_OPEN_32}}};
  for (const auto& d : drawn) {
    for (int id : d.ids) {
      auto bitmap = static_cast<HBITMAP>(LoadImageA(exe, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
      BITMAP info{};
      ASSERT_TRUE(bitmap && GetObjectA(bitmap, sizeof info, &info)) << id;
      EXPECT_EQ(info.bmWidth, d.size) << id;
      EXPECT_EQ(info.bmHeight, d.size) << id;
      DeleteObject(bitmap);
    }
    // The backend makes its image list of the size asked.
    const std::uintptr_t list = backend->CreateImageList({d.ids[0], d.ids[1], d.ids[2]}, d.size);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(list), &cx, &cy)) << d.size;
    EXPECT_EQ(cx, d.size);
    EXPECT_EQ(cy, d.size);
    backend->DestroyImageList(list);
  }
  FreeLibrary(exe);
  // The tree's pictures are those of the size nearest to 16 design pixels here.
  const int wanted = MulDiv(16, backend->Dpi(), 96);
  int nearest = 16;
  for (const auto& d : drawn)
    if (std::abs(d.size - wanted) <= std::abs(nearest - wanted)) nearest = d.size;
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(
      reinterpret_cast<HIMAGELIST>(SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0)), &cx, &cy));
  EXPECT_EQ(cx, nearest);
  EXPECT_EQ(cy, nearest);
}

// Every picture of the program, as the system loads it from kestrova.exe (run-length encoded
// there), shows exactly the colours of its palette, all of which it was drawn with: a picture
// left undecoded or decoded wrong shows other colours, or fewer.
TEST(Pictures, EachLoadsWithEveryColourOfItsPaletteAndNoOther) {
  HMODULE exe = LoadLibraryExA(KESTROVA_EXE_PATH, nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(exe, nullptr);
  HDC screen = GetDC(nullptr);
  for (int id : {IDB_ARROW, IDB_FOLDER_CLOSED, IDB_FOLDER_OPEN, IDB_ARROW_20, IDB_FOLDER_CLOSED_20,
                 IDB_FOLDER_OPEN_20, IDB_ARROW_24, IDB_FOLDER_CLOSED_24, IDB_FOLDER_OPEN_24,
                 IDB_ARROW_32, IDB_FOLDER_CLOSED_32, IDB_FOLDER_OPEN_32, IDB_FINDER,
                 IDB_FINDER_TAKEN, IDB_FINDER_40, IDB_FINDER_TAKEN_40, IDB_FINDER_48,
                 IDB_FINDER_TAKEN_48, IDB_FINDER_64, IDB_FINDER_TAKEN_64}) {
    HRSRC found = FindResourceA(exe, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    ASSERT_NE(found, nullptr) << id;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(exe, found)));
    ASSERT_NE(header, nullptr) << id;
    const auto* palette = reinterpret_cast<const RGBQUAD*>(header + 1);
    std::set<std::uint32_t> drawn;
    for (DWORD i = 0; i < header->biClrUsed; ++i)
      drawn.insert(RGB(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue));
    auto bitmap = static_cast<HBITMAP>(LoadImageA(exe, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(bitmap, nullptr) << id;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = header->biWidth;
    info.bmiHeader.biHeight = header->biHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<RGBQUAD> pixels(header->biWidth * header->biHeight);
    EXPECT_EQ(GetDIBits(screen, bitmap, 0, header->biHeight, pixels.data(), &info, DIB_RGB_COLORS),
              header->biHeight) << id;
    DeleteObject(bitmap);
    std::set<std::uint32_t> shown;
    for (const RGBQUAD& p : pixels) shown.insert(RGB(p.rgbRed, p.rgbGreen, p.rgbBlue));
    EXPECT_GT(drawn.size(), 1u) << id;
    EXPECT_EQ(shown, drawn) << id;
  }
  ReleaseDC(nullptr, screen);
  FreeLibrary(exe);
}

TEST_F(Win32Form, CloseEndsTheApplicationOnce) {
  SendMessageA(form, WM_CLOSE, 0, 0);
  EXPECT_TRUE(app->Terminated());
  EXPECT_FALSE(IsWindowVisible(form));
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// ---- What reaches a window procedure of ours ----

// A form whose layout can be made to fail: its client area is read at every WM_SIZE, in the
// form's window procedure, where no event handler's boundary stands.
class RaisingForm final : public ui::TForm {
 public:
  RaisingForm()
      : TForm({.name = "RaisingForm", .caption = "Raising", .clientWidth = 200,
               .clientHeight = 100}) {}
  ui::Bounds ClientPixels() const override {
    if (raising) throw ui::Exception("layout refused");
    return TForm::ClientPixels();
  }
  bool raising = false;
};

// A capture whose first move raises; it counts what reaches it.
class RaisingCapture final : public ui::CaptureSink {
 public:
  void CaptureMove(int, int) override {
    if (++moves == 1) throw ui::Exception("move refused");
  }
  void CaptureClick(int, int) override { ++clicks; }
  void CaptureCancel() override {}
  int moves = 0, clicks = 0;
};

class Win32Backstop : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = std::make_unique<ui::win32::Win32Backend>(GetModuleHandleA(nullptr));
    app = std::make_unique<ui::TApplication>(*backend, os::win32::RealPlatform());
    app->CreateForm(form);
  }
  void TearDown() override {
    app.reset();
    backend.reset();
  }
  // Runs the messages until done() holds, for at most 10 s; gives done().
  static bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      Sleep(5);
    }
    return done();
  }
  std::unique_ptr<ui::win32::Win32Backend> backend;
  std::unique_ptr<ui::TApplication> app;
  RaisingForm* form = nullptr;
};

// Each kind of window procedure of ours: the error is shown as any other, once, and what
// follows is handled as before.
TEST_F(Win32Backstop, AnErrorInAFormsProcedureIsShownAndTheFormGoesOn) {
  MessageBoxes boxes;
  const int width = form->Width();
  form->raising = true;
  form->SetWidth(width + 40);  // the window system sends the form WM_SIZE
  form->raising = false;
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"layout refused"});
  form->SetWidth(width + 80);
  EXPECT_EQ(form->Width(), width + 80);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

TEST_F(Win32Backstop, AnErrorInATimersProcedureIsShownAndTheTimerGoesOn) {
  MessageBoxes boxes;
  int ticks = 0;
  auto timer = backend->StartTimer(10, [&] {
    if (++ticks == 1) throw ui::Exception("tick refused");
  });
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; })) << ticks << " ticks";
  timer.reset();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"tick refused"});
}

// A tick may stop its own timer: that one ticks no more, and the others go on.
TEST_F(Win32Backstop, ATickThatStopsItsOwnTimerLeavesTheOthersTicking) {
  std::unique_ptr<ui::Peer> first, second;
  int firstTicks = 0, secondTicks = 0;
  first = backend->StartTimer(10, [&] {
    ++firstTicks;
    first.reset();
  });
  second = backend->StartTimer(10, [&] { ++secondTicks; });
  EXPECT_TRUE(PumpUntil([&] { return secondTicks >= 5; })) << secondTicks << " ticks";
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(firstTicks, 1);
}

TEST_F(Win32Backstop, AnErrorInTheCapturesProcedureIsShownAndTheCaptureGoesOn) {
  MessageBoxes boxes;
  RaisingCapture sink;
  backend->BeginCapture(*form, sink);
  const HWND capture = GetCapture();
  ASSERT_NE(capture, nullptr);
  PostMessageA(capture, WM_MOUSEMOVE, 0, 0);
  PostMessageA(capture, WM_LBUTTONUP, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return sink.clicks == 1; }));
  backend->EndCapture();
  EXPECT_GE(sink.moves, 1);  // the box coming and going moves the pointer over other windows
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"move refused"});
}

}  // namespace
