/*
 * Runs the program's main form on a simulated desktop and gives tests its tree as plain strings. A
 * test arranges the desktop, calls Start, then Update to press the form's button, and reads node
 * texts back. The helpers that go through the form need Start first, since its pointer is null
 * until then.
 */
#pragma once
// The program on a simulated desktop with the headless window system.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/KestrovaUnit.h"
#include "os/sim/platform.h"
#include "ui/headless/backend.h"
#include "ui/sysutils.h"

class AppTest : public ::testing::Test {
 protected:
  // Declared before the backend, which keeps its desktop's address; members are destroyed in
  // reverse order.
  os::sim::SimPlatform sim;
  ui::headless::HeadlessBackend ui{&sim.desktop};
  std::unique_ptr<ui::TApplication> app;
  KestrovaUnit::TKestrovaWindow* form = nullptr;

  // Creates the application and its main form, as the program's start does.
  void Start() {
    app = std::make_unique<ui::TApplication>(ui, sim.platform());
    app->CreateForm(KestrovaUnit::KestrovaWindow);
    // A copy: ending the application nulls the global, not this pointer.
    form = KestrovaUnit::KestrovaWindow;
  }
  void TearDown() override {
    app.reset();
  }

  void Update() { ui.PressButton(*form->BitBtn1); }
  ui::TTreeNodes& Items() { return form->TV->Items(); }
  static std::vector<std::string> Texts(const std::vector<ui::TTreeNode*>& nodes) {
    std::vector<std::string> out;
    for (auto* n : nodes) out.emplace_back(n->Text());
    return out;
  }
  std::vector<std::string> RootTexts() {
    std::vector<std::string> out;
    for (int i = 0; i < Items().RootCount(); ++i) out.emplace_back(Items().Root(i)->Text());
    return out;
  }
  static std::vector<std::string> ChildTexts(ui::TTreeNode* node) {
    std::vector<std::string> out;
    for (int i = 0; i < node->Count(); ++i) out.emplace_back(node->Item(i)->Text());
    return out;
  }
  std::string NodeText(os::Hwnd w) { return KestrovaUnit::WindowNodeText(w); }
  // The node of a window among the children of a node, or null.
  static ui::TTreeNode* ChildFor(ui::TTreeNode* parent, os::Hwnd w) {
    // Handles are matched as signed decimals: 0x80000010 gives "-2147483632". The leading
    // separator stops 12 from matching 112.
    const std::string suffix = " \\ " + std::to_string(static_cast<std::int32_t>(w));
    for (int i = 0; i < parent->Count(); ++i) {
      const std::string_view t = parent->Item(i)->Text();
      // The length test comes first because the unsigned subtraction would wrap on a shorter text.
      if (t.size() >= suffix.size() && t.compare(t.size() - suffix.size(), suffix.size(), suffix) == 0)
        return parent->Item(i);
    }
    return nullptr;
  }
};
