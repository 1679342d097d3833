// The desktop as data: the dump's windows in the tree's order with their properties, its JSON
// read back, windows that go or do not answer while it is read, what changed between two
// readings, and the command line.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "app/CommandLine.h"
#include "app/DesktopCommands.h"
#include "app/DesktopData.h"
#include "fixture.h"

namespace {

using DesktopData::Desktop;
using DesktopData::WindowData;
using Params = os::sim::WindowParams;

template <std::size_t N>
void Put(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::strncpy(field, text, N - 1);
}

class DesktopDataTest : public AppTest {
 protected:
  os::Hwnd top1 = 0, top2 = 0, child1 = 0, child2 = 0, grandchild = 0;

  void SetUp() override {
    os::ProcessEntry32 p{};
    p.th32ProcessID = 7;
    p.cntThreads = 2;
    p.pcPriClassBase = -1;
    Put(p.szExeFile, "C:\\windows\\notepad.exe");
    sim.snapshots.processes = {p};
    os::ModuleEntry32 m{};
    m.th32ProcessID = 7;
    m.modBaseSize = 4096;
    Put(m.szModule, "kestrova.exe");
    Put(m.szExePath, "C:\\k\\kestrova.exe");
    sim.snapshots.modules = {m};
    top1 = sim.desktop.Create(0, Params{.title = "T\xCE\xA9\xE6\x97\xA5\xE6\x9C\xAC",  // TΩ日本
                                        .className = "Frame", .rect = {10, 20, 310, 220},
                                        .style = 0x00CF0000, .processId = 7, .threadId = 8});
    child1 = sim.desktop.Create(top1, Params{.title = "one", .className = "Edit", .processId = 7,
                                             .text = "line 1\r\nline 2"});
    grandchild = sim.desktop.Create(child1, "deep", "Button");
    child2 = sim.desktop.Create(top1, Params{.title = "two", .visible = false, .id = 12});
    top2 = sim.desktop.Create(0, Params{.title = "", .className = "Hidden", .visible = false,
                                        .processId = 9, .owner = top1});
    Start();
  }

  static std::vector<os::Hwnd> Handles(const std::vector<WindowData>& level) {
    std::vector<os::Hwnd> out;
    for (const WindowData& w : level) out.push_back(w.handle);
    return out;
  }
  // The tree's own text with every level loaded, as the dump gives it.
  std::string TreeOfForm() {
    std::string out;
    std::function<void(ui::TTreeNode*, int)> walk = [&](ui::TTreeNode* node, int depth) {
      out.append(2 * depth, ' ').append(node->Text()) += '\n';
      if (node->HasChildren() && !node->Expanded()) form->TV->Expand(node);
      for (int i = 0; i < node->Count(); ++i) walk(node->Item(i), depth + 1);
    };
    for (int i = 0; i < Items().RootCount(); ++i) walk(Items().Root(i), 0);
    return out;
  }
};

TEST_F(DesktopDataTest, TheDumpTextIsTheTreeWithEveryLevelLoaded) {
  for (bool reversed : {false, true}) {
    sim.desktop.reverseChildEnumeration = reversed;
    Update();
    EXPECT_EQ(DesktopData::TreeText(DesktopData::Read()), TreeOfForm()) << "reversed " << reversed;
  }
}

TEST_F(DesktopDataTest, EveryWindowHasItsPropertiesAndItsChildrenInTheTreesOrder) {
  const Desktop d = DesktopData::Read();
  const os::Hwnd own = static_cast<os::Hwnd>(form->Handle());
  EXPECT_EQ(Handles(d.windows), (std::vector<os::Hwnd>{top1, top2, own}));  // the form came last
  const WindowData& w = d.windows[0];
  // The tree lists a window's children from the bottom of their Z order up.
  EXPECT_EQ(Handles(w.children), (std::vector<os::Hwnd>{child2, child1}));
  EXPECT_EQ(Handles(w.children[1].children), std::vector<os::Hwnd>{grandchild});
  EXPECT_EQ(w.title, "T\xCE\xA9\xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_EQ(w.className, "Frame");
  EXPECT_EQ(w.nodeText, NodeText(top1));
  EXPECT_EQ(w.processId, 7u);
  EXPECT_EQ(w.threadId, 8u);
  EXPECT_EQ(w.style, 0x10CF0000u);  // visible added, as the desktop reports it
  EXPECT_EQ(w.window.right, 310);
  EXPECT_TRUE(w.visible);
  EXPECT_EQ(w.children[1].text, "line 1\r\nline 2");
  EXPECT_EQ(w.children[0].id, 12u);
  EXPECT_FALSE(w.children[0].visible);
  EXPECT_EQ(d.windows[1].owner, top1);
  EXPECT_EQ(d.taken, sim.system.utcNow);
  ASSERT_EQ(d.processes.size(), 1u);
  ASSERT_EQ(d.modules.size(), 1u);
}

TEST_F(DesktopDataTest, TheJsonHoldsEveryPropertyAndReadsBackTheSame) {
  const Desktop d = DesktopData::Read();
  const std::string json = DesktopData::ToJson(d);
  rapidjson::Document doc;
  doc.Parse(json.c_str());
  ASSERT_FALSE(doc.HasParseError()) << json;
  EXPECT_STREQ(doc["format"].GetString(), "kestrova-desktop");
  EXPECT_EQ(doc["version"].GetInt(), 1);
  const rapidjson::Value& w = doc["windows"][0];
  EXPECT_EQ(w["handle"].GetUint(), top1);
  EXPECT_STREQ(w["title"].GetString(), "T\xCE\xA9\xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_STREQ(w["styleNames"].GetString(),
               "WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | "
               "WS_MAXIMIZEBOX");
  EXPECT_EQ(w["windowRect"]["bottom"].GetInt(), 220);
  EXPECT_STREQ(w["children"][1]["text"].GetString(), "line 1\r\nline 2");
  EXPECT_EQ(w["children"][1]["children"][0]["handle"].GetUint(), grandchild);
  EXPECT_STREQ(doc["processes"][0]["executable"].GetString(), "notepad.exe");
  EXPECT_EQ(doc["processes"][0]["pcPriClassBase"].GetInt(), -1);
  EXPECT_STREQ(doc["modules"][0]["szExePath"].GetString(), "C:\\k\\kestrova.exe");

  std::string error;
  const auto back = DesktopData::FromJson(json, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(DesktopData::ToJson(*back), json);
}

TEST_F(DesktopDataTest, AWindowDestroyedWhileItIsReadIsLeftOutWhole) {
  struct Case {
    const char* call;  // destroyed at its first call of this on the window
    os::Hwnd* window;
  };
  for (const Case& c : {Case{"GetClientRect", &grandchild}, Case{"GetWindowLongA", &child1},
                        Case{"IsWindowUnicode", &top2}}) {
    const os::Hwnd victim = *c.window;
    bool destroyed = false;
    sim.desktop.beforeCall = [&](const char* call, os::Hwnd window) {
      if (!destroyed && window == victim && std::strcmp(call, c.call) == 0) {
        destroyed = true;
        sim.desktop.Destroy(victim);
      }
    };
    const std::string json = DesktopData::ToJson(DesktopData::Read());
    EXPECT_EQ(json.find("\"handle\":" + std::to_string(victim) + ","), std::string::npos)
        << c.call;
    // The windows before and after it are all there.
    for (os::Hwnd w : {top1, static_cast<os::Hwnd>(form->Handle())}) {
      EXPECT_NE(json.find("\"handle\":" + std::to_string(w) + ","), std::string::npos) << c.call;
    }
    EXPECT_TRUE(destroyed) << c.call;
  }
  sim.desktop.beforeCall = nullptr;
  EXPECT_EQ(DesktopData::Read().windows.size(), 2u);  // the form and top1: top2 went
}

TEST_F(DesktopDataTest, AProgramThatDoesNotAnswerIsWaitedForOnce) {
  const os::Hwnd other = sim.desktop.Create(0, Params{.title = "other", .processId = 5});
  for (os::Hwnd w : {top1, child1, grandchild, child2}) sim.desktop.SetHung(w, true);
  sim.desktop.textTimeouts.clear();
  const Desktop d = DesktopData::Read();
  // top1 (no answer: process 7 is given up, child1 with it), top2, the form, other.
  EXPECT_EQ(sim.desktop.textTimeouts.size(), 4u);
  EXPECT_FALSE(d.windows[0].text);
  EXPECT_FALSE(d.windows[0].children[1].text);
  EXPECT_EQ(d.windows[3].handle, other);
  EXPECT_EQ(d.windows[3].text, "other");
  EXPECT_NE(DesktopData::ToJson(d).find("\"text\":null"), std::string::npos);
}

TEST_F(DesktopDataTest, ChangesListWhatAppearedVanishedAndChangedInTheTreesOrder) {
  const Desktop before = DesktopData::Read({.texts = false});
  sim.desktop.Destroy(child1);
  sim.desktop.SetTitle(child2, "renamed");
  sim.desktop.ShowWindow(top2, os::kSwShowNormal);
  const os::Hwnd made = sim.desktop.Create(top1, "new", "Button");
  const DesktopData::Changes changes =
      DesktopData::Compare(before, DesktopData::Read({.texts = false}));
  const std::string h = std::to_string(top2);
  EXPECT_EQ(DesktopData::ChangesText(changes, false),
            "1 appeared, 2 vanished, 2 changed\n"
            "+ new \\ Button \\ " + std::to_string(made) + "\n"  // the bottom child first
            "~ renamed \\ Static \\ " + std::to_string(child2) + "\n"
            "    Title: \"two\" -> \"renamed\"\n"
            "- one \\ Edit \\ " + std::to_string(child1) + "\n"
            "- deep \\ Button \\ " + std::to_string(grandchild) + "\n"
            "~ No Title \\ Hidden \\ " + h + "\n"
            "    Visible: No -> Yes\n"
            "    Styles: 0x00000000 -> 0x10000000\n");
  EXPECT_TRUE(DesktopData::Compare(before, before).list.empty());
}

// Each compared property has its line, in one order; a handle is written as a signed number,
// as the tree writes it.
TEST(DesktopDiff, EveryComparedPropertyHasItsLine) {
  auto window = [](os::Hwnd handle, const char* title, const char* className) {
    WindowData w;
    w.handle = handle;
    w.title = title;
    w.className = className;
    return w;
  };
  const WindowData kid = window(0x90000002, "kid", "Edit");
  WindowData top = window(0x90000001, "", "Frame");
  WindowData other = window(0x90000003, "other", "Edit");
  top.children.push_back(kid);
  Desktop older;
  older.windows = {top, other};
  top.children.clear();
  other.className = "Button";
  other.title = "";
  other.owner = 0x90000001;
  other.window = {-1, 2, 3, 4};
  other.visible = other.enabled = true;
  other.style = 0xABCDEF01;
  other.exStyle = 0x10;
  Desktop newer;
  newer.windows = {top, other, kid};  // the kid moves from the frame to the desktop
  EXPECT_EQ(DesktopData::ChangesText(DesktopData::Compare(older, newer), true),
            "0 appeared, 0 vanished, 2 changed\r\n"
            "~ No Title \\ Button \\ -1879048189\r\n"
            "    Title: \"other\" -> \"\"\r\n"
            "    Class: \"Edit\" -> \"Button\"\r\n"
            "    Owner: 0 -> -1879048191\r\n"
            "    Window rectangle: (0, 0) - (0, 0) -> (-1, 2) - (3, 4)\r\n"
            "    Visible: No -> Yes\r\n"
            "    Enabled: No -> Yes\r\n"
            "    Styles: 0x00000000 -> 0xABCDEF01\r\n"
            "    Extended styles: 0x00000000 -> 0x00000010\r\n"
            "~ kid \\ Edit \\ -1879048190\r\n"
            "    Parent: -1879048191 -> 0\r\n");
}

TEST(DesktopJson, ADocumentOfAnotherKindIsRefusedWithWhy) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {"", "not JSON (at byte 0)"},
      {"{\"format\": ", "not JSON (at byte 11)"},
      {"[1, 2]", "\"format\" is missing or of the wrong kind"},
      {"{\"format\": \"other\", \"version\": 1}", "not a desktop of this program"},
      {"{\"format\": \"kestrova-desktop\", \"version\": 2}", "a version this program does not read"},
      {"{\"format\": \"kestrova-desktop\", \"version\": 1, \"taken\": \"\"}",
       "\"windows\" is missing"},
      // The members in their order: a wrong format or version before a later one missing, a
      // missing one before a member of the wrong kind.
      {"{\"version\": 1}", "\"format\" is missing or of the wrong kind"},
      {"{\"format\": \"other\"}",
       "not a desktop of this program (\"format\" is not \"kestrova-desktop\")"},
      {"{\"format\": \"kestrova-desktop\"}", "\"version\" is missing or of the wrong kind"},
      {"{\"format\": \"kestrova-desktop\", \"version\": 1, \"windows\": [], \"modules\": []}",
       "\"taken\" is missing"},
      {"{\"format\": \"kestrova-desktop\", \"version\": 1, \"taken\": true, \"windows\": []}",
       "\"processes\" is missing"},
      {"{\"format\": \"kestrova-desktop\", \"version\": 1, \"taken\": true, \"windows\": [], "
       "\"processes\": [], \"modules\": []}",
       "\"taken\" is missing or of the wrong kind"},
      {"{\"format\": \"kestrova-desktop\", \"version\": 1, \"taken\": \"\", \"windows\": "
       "[{\"handle\": -4}], \"processes\": [], \"modules\": []}",
       "\"handle\" is missing or of the wrong kind"},
      {"{\"format\": \"kestrova-desktop\", \"version\": 1, \"taken\": \"\", \"windows\": {}, "
       "\"processes\": [], \"modules\": []}",
       "\"windows\" is missing or of the wrong kind"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DesktopData::FromJson(c.json, error)) << c.json;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.json << "\n" << error;
  }
}

class CommandLineTest : public DesktopDataTest {
 protected:
  std::string out, err;
  int Run(std::vector<std::string> args) {
    out.clear();
    err.clear();
    return CommandLine::Run(args, {[&](const std::string& t) { out += t; },
                                   [&](const std::string& t) { err += t; }});
  }
};

TEST_F(CommandLineTest, EachCommandLineHasItsExitCodeAndMessage) {
  const std::string dump = DesktopData::ToJson(DesktopData::Read());
  sim.files.files["old.json"] = dump;
  sim.desktop.SetTitle(child2, "renamed");
  sim.files.files["new.json"] = DesktopData::ToJson(DesktopData::Read());
  sim.files.files["bad.json"] = "{\"format\": \"kestrova-desktop\", \"version\": 7}";
  sim.files.files["text.txt"] = "hello";
  sim.files.readOnly.insert("locked.json");
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* out;  // what the output starts with
    const char* err;  // the message, whole
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: kestrova.exe", ""},
      {{"/?"}, 0, "Usage: kestrova.exe", ""},
      {{"--dump"}, 0, "{\"format\":\"kestrova-desktop\",\"version\":1,", ""},
      {{"/dump", "out.json"}, 0, "", ""},
      {{"--dump-text"}, 0, "Modules\n  kestrova.exe\n", ""},
      {{"--diff", "old.json", "old.json"}, 0, "0 appeared, 0 vanished, 0 changed\n", ""},
      {{"--diff", "old.json", "new.json"}, 1, "0 appeared, 0 vanished, 1 changed\n~ renamed", ""},
      {{"--bogus"}, 2, "", "kestrova.exe: unknown argument \"--bogus\" (--help lists them)\n"},
      {{"dump"}, 2, "", "kestrova.exe: unknown argument \"dump\" (--help lists them)\n"},
      {{"--help", "x"}, 2, "", "kestrova.exe: too many arguments for --help\n"},
      {{"--dump", "a", "b"}, 2, "", "kestrova.exe: too many arguments for --dump\n"},
      {{"--dump-text", "a", "b"}, 2, "", "kestrova.exe: too many arguments for --dump-text\n"},
      {{"--dump", "locked.json"}, 2, "", "kestrova.exe: cannot write \"locked.json\"\n"},
      {{"--diff", "old.json"}, 2, "", "kestrova.exe: --diff needs two dump files, OLD and NEW\n"},
      {{"--diff", "old.json", "new.json", "x"}, 2, "",
       "kestrova.exe: --diff needs two dump files, OLD and NEW\n"},
      {{"--diff", "none.json", "new.json"}, 2, "", "kestrova.exe: cannot read \"none.json\"\n"},
      {{"--diff", "old.json", "text.txt"}, 2, "",
       "kestrova.exe: \"text.txt\" is no desktop dump: not JSON (at byte 0)\n"},
      {{"--diff", "bad.json", "old.json"}, 2, "",
       "kestrova.exe: \"bad.json\" is no desktop dump: a version this program does not read "
       "(it reads 1)\n"},
  };
  for (const Case& c : cases) {
    const std::string line = ::testing::PrintToString(c.args);
    EXPECT_EQ(Run(c.args), c.code) << line;
    EXPECT_EQ(out.rfind(c.out, 0), 0u) << line << "\n" << out;
    EXPECT_EQ(err, c.err) << line;
  }
  EXPECT_EQ(sim.files.files["out.json"].rfind("{\"format\":\"kestrova-desktop\"", 0), 0u);
  EXPECT_FALSE(sim.files.files.count("locked.json"));
  EXPECT_FALSE(sim.files.files.count("a"));
}

}  // namespace

namespace {

using DesktopCommands::ChangesForm;

class MarkTest : public DesktopDataTest {
 protected:
  std::vector<std::string> ListTexts() {
    std::vector<std::string> out;
    for (ui::TTreeNode* n : ChangesForm->List->Items().PreOrder()) out.emplace_back(n->Text());
    return out;
  }
  void Press(ui::TForm& f, ui::TShortCut key) { ui.PressKey(f, key); }
};

TEST_F(MarkTest, ChangesSinceMarkListThemAndSelectTheirWindowsNodes) {
  Update();
  Press(*form, {'M', ui::ssCtrl});
  sim.desktop.Destroy(grandchild);
  sim.desktop.SetTitle(child2, "renamed");
  sim.desktop.ShowWindow(top1, os::kSwHide);
  // Under a window whose children the tree has loaded already: its node has none for it.
  const os::Hwnd made = sim.desktop.Create(top1, "made", "Button");
  Press(*form, {'M', ui::ssCtrl | ui::ssShift});
  ASSERT_NE(ChangesForm, nullptr);
  EXPECT_TRUE(ChangesForm->Visible());
  // Not the dialog's own windows; child1 is hidden with its parent.
  EXPECT_EQ(ChangesForm->CountsLabel->Caption(), "1 appeared, 1 vanished, 3 changed");
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{
                             "~ T\xCE\xA9\xE6\x97\xA5\xE6\x9C\xAC \\ Frame \\ " + std::to_string(top1),
                             "Visible: Yes -> No", "Styles: 0x10CF0000 -> 0x00CF0000",
                             "+ made \\ Button \\ " + std::to_string(made),
                             "~ renamed \\ Static \\ " + std::to_string(child2),
                             "Title: \"two\" -> \"renamed\"",
                             "~ one \\ Edit \\ " + std::to_string(child1), "Visible: Yes -> No",
                             "- deep \\ Button \\ " + std::to_string(grandchild)}));
  auto selectedWindow = [&] { return form->GetHandle(form->TV->Selected()->Text()); };

  // A double click selects the window of its change, opening the way there; on a detail too.
  ui.DoubleClickNode(*ChangesForm->List, ChangesForm->List->Items().Item(3));
  EXPECT_EQ(selectedWindow(), made);
  ui.SelectNode(*ChangesForm->List, ChangesForm->List->Items().Item(5));
  Press(*ChangesForm, {ui::vk::Return});
  EXPECT_EQ(selectedWindow(), child2);
  // A window that is gone has no node to select: the selection stays.
  ui.PressButton(*ChangesForm->SelectBtn);
  ui.SelectNode(*ChangesForm->List, ChangesForm->List->Items().Item(8));
  Press(*ChangesForm, {ui::vk::Return});
  EXPECT_EQ(selectedWindow(), child2);

  ui.PressButton(*ChangesForm->CopyBtn);
  EXPECT_EQ(ui.clipboard.substr(0, 36), "1 appeared, 1 vanished, 3 changed\r\n~");
  // Refresh compares again with the same mark.
  sim.desktop.Destroy(made);
  ui.PressButton(*ChangesForm->RefreshBtn);
  EXPECT_EQ(ChangesForm->CountsLabel->Caption(), "0 appeared, 1 vanished, 3 changed");
  Press(*ChangesForm, {ui::vk::Escape});
  EXPECT_FALSE(ChangesForm->Visible());
}

// The mark reads what it compares, once: no control ID, client rectangle, state or Unicode
// flag, no process or owner of a child window, visible and enabled from the styles, a child's
// parent by GetAncestor (GetParent is two calls), no IsWindow (the rectangle read last tells
// that the window was there), and nothing twice but the two style words.
TEST_F(MarkTest, ReadsOnlyWhatItComparesOfEachWindow) {
  std::map<std::string, std::map<os::Hwnd, int>> reads;
  sim.desktop.beforeCall = [&](const char* call, os::Hwnd window) { ++reads[call][window]; };
  Press(*form, {'M', ui::ssCtrl});
  sim.desktop.beforeCall = nullptr;
  const std::set<std::string> compared = {
      "GetTopWindow",     "GetWindow",        "EnumChildWindows", "GetAncestor",
      "GetWindowTextUtf8", "GetClassNameUtf8", "GetWindowLongA",   "GetWindowRect",
      "GetWindowThreadProcessId"};
  for (const auto& [call, windows] : reads) {
    EXPECT_TRUE(compared.count(call)) << call;
    for (const auto& [window, count] : windows) {
      // GetWindow: the next top-level window and the owner; GetWindowLongA: the two styles;
      // the form's process besides, to leave the program's own windows out.
      const bool formProcess = call == "GetWindowThreadProcessId" && window == form->Handle();
      const int most = call == "GetWindow" || call == "GetWindowLongA" || formProcess ? 2 : 1;
      EXPECT_LE(count, most) << call << " of " << window;
    }
  }
  // A child's process is its top-level window's: the program's own are left out by those.
  EXPECT_EQ(reads["GetWindowThreadProcessId"].count(child1), 0u);
  EXPECT_EQ(reads["GetWindow"].count(child1), 0u);
  EXPECT_EQ(reads["GetWindowTextUtf8"].count(grandchild), 1u);
}

// Compared with the mark, a window's class is taken from it (it cannot change), and the new
// windows' are read; every compared property is still read from every window, whatever
// changed it.
TEST_F(MarkTest, ChangesReadNoMarkedWindowsClassAndFindEveryChange) {
  Press(*form, {'M', ui::ssCtrl});
  const os::Hwnd made = sim.desktop.Create(child2, "made", "Button");
  // As another program would change them, with no message to this one.
  sim.desktop.Change(grandchild, {.kind = os::WindowChange::Kind::styles,
                                  .style = 0x50010000, .exStyle = 0x00000200}, 0);
  sim.desktop.SetRect(child1, {1, 2, 30, 40});
  sim.desktop.SetEnabled(top2, false);
  std::map<std::string, std::map<os::Hwnd, int>> reads;
  sim.desktop.beforeCall = [&](const char* call, os::Hwnd window) { ++reads[call][window]; };
  Press(*form, {'M', ui::ssCtrl | ui::ssShift});
  sim.desktop.beforeCall = nullptr;
  ASSERT_NE(ChangesForm, nullptr);
  for (os::Hwnd marked : {top1, top2, child1, child2, grandchild})
    EXPECT_EQ(reads["GetClassNameUtf8"].count(marked), 0u) << marked;
  EXPECT_EQ(reads["GetClassNameUtf8"][made], 1);
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{
                             "+ made \\ Button \\ " + std::to_string(made),
                             "~ one \\ Edit \\ " + std::to_string(child1),
                             "Window rectangle: (0, 0) - (0, 0) -> (1, 2) - (30, 40)",
                             "~ deep \\ Button \\ " + std::to_string(grandchild),
                             "Styles: 0x50000000 -> 0x50010000",
                             "Extended styles: 0x00000000 -> 0x00000200",
                             "~ No Title \\ Hidden \\ " + std::to_string(top2),
                             "Enabled: Yes -> No", "Styles: 0x00000000 -> 0x08000000"}));
}

// The top-level windows are read in shares, and listed in the Z order all the same.
TEST_F(MarkTest, ManyTopLevelWindowsAreListedInTheZOrder) {
  Press(*form, {'M', ui::ssCtrl});
  std::vector<std::string> expected;
  for (int i = 0; i < 9; ++i) {
    const std::string title = "made " + std::to_string(i);
    const os::Hwnd made = sim.desktop.Create(0, Params{.title = title, .processId = 7});
    sim.desktop.BringToTop(made);
    expected.insert(expected.begin(), "+ " + title + " \\ Static \\ " + std::to_string(made));
  }
  Press(*form, {'M', ui::ssCtrl | ui::ssShift});
  ASSERT_NE(ChangesForm, nullptr);
  EXPECT_EQ(ListTexts(), expected);
}

// A window destroyed between two of its reads is left out with its children, never listed
// with what a gone window gives; one destroyed before it is reached is simply gone.
TEST_F(MarkTest, AWindowDestroyedWhileItIsReadIsListedAsVanished) {
  Press(*form, {'M', ui::ssCtrl});
  for (const char* during : {"GetWindowTextUtf8", "GetWindowLongA", "GetWindowRect"}) {
    SCOPED_TRACE(during);
    const os::Hwnd doomed = sim.desktop.Create(top1, "doomed", "Static");
    sim.desktop.Create(doomed, "under", "Static");
    sim.desktop.beforeCall = [&, during](const char* call, os::Hwnd window) {
      if (window == doomed && std::string(call) == during) sim.desktop.Destroy(doomed);
    };
    Press(*form, {'M', ui::ssCtrl | ui::ssShift});
    sim.desktop.beforeCall = nullptr;
    ASSERT_NE(ChangesForm, nullptr);
    EXPECT_EQ(ChangesForm->CountsLabel->Caption(), "0 appeared, 0 vanished, 0 changed");
  }
}

TEST_F(MarkTest, SaveDesktopAsWritesTheDumpWhereTheUserSays) {
  Press(*form, {'S', ui::ssCtrl});  // cancelled
  EXPECT_EQ(ui.saveDialogs, std::vector<std::string>{"desktop.json"});
  EXPECT_TRUE(sim.files.writes.empty());
  ui.savePath = "C:\\dumps\\d.json";
  Press(*form, {'S', ui::ssCtrl});
  ASSERT_EQ(sim.files.writes.size(), 1u);
  std::string error;
  const auto saved = DesktopData::FromJson(sim.files.files["C:\\dumps\\d.json"], error);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(saved->windows[0].handle, top1);
  sim.files.refuseAllWrites = true;
  Press(*form, {'S', ui::ssCtrl});
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Unable to write to C:\\dumps\\d.json"});
}

}  // namespace
