// The command line of the real program: the dump against the driver's own reading of the
// desktop and the processes, a stopped program, --diff of two dumps around changes, and the
// messages and exit codes of bad command lines and files.
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "driver.h"
#include "resource.h"

namespace {

using namespace std::chrono_literals;

using e2e::Utf8;
// Titles longer than 511 characters are cut to what the buffer holds. A window without a title, or
// one that is gone, gives an empty string, because the length returned is then 0.
std::string TitleW(HWND w) {
  wchar_t title[512] = {};
  return Utf8(std::wstring(title, static_cast<std::size_t>(GetWindowTextW(w, title, 512))));
}
// A class name has at most 256 characters, so 257 holds any of them with its terminator.
std::string ClassW(HWND w) {
  wchar_t name[257] = {};
  return Utf8(std::wstring(name, static_cast<std::size_t>(GetClassNameW(w, name, 257))));
}

// Binary mode keeps the bytes as the program wrote them, so the checks for a byte-order mark and
// for line ends see the real output. A file that cannot be opened reads as empty.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

struct Result {
  DWORD code = 0;
  std::string out, err;
};

// The program in a folder of its own, so that a settings file it wrote would show.
class Dump : public ::testing::Test {
 protected:
  // The process id in the folder's name keeps two runs of the tests at the same time apart. Only
  // the copy is asserted: a folder left from before is no obstacle, as the copy overwrites an old
  // program in it.
  static void SetUpTestSuite() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "kestrova-dump-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder_.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(e2e::KestrovaPath().c_str(), Path("kestrova.exe").c_str(), FALSE));
  }
  static void TearDownTestSuite() {
    // RemoveDirectoryA removes only an empty folder, so a test that makes a file under a new name
    // must add the name here, or the folder stays behind.
    for (const char* name : {"kestrova.exe", "out.txt", "err.txt", "a.json", "b.json",
                             "text.txt", "locked.json"}) {
      DeleteFileA(Path(name).c_str());
    }
    RemoveDirectoryA(folder_.c_str());
  }
  static std::string Path(const std::string& name) { return folder_ + "\\" + name; }

  // Runs kestrova.exe with the arguments, its output and errors going to files.
  static Result Run(const std::string& arguments) {
    // The handles must be inheritable, and CreateProcessA must be told to inherit, for the child
    // to write to them; either one alone leaves it without its output.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    auto open = [&](const char* name) {
      // CREATE_ALWAYS empties the file first, so a run never reads back what the run before it
      // printed.
      return e2e::UniqueHandle(CreateFileA(Path(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                           &inherit, CREATE_ALWAYS, 0, nullptr));
    };
    Result result;
    {
      // The enclosing block closes these handles before the files are read back, which happens
      // only after the program has ended.
      e2e::UniqueHandle out = open("out.txt"), err = open("err.txt");
      STARTUPINFOA startup = {};
      startup.cb = sizeof startup;
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdOutput = out.Get();
      startup.hStdError = err.Get();
      PROCESS_INFORMATION info = {};
      // With no separate application name, the system takes the program from the first token of
      // the line, so the quotes are needed for a temporary folder with a space in its path.
      std::string line = std::string("\"") + Path("kestrova.exe") + "\" " + arguments;
      // The program starts in the folder itself, so a bare "a.json" in the arguments is the same
      // file as Path("a.json").
      if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          folder_.c_str(), &startup, &info)) {
        throw e2e::DriverError(std::string("cannot start ") + line);
      }
      CloseHandle(info.hThread);
      e2e::UniqueHandle process(info.hProcess);
      // A program that hangs is ended after two minutes and the test fails by the exception,
      // instead of holding up the whole run.
      if (WaitForSingleObject(process.Get(), 120'000) != WAIT_OBJECT_0) {
        TerminateProcess(process.Get(), 99);
        throw e2e::DriverError(std::string("no end of ") + line);
      }
      GetExitCodeProcess(process.Get(), &result.code);
    }
    result.out = ReadAll(Path("out.txt"));
    result.err = ReadAll(Path("err.txt"));
    return result;
  }

  // The checks are EXPECT because ASSERT can only be used in a function returning void. A failed
  // parse is therefore reported with the first 200 bytes, and the document is still returned.
  static rapidjson::Document Parsed(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    EXPECT_FALSE(doc.HasParseError()) << json.substr(0, 200);
    EXPECT_TRUE(doc.IsObject());
    return doc;
  }

  // The window of the dump with a handle, at any depth; null when it has none.
  static const rapidjson::Value* Find(const rapidjson::Value& windows, HWND h) {
    for (const rapidjson::Value& w : windows.GetArray()) {
      // Window handles carry only 32 significant bits, even in a 64-bit process, so comparing them
      // as unsigned loses nothing.
      if (w["handle"].GetUint() == static_cast<unsigned>(reinterpret_cast<UINT_PTR>(h))) return &w;
      // The search goes depth first, and the pointer found leads into the parsed document, so it
      // is good only as long as that document lives.
      if (const rapidjson::Value* found = Find(w["children"], h)) return found;
    }
    return nullptr;
  }

  // A window and its descendants as the driver reads them, the dump's children in the tree's
  // order: from the bottom of their Z order up.
  static void ExpectSame(const rapidjson::Value& d, HWND h) {
    const std::string name = e2e::NodeTextW(h);
    EXPECT_EQ(d["title"].GetString(), TitleW(h)) << name;
    EXPECT_EQ(d["class"].GetString(), ClassW(h)) << name;
    EXPECT_EQ(d["nodeText"].GetString(), name);
    RECT r = e2e::ScreenRect(h);
    EXPECT_EQ(d["windowRect"]["left"].GetInt(), r.left) << name;
    EXPECT_EQ(d["windowRect"]["bottom"].GetInt(), r.bottom) << name;
    EXPECT_EQ(d["style"].GetUint(), static_cast<unsigned>(GetWindowLongA(h, GWL_STYLE))) << name;
    EXPECT_EQ(d["exStyle"].GetUint(), static_cast<unsigned>(GetWindowLongA(h, GWL_EXSTYLE)))
        << name;
    std::vector<HWND> children = e2e::ChildWindows(h);
    const rapidjson::Value& dumped = d["children"];
    // A differing count ends the comparison for this window alone, before the indexes below could
    // run past the shorter list; the caller goes on with the next sibling.
    ASSERT_EQ(dumped.Size(), children.size()) << name;
    for (rapidjson::SizeType i = 0; i < dumped.Size(); ++i) {
      // The two lists run in opposite directions: of three children, dumped[0] is compared with
      // children[2], dumped[1] with children[1] and dumped[2] with children[0].
      const HWND child = children[children.size() - 1 - i];
      EXPECT_EQ(dumped[i]["handle"].GetUint(), reinterpret_cast<UINT_PTR>(child)) << name;
      ExpectSame(dumped[i], child);
    }
  }

  // One folder serves the whole suite, while googletest builds a new fixture, and with it a new
  // window thread, for each test. Files such as a.json therefore outlive the test that wrote them,
  // and each test writes its own before reading it.
  static inline std::string folder_;
  e2e::WindowThread thread_;
};

const wchar_t kWideTitle[] = L"T\u03A9\u65E5\u672C";  // TΩ日本, outside code page 1252

TEST_F(Dump, HoldsEveryWindowAsTheDriverReadsItAndEveryProcessAndWritesNoSettings) {
  HWND frame = thread_.Create({.title = "dump frame", .x = 40, .y = 50, .width = 300, .height = 200});
  HWND child = thread_.Create({.className = "Edit", .title = "first",
                               .style = WS_CHILD | WS_VISIBLE, .width = 80, .height = 20,
                               .parent = frame, .id = 7});
  thread_.Create({.className = "Button", .title = "second", .style = WS_CHILD | WS_VISIBLE,
                  .y = 30, .width = 80, .height = 20, .parent = frame, .id = 8});
  thread_.Create({.className = "Static", .title = "deep", .style = WS_CHILD | WS_VISIBLE,
                  .width = 10, .height = 10, .parent = child});
  thread_.Run([&] { SetWindowTextW(frame, kWideTitle); });

  // The desktop is listed on both sides of the run, so that a window some other program opened or
  // closed meanwhile fails the comparison of the two lists and is not taken for a fault of the
  // dump.
  const std::vector<HWND> before = e2e::TopLevelWindows();
  const Result r = Run("--dump");
  const std::vector<HWND> after = e2e::TopLevelWindows();
  ASSERT_EQ(r.code, 0u) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.substr(0, 3), "\xEF\xBB\xBF");  // no byte-order mark
  const rapidjson::Document doc = Parsed(r.out);
  EXPECT_STREQ(doc["format"].GetString(), "kestrova-desktop");
  EXPECT_EQ(doc["version"].GetInt(), 1);
  EXPECT_EQ(std::string(doc["taken"].GetString()).size(), 20u);  // 2024-05-06T07:08:09Z

  // The desktop did not change meanwhile, so the dump holds the same windows in the same order.
  ASSERT_EQ(before, after);
  const rapidjson::Value& windows = doc["windows"];
  ASSERT_EQ(windows.Size(), before.size());
  for (rapidjson::SizeType i = 0; i < windows.Size(); ++i) {
    EXPECT_EQ(windows[i]["handle"].GetUint(), reinterpret_cast<UINT_PTR>(before[i]));
  }
  const rapidjson::Value* dumped = Find(windows, frame);
  ASSERT_TRUE(dumped);
  // The title in UTF-8, byte for byte: U+03A9 is CE A9, U+65E5 is E6 97 A5 and U+672C is E6 9C AC.
  EXPECT_STREQ((*dumped)["title"].GetString(), "T\xCE\xA9\xE6\x97\xA5\xE6\x9C\xAC");
  // WS_CAPTION covers the bits of WS_BORDER and WS_DLGFRAME, which are not named again beside it.
  // The minimize and maximize boxes share their bits with WS_GROUP and WS_TABSTOP, and a top-level
  // window must get the names of the boxes.
  EXPECT_STREQ((*dumped)["styleNames"].GetString(),
               "WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | "
               "WS_MINIMIZEBOX | WS_MAXIMIZEBOX");
  ExpectSame(*dumped, frame);
  EXPECT_STREQ(Find(windows, child)->operator[]("text").GetString(), "first");

  // Every process that ran all along, with its fields; none of the dump's own windows.
  std::set<DWORD> dumpedIds;
  for (const rapidjson::Value& p : doc["processes"].GetArray()) {
    dumpedIds.insert(p["th32ProcessID"].GetUint());
    // The test's own process is the one whose name and parent are known here, so its entry is the
    // one checked field by field.
    if (p["th32ProcessID"].GetUint() == GetCurrentProcessId()) {
      // The parent is looked up in a snapshot taken by the test itself, so the expected value does
      // not come from the program.
      EXPECT_EQ(p["th32ParentProcessID"].GetUint(), [] {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32 e{};
        // Process32First fails unless the size is set beforehand.
        e.dwSize = sizeof e;
        DWORD parent = 0;
        for (BOOL ok = Process32First(snapshot, &e); ok; ok = Process32Next(snapshot, &e))
          if (e.th32ProcessID == GetCurrentProcessId()) parent = e.th32ParentProcessID;
        CloseHandle(snapshot);
        return parent;
      }());
      EXPECT_STREQ(p["executable"].GetString(), "e2e_tests.exe");
    }
  }
  // Without this, a dump that left the test's process out would pass, since the checks in the loop
  // above would not have run.
  EXPECT_TRUE(dumpedIds.count(GetCurrentProcessId()));
  const rapidjson::Value& modules = doc["modules"];
  ASSERT_GT(modules.Size(), 0u);
  // The modules are those of the dumping process, with the program itself first. Its th32ProcessID
  // is how the loop below knows the id of a process that has already ended, as Run does not return
  // it.
  EXPECT_STREQ(modules[0]["szModule"].GetString(), "kestrova.exe");
  for (const rapidjson::Value& w : windows.GetArray()) {
    EXPECT_FALSE(dumpedIds.count(w["processId"].GetUint()) &&
                 w["processId"].GetUint() == modules[0]["th32ProcessID"].GetUint())
        << "a window of the dump's own: " << w["nodeText"].GetString();
  }
  // The program's folder is also its current directory, so this one look covers a settings file
  // written to either place.
  EXPECT_EQ(GetFileAttributesA(Path("kestrova.ini").c_str()), INVALID_FILE_ATTRIBUTES);

  // To a file, the same; the tree's text with the roots in the order "Update" leaves them.
  ASSERT_EQ(Run("/dump a.json").code, 0u);
  EXPECT_TRUE(Parsed(ReadAll(Path("a.json")))["windows"].IsArray());
  const Result text = Run("--dump-text");
  ASSERT_EQ(text.code, 0u) << text.err;
  // rfind with position 0 tests for a beginning. 548 is the size of MODULEENTRY32 in a 32-bit
  // program: eight fields of 4 bytes, a name of 256 and a path of 260. A 64-bit build would have a
  // different number here.
  EXPECT_EQ(text.out.rfind("Modules\n  kestrova.exe\n    dwSize = 548\n", 0), 0u) << text.out;
  EXPECT_NE(text.out.find("\nWindows\n"), std::string::npos);
  // Each level is indented by two more spaces. The line right under the frame must be its last
  // child in Z order, hence back().
  EXPECT_NE(text.out.find(std::string("\n  ") + e2e::NodeTextW(frame) + "\n    " +
                          e2e::NodeTextW(e2e::ChildWindows(frame).back()) + "\n"),
            std::string::npos);
  EXPECT_LT(text.out.find("\nWindows\n"), text.out.find("\nProcesses\n"));
}

TEST_F(Dump, OfAStoppedProgramHasItsWindowsWithoutTextAndEnds) {
  HWND frame = thread_.Create({.title = "stopped frame"});
  std::vector<HWND> edits;
  for (int i = 0; i < 10; ++i) {
    edits.push_back(thread_.Create({.className = "Edit", .title = "edit", .style = WS_CHILD,
                                    .parent = frame}));
  }
  Result r;
  {
    // Only the dump runs while the thread is stopped. The driver's own reads of these windows
    // would wait on that thread, so everything else stays outside the block.
    e2e::StoppedThread stopped(frame);
    r = Run("--dump");
  }
  ASSERT_EQ(r.code, 0u) << r.err;
  const rapidjson::Document doc = Parsed(r.out);
  const rapidjson::Value* dumped = Find(doc["windows"], frame);
  ASSERT_TRUE(dumped);
  // The text is null, not an empty string, so a window that did not answer can be told from one
  // without text. The title is still there, as it can be had without an answer from the window's
  // thread.
  EXPECT_TRUE((*dumped)["text"].IsNull());
  EXPECT_STREQ((*dumped)["title"].GetString(), "stopped frame");
  for (HWND edit : edits) {
    const rapidjson::Value* e = Find(doc["windows"], edit);
    ASSERT_TRUE(e);
    EXPECT_TRUE((*e)["text"].IsNull());
  }
}

TEST_F(Dump, DiffOfTwoDumpsAroundChangesListsThemAndExitsOne) {
  HWND frame = thread_.Create({.title = "diff frame"});
  HWND renamed = thread_.Create({.className = "Static", .title = "old name",
                                 .style = WS_CHILD | WS_VISIBLE, .parent = frame});
  HWND hidden = thread_.Create({.className = "Static", .title = "shown",
                                .style = WS_CHILD | WS_VISIBLE, .parent = frame});
  HWND destroyed = thread_.Create({.className = "Static", .title = "going",
                                   .style = WS_CHILD | WS_VISIBLE, .parent = frame});
  ASSERT_EQ(Run("--dump a.json").code, 0u);
  HWND made = nullptr;
  // The changes run in the thread that owns the windows; DestroyWindow fails when called from
  // another one.
  thread_.Run([&] {
    SetWindowTextW(renamed, kWideTitle);
    ShowWindow(hidden, SW_HIDE);
    DestroyWindow(destroyed);
  });
  made = thread_.Create({.className = "Button", .title = "made", .style = WS_CHILD | WS_VISIBLE,
                         .parent = frame});
  ASSERT_EQ(Run("--dump b.json").code, 0u);

  // A dump compared with itself gives exit code 0 and still prints the line of counts. Code 1 is
  // for differences and 2 for errors, so a script can tell the three apart.
  const Result same = Run("--diff a.json a.json");
  EXPECT_EQ(same.code, 0u) << same.err;
  EXPECT_EQ(same.out, "0 appeared, 0 vanished, 0 changed\n");
  const Result r = Run("--diff a.json b.json");
  EXPECT_EQ(r.code, 1u) << r.err;
  // Only single lines are looked for, not the counts, since other programs may have changed
  // windows of their own between the two dumps. The line end is part of the search, so a longer
  // line with the same beginning does not match.
  auto has = [&](const std::string& line) {
    EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << "\nin\n" << r.out;
  };
  has(std::string("+ made \\ Button \\ ") + e2e::HandleText(made));
  has(std::string("- going \\ Static \\ ") + e2e::HandleText(destroyed));
  // A changed window is headed by its new title; the old one appears only in the detail line under
  // it.
  has(std::string("~ T\xCE\xA9\xE6\x97\xA5\xE6\x9C\xAC \\ Static \\ ") + e2e::HandleText(renamed));
  has("    Title: \"old name\" -> \"T\xCE\xA9\xE6\x97\xA5\xE6\x9C\xAC\"");
  has(std::string("~ shown \\ Static \\ ") + e2e::HandleText(hidden));
  has("    Visible: Yes -> No");
}

TEST_F(Dump, ABadCommandLineOrFileIsNamedWithExitTwo) {
  {
    // Each stream is a temporary, closed at the end of its statement, so the text is on disk
    // before the file is locked or the program reads it.
    std::ofstream(Path("text.txt")) << "not a dump";
    std::ofstream(Path("locked.json")) << "kept";
  }
  e2e::Immutable locked(Path("locked.json"));
  struct Case {
    std::string arguments;
    std::string err;
  };
  std::vector<Case> cases = {
      {"--frobnicate", "kestrova.exe: unknown argument \"--frobnicate\" (--help lists them)\n"},
      {"--diff a.json", "kestrova.exe: --diff needs two dump files, OLD and NEW\n"},
      {"--diff missing.json a.json", "kestrova.exe: cannot read \"missing.json\"\n"},
      {"--diff text.txt a.json",
       "kestrova.exe: \"text.txt\" is no desktop dump: not JSON (at byte 1)\n"},
  };
  // The protection may not take hold everywhere. Without it the program could write the file, so
  // the case is added only when it is active.
  if (locked.Active()) {
    cases.push_back({"--dump locked.json", "kestrova.exe: cannot write \"locked.json\"\n"});
  }
  // The cases naming a.json need it to be a good dump, so that the other file is the one
  // complained of.
  ASSERT_EQ(Run("--dump a.json").code, 0u);
  for (const Case& c : cases) {
    const Result r = Run(c.arguments);
    EXPECT_EQ(r.code, 2u) << c.arguments;
    EXPECT_EQ(r.err, c.err) << c.arguments;
    // Messages go to the error output alone, so output sent on to a file or another program never
    // holds one.
    EXPECT_EQ(r.out, "") << c.arguments;
  }
  // A refused write must leave the old content whole. Where the case was left out, no run touched
  // the file and this holds as well.
  EXPECT_EQ(ReadAll(Path("locked.json")), "kept");
  const Result help = Run("/?");
  EXPECT_EQ(help.code, 0u);
  EXPECT_EQ(help.out.rfind("Usage: kestrova.exe", 0), 0u) << help.out;
}

// Keys typed into a window of the program, once it has the foreground.
void TypeInto(e2e::Program& program, HWND window, std::initializer_list<WORD> chord) {
  SetForegroundWindow(window);
  // SendInput delivers to whatever has the foreground, so no key is sent before the window has it.
  // A failure returns from this function only; the caller carries on.
  ASSERT_TRUE(program.WaitUntil([&] { return GetForegroundWindow() == window; }))
      << "the foreground is " << e2e::NodeText(GetForegroundWindow()) << ", not "
      << e2e::NodeText(window);
  std::vector<INPUT> inputs;
  for (WORD key : chord) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    inputs.push_back(in);
  }
  // Keys are released in reverse, as a hand does it: Ctrl, Shift, M go down in that order and M,
  // Shift, Ctrl come up. The iterator starts past the last key, so it is stepped back before it is
  // read.
  for (auto it = chord.end(); it != chord.begin();) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = *--it;
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(in);
  }
  // One call for the whole chord keeps other input from coming between its keys.
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Mark (Ctrl+M), then Changes Since Mark... (Ctrl+Shift+M) at once: opened so, the dialog shows
// nothing changed once the mark is taken. The dialog and its counts label; null when it does
// not come so.
HWND MarkAndOpenChanges(e2e::Program& program, HWND& counts) {
  program.PressKeys({VK_CONTROL, 'M'});
  program.PressKeys({VK_CONTROL, VK_SHIFT, 'M'});
  HWND dialog = nullptr;
  // Both handles are looked up again on each try, as the dialog may not be there yet. The label's
  // text is read only once the label is found.
  const bool shown = program.WaitUntil([&] {
    for (HWND w : e2e::WindowsOfProcess(program.ProcessId(), "TChangesForm")) {
      if (IsWindowVisible(w)) dialog = w;
    }
    counts = dialog ? e2e::FindControl(dialog, IDC_CHANGESLABEL) : nullptr;
    return counts && program.Text(counts) == "0 appeared, 0 vanished, 0 changed";
  });
  // On failure counts may still hold a label whose text was not the expected one, so callers must
  // test the dialog returned.
  return shown ? dialog : nullptr;
}

TEST(MarkEndToEnd, ChangesSinceMarkListWhatWasMadeDestroyedRenamedAndHiddenAndSelectTheirNodes) {
  e2e::WindowThread thread;
  HWND frame = thread.Create({.title = "E2E mark frame", .x = 700, .y = 100});
  auto kid = [&](const char* title) {
    return thread.Create({.className = "Static", .title = title, .style = WS_CHILD | WS_VISIBLE,
                          .width = 20, .height = 20, .parent = frame});
  };
  HWND renamed = kid("E2E old name"), hidden = kid("E2E shown"), going = kid("E2E going");
  e2e::Program program(e2e::KestrovaPath());
  // The program takes the left 600 pixels, clear of the test's frame at x = 700.
  SetWindowPos(program.MainWindow(), HWND_TOP, 0, 0, 600, 700, SWP_NOACTIVATE);
  // Press returns the message box the button brought up, if there was one; here there must be
  // none.
  ASSERT_FALSE(program.Press(IDC_BITBTN1));

  HWND counts = nullptr;
  const HWND dialog = MarkAndOpenChanges(program, counts);
  ASSERT_NE(dialog, nullptr) << "no dialog of no changes";

  thread.Run([&] {
    SetWindowTextA(renamed, "E2E new name");
    ShowWindow(hidden, SW_HIDE);
    DestroyWindow(going);
  });
  HWND made = kid("E2E made");
  // The click is posted, so the test does not wait inside the program's handler; the wait on the
  // counts below shows when the refresh is done. Copying before that could put the older list on
  // the clipboard.
  PostMessageA(e2e::FindControl(dialog, IDC_REFRESHBTN), BM_CLICK, 0, 0);
  ASSERT_TRUE(program.WaitUntil(
      [&] { return program.Text(counts) == "1 appeared, 1 vanished, 2 changed"; }))
      << program.Text(counts);

  PostMessageA(e2e::FindControl(dialog, IDC_COPYBTN), BM_CLICK, 0, 0);
  // Changes come in the order of the tree and not grouped by kind, with siblings made later
  // standing first. Hiding a window also clears WS_VISIBLE, 0x10000000, so its style goes from
  // 0x50000000 to 0x40000000: two detail lines, yet one changed window in the counts.
  const std::string expected =
      "1 appeared, 1 vanished, 2 changed\r\n"
      "- E2E going \\ Static \\ " + e2e::HandleText(going) + "\r\n"  // where it was
      "+ E2E made \\ Static \\ " + e2e::HandleText(made) + "\r\n"
      "~ E2E shown \\ Static \\ " + e2e::HandleText(hidden) + "\r\n"
      "    Visible: Yes -> No\r\n"
      "    Styles: 0x50000000 -> 0x40000000\r\n"
      "~ E2E new name \\ Static \\ " + e2e::HandleText(renamed) + "\r\n"
      "    Title: \"E2E old name\" -> \"E2E new name\"\r\n";
  EXPECT_TRUE(program.WaitUntil([&] { return e2e::ClipboardText() == expected; }))
      << e2e::ClipboardText();

  // Enter selects the window of the selected change in the main form, opening the way there;
  // the first change's window is gone.
  const HWND list = e2e::FindControl(dialog, IDC_CHANGESTREE);
  // The inner message gets the first change, the outer one its next sibling, the window just made.
  // These messages pass only item handles and no pointers to memory, so they work across
  // processes.
  const auto second = reinterpret_cast<HTREEITEM>(SendMessageA(
      list, TVM_GETNEXTITEM, TVGN_NEXT, SendMessageA(list, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
  SendMessageA(list, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(second));
  TypeInto(program, dialog, {VK_RETURN});
  EXPECT_TRUE(program.WaitUntil([&] {
    try {
      const e2e::Tree tree = program.ReadTree();
      const e2e::TreeNode* node = tree.Find(tree.selected);
      return node && node->text == e2e::NodeTextW(made);
    } catch (const e2e::DriverError&) {
      return false;  // read while "Update" rebuilt the tree for the new window: again
    }
  })) << "Enter did not select " << e2e::NodeTextW(made);
  TypeInto(program, dialog, {VK_ESCAPE});
  // IsWindowVisible is also false for a window that no longer exists, so a dialog hidden and a
  // dialog destroyed both pass.
  EXPECT_TRUE(program.WaitUntil([&] { return !IsWindowVisible(dialog); }));
  program.Close();
}

// Screen coordinates in the form of the changes list, such as "(3, 4) - (23, 24)".
std::string RectText(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  std::string text = "(";  // a literal before the first + makes GCC 12 warn falsely here
  return text += std::to_string(r.left) + ", " + std::to_string(r.top) + ") - (" +
                 std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// What this process changes in its windows reaches the program by no message: its styles set
// with SetWindowLong, a window two levels down moved, one disabled; the changes list each.
TEST(MarkEndToEnd, ChangesMadeByAnotherProcessWithoutAMessageAreListed) {
  e2e::WindowThread thread;
  HWND frame = thread.Create({.title = "E2E quiet frame", .x = 700, .y = 100});
  auto kid = [&](const char* title, HWND parent) {
    return thread.Create({.className = "Static", .title = title, .style = WS_CHILD | WS_VISIBLE,
                          .width = 20, .height = 20, .parent = parent});
  };
  HWND styled = kid("E2E styled", frame), disabled = kid("E2E disabled", frame);
  // The inner kid makes the holder in the frame, and the outer one puts the deep window into the
  // holder.
  HWND deep = kid("E2E deep", kid("E2E holder", frame));
  e2e::Program program(e2e::KestrovaPath());
  SetWindowPos(program.MainWindow(), HWND_TOP, 0, 0, 600, 700, SWP_NOACTIVATE);
  ASSERT_FALSE(program.Press(IDC_BITBTN1));
  HWND counts = nullptr;
  const HWND dialog = MarkAndOpenChanges(program, counts);
  ASSERT_NE(dialog, nullptr) << "no dialog of no changes";

  // Read before the move, since the expected line needs the old rectangle beside the new one.
  const std::string deepBefore = RectText(deep);
  thread.Run([&] {
    // SetWindowLongA replaces the whole style, so WS_CHILD and WS_VISIBLE are given again; without
    // the latter the window would be listed as hidden too. WS_BORDER adds 0x00800000, which makes
    // 0x50800000.
    SetWindowLongA(styled, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_BORDER);
    SetWindowLongA(styled, GWL_EXSTYLE, WS_EX_TRANSPARENT);
    // The position is relative to the holder, and the zero size is ignored because of SWP_NOSIZE.
    // The holder itself stays put and must not be listed.
    SetWindowPos(deep, nullptr, 3, 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Disabling sets WS_DISABLED, 0x08000000, so this single call shows up twice below: as Enabled
    // and as a style of 0x58000000.
    EnableWindow(disabled, FALSE);
  });
  PostMessageA(e2e::FindControl(dialog, IDC_REFRESHBTN), BM_CLICK, 0, 0);
  // The counts are of windows, not of properties: five detail lines belong to these three.
  ASSERT_TRUE(program.WaitUntil(
      [&] { return program.Text(counts) == "0 appeared, 0 vanished, 3 changed"; }))
      << program.Text(counts);
  PostMessageA(e2e::FindControl(dialog, IDC_COPYBTN), BM_CLICK, 0, 0);
  const std::string expected =
      "0 appeared, 0 vanished, 3 changed\r\n"
      "~ E2E deep \\ Static \\ " + e2e::HandleText(deep) + "\r\n"
      "    Window rectangle: " + deepBefore + " -> " + RectText(deep) + "\r\n"
      "~ E2E disabled \\ Static \\ " + e2e::HandleText(disabled) + "\r\n"
      "    Enabled: Yes -> No\r\n"
      "    Styles: 0x50000000 -> 0x58000000\r\n"
      "~ E2E styled \\ Static \\ " + e2e::HandleText(styled) + "\r\n"
      "    Styles: 0x50000000 -> 0x50800000\r\n"
      "    Extended styles: 0x00000000 -> 0x00000020\r\n";
  EXPECT_TRUE(program.WaitUntil([&] { return e2e::ClipboardText() == expected; }))
      << e2e::ClipboardText();
  TypeInto(program, dialog, {VK_ESCAPE});
  EXPECT_TRUE(program.WaitUntil([&] { return !IsWindowVisible(dialog); }));
  program.Close();
}

}  // namespace
