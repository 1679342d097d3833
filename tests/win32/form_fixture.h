/*
 * Runs the form on real windows while the paths it derives from the executable lead into a
 * temporary folder. TempFolderSystem replaces only the system part of the real platform, and
 * Win32Form builds the backend, the application and the form on it for each test, then takes them
 * down in reverse. The helpers read the native controls and the model separately, so that a test
 * can compare the two.
 */
#pragma once
// The main form on the real user32 and comctl32, with the program's settings file in a folder
// of the test's own that goes with the test: nothing is kept beside the test executable.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "app/KestrovaUnit.h"
#include "os/win32/platform.h"
#include "resource.h"
#include "ui/win32/backend.h"

// The real system, but the running executable is named in a fresh temporary folder.
class TempFolderSystem final : public os::System {
 public:
  TempFolderSystem() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    static unsigned counter = 0;
    // The process id keeps runs at the same time apart and the counter keeps tests of one process
    // apart, as in "-4120-1" and then "-4120-2".
    folder_ = std::string(temp) + "kestrova-win32-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(++counter);
    CreateDirectoryA(folder_.c_str(), nullptr);
  }
  // With whatever the program left in it.
  ~TempFolderSystem() override {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder_ + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string path = folder_ + "\\" + found.cFileName;
        // Only plain files are deleted. A subfolder would stay, and the folder itself could then
        // not be removed.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA(path.c_str());
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
    RemoveDirectoryA(folder_.c_str());
  }
  TempFolderSystem(const TempFolderSystem&) = delete;
  TempFolderSystem& operator=(const TempFolderSystem&) = delete;
  std::string Ini() const { return folder_ + "\\kestrova.ini"; }
  std::string ModuleFileName() override { return folder_ + "\\kestrova.exe"; }
  int ScreenWidth() override { return GetSystemMetrics(SM_CXSCREEN); }
  int ScreenHeight() override { return GetSystemMetrics(SM_CYSCREEN); }
  // Fixed, so that what is made from it is the same on every run. Now() still gives the real local
  // time.
  std::string UtcNow() override { return "2024-05-06T07:08:09Z"; }
  os::LocalTime Now() override { return os::win32::RealPlatform().system->Now(); }

 private:
  std::string folder_;
};

class Win32Form : public ::testing::Test {
 protected:
  // Declared before app and so destroyed after it, because the platform given to the application
  // points to this object.
  TempFolderSystem tempSystem;
  std::unique_ptr<ui::win32::Win32Backend> backend;
  std::unique_ptr<ui::TApplication> app;
  HWND form = nullptr, tree = nullptr;

  // The real system, with the settings file in the test's own folder.
  virtual os::Platform Platform() {
    os::Platform platform = os::win32::RealPlatform();
    platform.system = &tempSystem;
    return platform;
  }
  void SetUp() override {
    backend = std::make_unique<ui::win32::Win32Backend>(GetModuleHandleA(nullptr));
    app = std::make_unique<ui::TApplication>(*backend, Platform());
    app->CreateForm(KestrovaUnit::KestrovaWindow);
    form = reinterpret_cast<HWND>(KestrovaUnit::KestrovaWindow->Handle());
    tree = GetDlgItem(form, IDC_TV);
    Pump();
  }
  void TearDown() override {
    // The application was built on a reference to the backend, so it has to go first.
    app.reset();
    backend.reset();
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  // GetDlgItem searches direct children only, so the lookup goes through the panel. The tree is a
  // child of the form itself.
  HWND Control(int id) { return GetDlgItem(GetDlgItem(form, IDC_PANEL5), id); }
  static std::string Text(HWND w) {
    char buffer[512] = {};
    GetWindowTextA(w, buffer, sizeof buffer);
    return buffer;
  }
  void Click(int id) {
    SendMessageA(Control(id), BM_CLICK, 0, 0);
    Pump();
  }
  // The control's items in pre-order, as texts.
  std::vector<std::string> ControlItems(HTREEITEM item = nullptr) {
    std::vector<std::string> out;
    // Null means the first root. Recursive calls pass a child that exists, so they never start
    // again from the root.
    item = item ? item : TreeView_GetRoot(tree);
    for (; item; item = TreeView_GetNextSibling(tree, item)) {
      char buffer[300] = {};
      TVITEMA tv{};
      tv.mask = TVIF_TEXT;
      tv.hItem = item;
      tv.pszText = buffer;
      tv.cchTextMax = sizeof buffer;
      SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
      out.push_back(buffer);
      if (HTREEITEM child = TreeView_GetChild(tree, item)) {
        auto sub = ControlItems(child);
        out.insert(out.end(), sub.begin(), sub.end());
      }
    }
    return out;
  }
  std::vector<std::string> ModelItems() {
    std::vector<std::string> out;
    for (auto* n : KestrovaUnit::KestrovaWindow->TV->Items().PreOrder()) out.emplace_back(n->Text());
    return out;
  }
};
