#pragma once
// Forms, the screen and the application object.
#include <memory>
#include <string>
#include <type_traits>

#include "os/system.h"
#include "ui/controls.h"
#include "ui/menus.h"

namespace ui {

enum class TCloseAction { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };

struct FormLayout {
  const char* name = "";
  const char* caption = "";
  int clientWidth = 0, clientHeight = 0;  // at 96 DPI
  TFont font{};
};

class TForm : public TWinControl {
 public:
  TForm(const FormLayout& layout);
  ~TForm() override;

  FormPeer& Window() const { return *form_; }
  std::uintptr_t Handle() const { return form_->Handle(); }

  int Left() const { return form_->GetBounds().left; }
  int Top() const { return form_->GetBounds().top; }
  int Width() const { return form_->GetBounds().width; }
  int Height() const { return form_->GetBounds().height; }
  Bounds NormalBounds() const { return form_->NormalBounds(); }
  void SetLeft(int value) { SetBound(&Bounds::left, value); }
  void SetTop(int value) { SetBound(&Bounds::top, value); }
  void SetWidth(int value) { SetBound(&Bounds::width, value); }
  void SetHeight(int value) { SetBound(&Bounds::height, value); }
  TWindowState WindowState() const { return form_->GetWindowState(); }
  void SetWindowState(TWindowState state) { form_->SetWindowState(state); }
  bool Visible() const { return form_->IsVisible(); }
  void Show() { form_->Show(); }

  // A close request: asks OnCloseQuery, runs OnClose, and ends the application when the main
  // form closes with any action but caNone; another form closed with caHide can be shown again.
  // A request inside another one runs whole, but the form is released only when the outermost
  // request is done. The handlers run inside the application's error boundary: an error in
  // either leaves the form open.
  void Close();
  Bounds ClientPixels() const override;
  // A key pressed while the form is active, before any control sees it: Esc presses the
  // cancel button; the menu key and Shift+F10 open the menu of the form's tree (one with a
  // popup menu); otherwise runs the item of the form's popup menus that has it as its
  // shortcut. Gives whether one had it.
  bool DoShortCut(TShortCut shortCut);
  TBitBtn* CancelButton = nullptr;  // pressed by Esc

  TNotifyEvent OnCreate;
  Callback<void(TComponent* sender, bool& canClose)> OnCloseQuery;
  Callback<void(TComponent* sender, TCloseAction& action)> OnClose;

 private:
  void SetBound(int Bounds::*edge, int value);
  void CloseRequest();
  FormPeer* form_;
  int closing_ = 0;
  bool released_ = false;
};

class TScreen {
 public:
  int Cursor() const { return cursor_; }
  void SetCursor(int cursor);
  int Width() const;  // primary display, in pixels
  int Height() const;
  Bounds Desktop() const;  // every display together

 private:
  int cursor_ = crDefault;
};

class TApplication {
 public:
  TApplication(Backend& backend, os::Platform platform);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  Backend& Ui() const { return backend_; }
  const os::Platform& Os() const { return platform_; }
  TScreen& Screen() { return screen_; }
  TForm* MainForm() const { return mainForm_; }

  // Creates a form, stores it in the variable before its creation handler runs, makes the first
  // form created the main form, and shows it. The application owns the form.
  template <class T>
  void CreateForm(T*& variable) {
    T* form = new T();
    forms_.emplace_back(form);
    variable = form;
    Created(*form);
  }
  void Run();
  // A whole program: creates its main form and runs the message loop, inside the error
  // boundary. Gives the exit code: 1 when an error stopped it (a window the system refused
  // while the form was built), else 0.
  template <class T>
  int Execute(T*& mainForm) {
    return Guard([&] {
      CreateForm(mainForm);
      Run();
    }) ? 0 : 1;
  }
  void ProcessMessages();
  void Terminate();
  bool Terminated() const { return terminated_; }
  std::string ExeName() const { return platform_.system->ModuleFileName(); }

  // The one boundary between the window system and the program's handlers, used where the
  // class library raises an event and around the program's start: an error raised inside fn is
  // shown in a message box, and the program goes on. Gives whether fn ran to its end. fn is
  // called where it is, whatever it captures.
  template <class F>
  bool Guard(F&& fn) {
    return Guarded([&fn] { fn(); });
  }
  // Runs an event's handler, when it has one, inside the boundary; the events of one kind share
  // the code that does it.
  template <class... Args>
  void Raise(const Callback<void(Args...)>& event, std::type_identity_t<Args>... args) {
    if (event) Guard([&] { event(args...); });
  }
  void ShowException(const std::exception& error);

 private:
  bool Guarded(const Callback<void()>& fn);
  void Created(TForm& form);
  Backend& backend_;
  os::Platform platform_;
  TScreen screen_;
  TForm* mainForm_ = nullptr;
  std::vector<std::unique_ptr<TForm>> forms_;
  bool terminated_ = false;
};

// The application object; there is one while the program runs.
extern TApplication* Application;

// The hourglass for as long as it lives; the default cursor again on every way out of the
// scope, also when a step raises.
class THourGlass {
 public:
  THourGlass() { Application->Screen().SetCursor(crHourGlass); }
  ~THourGlass() { Application->Screen().SetCursor(crDefault); }
  THourGlass(const THourGlass&) = delete;
  THourGlass& operator=(const THourGlass&) = delete;
};

}  // namespace ui
