// The win32 backend's control peers: the system's static, button, edit and tree-view controls,
// and the finder, a window of our own class.
#include "ui/win32/internal.h"

#include <commctrl.h>

#include <cstring>

#include "ui/comctrls.h"
#include "ui/extctrls.h"
#include "ui/sysutils.h"

namespace ui::win32 {
namespace {

using os::win32::Narrow;
using os::win32::Widen;

// A label sizes itself to its text.
class Label final : public ControlPeer<WindowPeer> {
 public:
  Label(TControl& label, Container& parent) : ControlPeer(label) {
    Attach(CreateChild(WC_STATICW, SS_LEFT | SS_NOPREFIX, 0, label, parent), &parent);
    SetText(label.Caption());
  }
  // The size goes first: the static repaints itself at once when its text changes, and a
  // resize after that repaints only the new strip, beside the old text's wrapped first line.
  void SetText(const std::string& text) override {
    HDC dc = GetDC(Window());
    HGDIOBJ old = SelectObject(dc, backend->Font(Model().Layout().font));
    SIZE size{};
    const std::wstring wide = Widen(text);
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(Window(), dc);
    SetWindowPos(Window(), nullptr, 0, 0, size.cx, metrics.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ControlPeer::SetText(text);
  }
  void SetBounds(const Bounds& b) override {
    // Keep the size the text gave; only the place comes from the layout.
    SetWindowPos(Window(), nullptr, b.left, b.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  bool OnMessage(Message& m) override {
    if (!m.reflected || m.message != WM_CTLCOLORSTATIC) return false;
    auto dc = reinterpret_cast<HDC>(m.wParam);
    SetTextColor(dc, GetSysColor(Model().Layout().font.color == TColor::clCaptionText
                                     ? COLOR_CAPTIONTEXT
                                     : COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    m.result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    return true;
  }
};

// A push button. It reports its focus (BS_NOTIFY), so that the default-button look follows the
// focus as the dialog manager has it: Enter presses the button that looks so. The look is set
// once the focus change is done: the dialog manager resets the looks after it moves the focus
// with Tab, and knows no button inside a panel.
class Button final : public ControlPeer<WindowPeer> {
 public:
  Button(TBitBtn& button, Container& parent) : ControlPeer(button), button_(button) {
    Attach(CreateChild(WC_BUTTONW, BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP, 0, button, parent),
           &parent);
  }
  bool OnMessage(Message& m) override {
    if (!m.reflected) return false;
    if (m.message == kLater) {
      const LONG_PTR look = GetFocus() == Window() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      if ((GetWindowLongPtrW(Window(), GWL_STYLE) & BS_TYPEMASK) != look) {
        SendMessageW(Window(), BM_SETSTYLE, static_cast<WPARAM>(look), TRUE);
      }
      return true;
    }
    if (m.message != WM_COMMAND) return false;
    switch (HIWORD(m.wParam)) {
      case BN_CLICKED:
      case BN_DOUBLECLICKED:  // the second press of a double click, with BS_NOTIFY
        button_.Click();
        return true;
      case BN_SETFOCUS:
      case BN_KILLFOCUS:
        PostMessageW(GetParent(Window()), kLater, static_cast<WPARAM>(Id()),
                     reinterpret_cast<LPARAM>(Window()));
        return true;
      default:
        return false;
    }
  }

 private:
  TBitBtn& button_;
};

// A read-only edit of many lines; lines are not wrapped, so each stays one line.
class Memo final : public ControlPeer<WindowPeer> {
 public:
  Memo(TControl& memo, Container& parent) : ControlPeer(memo) {
    Attach(CreateChild(WC_EDITW,
                       WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                           ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                       WS_EX_CLIENTEDGE, memo, parent),
           &parent);
    SetWindowSubclass(Window(), KeysOfItsOwn, 0, 0);
  }

 private:
  // An edit of many lines wants every key, Tab too; read-only, it leaves Tab and Shift+Tab to
  // the dialog manager, which moves the focus on to the buttons.
  static LRESULT CALLBACK KeysOfItsOwn(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR) {
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, KeysOfItsOwn, id);
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message != WM_GETDLGCODE) return result;
    return result & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
  }
};

// The finder: a picture of our own class, painted from an image list of its two pictures,
// with a tooltip. A press of the left button on it starts its drag; its window holds the
// capture until the release, and reports every move and the release to the model.
constexpr wchar_t kFinderClass[] = L"KestrovaFinder";

class Finder final : public ControlPeer<WindowPeer> {
 public:
  Finder(TFinder& finder, Container& parent) : ControlPeer(finder), finder_(finder) {
    const FinderLayout& p = finder.Pictures();
    pictures_ = reinterpret_cast<HIMAGELIST>(
        backend->CreateImageList({p.picture, p.takenPicture}, p.pictureSize));
    RegisterOnce();
    Attach(CreateChild(kFinderClass, 0, 0, finder, parent), &parent);
    SetWindowLongPtrA(Window(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    INITCOMMONCONTROLSEX tips{sizeof tips, ICC_BAR_CLASSES};
    InitCommonControlsEx(&tips);
    tip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           GetAncestor(parent.Window(), GA_ROOT), nullptr, backend->Instance(),
                           nullptr);
    if (tip_) {
      TOOLINFOA tool{};
      tool.cbSize = sizeof tool;
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = parent.Window();
      tool.uId = reinterpret_cast<UINT_PTR>(Window());
      tool.lpszText = const_cast<char*>(p.hint);
      SendMessageA(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
  ~Finder() override {
    if (Window()) SetWindowLongPtrA(Window(), GWLP_USERDATA, 0);
    if (tip_) DestroyWindow(tip_);
    backend->DestroyImageList(reinterpret_cast<std::uintptr_t>(pictures_));
  }

 private:
  static void RegisterOnce() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(backend->Instance(), kFinderClass, &wc)) return;
    wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Backstop<Proc>;
    wc.hInstance = backend->Instance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kFinderClass;
    if (!RegisterClassExW(&wc)) throw Exception("Unable to register the finder");
  }
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Finder*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->OnOwnMessage(message, wParam, lParam);
  }
  POINT ScreenPoint(LPARAM lParam) const {
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(Window(), &at);
    return at;
  }
  LRESULT OnOwnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_LBUTTONDOWN:
        // The hint goes while the finder is dragged: it would stand under the pointer.
        if (tip_) {
          SendMessageA(tip_, TTM_ACTIVATE, FALSE, 0);
          SendMessageA(tip_, TTM_POP, 0, 0);
        }
        finder_.DoPress();
        return 0;
      case WM_MOUSEMOVE:
        if (finder_.Dragging()) {
          ::SetCursor(LoadCursor(nullptr, IDC_CROSS));
          const POINT at = ScreenPoint(lParam);
          finder_.CaptureMove(at.x, at.y);
        }
        return 0;
      case WM_LBUTTONUP:
        if (finder_.Dragging()) {
          const POINT at = ScreenPoint(lParam);
          finder_.CaptureClick(at.x, at.y);
        }
        return 0;
      case WM_CAPTURECHANGED:
        // Taken away (another window took it, a menu opened): the drag is cancelled.
        if (tip_) SendMessageA(tip_, TTM_ACTIVATE, TRUE, 0);
        finder_.CaptureCancel();
        return 0;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Window(), &paint);
        RECT r{};
        GetClientRect(Window(), &r);
        const int size = finder_.Pictures().pictureSize;
        ImageList_Draw(pictures_, finder_.Dragging() ? 1 : 0, dc, (r.right - size) / 2,
                       (r.bottom - size) / 2, ILD_TRANSPARENT);
        EndPaint(Window(), &paint);
        return 0;
      }
      default:
        return DefWindowProcW(Window(), message, wParam, lParam);
    }
  }

  TFinder& finder_;
  HIMAGELIST pictures_ = nullptr;
  HWND tip_ = nullptr;
};

class Tree final : public ControlPeer<TreePeer> {
 public:
  Tree(TTreeView& view, Container& parent) : ControlPeer(view), view_(view) {
    Attach(CreateChild(WC_TREEVIEWW, WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                       WS_EX_CLIENTEDGE, view, parent),
           &parent);
    SendMessageW(Window(), TVM_SETINDENT, ScaleToScreen(19), 0);
  }
  ~Tree() override {
    if (struckOut_) DeleteObject(struckOut_);
  }

  TreeItem InsertItem(TreeItem parent, TTreeNode* node, const char* text, int image) override {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent ? reinterpret_cast<HTREEITEM>(parent) : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    Widen(text, itemText_);
    insert.item.pszText = itemText_.data();
    insert.item.iImage = image;
    insert.item.lParam = reinterpret_cast<LPARAM>(node);
    auto item = static_cast<TreeItem>(
        SendMessageW(Window(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    if (!item) throw Exception("Unable to insert a node into the tree");
    return item;
  }
  void DeleteItem(TreeItem item) override {
    SendMessageW(Window(), TVM_DELETEITEM, 0, static_cast<LPARAM>(item));
  }
  void SetItem(TreeItem item, TTreeNode* node, const char* text) override {
    TVITEMW tv{};
    tv.mask = TVIF_TEXT | TVIF_PARAM;
    tv.hItem = reinterpret_cast<HTREEITEM>(item);
    Widen(text, itemText_);
    tv.pszText = itemText_.data();
    tv.lParam = reinterpret_cast<LPARAM>(node);
    SendMessageW(Window(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  }
  void SetImageIndex(TreeItem item, int index) override {
    TVITEMW tv{};
    tv.mask = TVIF_IMAGE;
    tv.hItem = reinterpret_cast<HTREEITEM>(item);
    tv.iImage = index;
    SendMessageW(Window(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  }
  void SelectItem(TreeItem item) override {
    SendMessageW(Window(), TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(item));
  }
  TTreeNode* SelectedNode() override {
    return NodeOf(reinterpret_cast<HTREEITEM>(
        SendMessageW(Window(), TVM_GETNEXTITEM, TVGN_CARET, 0)));
  }
  bool IsExpanded(TreeItem item) override {
    return (SendMessageW(Window(), TVM_GETITEMSTATE, static_cast<WPARAM>(item), TVIS_EXPANDED) &
            TVIS_EXPANDED) != 0;
  }
  void MakeVisible(TreeItem item) override {
    SendMessageW(Window(), TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(item));
  }
  Bounds ItemScreenRect(TreeItem item) override {
    RECT r{};
    if (item) {
      const auto handle = reinterpret_cast<HTREEITEM>(item);  // asked for in the rectangle
      std::memcpy(&r, &handle, sizeof handle);
      if (!SendMessageW(Window(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) item = 0;
    }
    if (!item) GetClientRect(Window(), &r);
    MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  void Expand(TreeItem item) override {
    // The control asks its parent the first time an item opens; the model has asked already.
    expanding_ = true;
    SendMessageW(Window(), TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(item));
    expanding_ = false;
  }
  void SetRedraw(bool on) override {
    SendMessageW(Window(), WM_SETREDRAW, on, 0);
    if (on) RedrawWindow(Window(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
  }
  void SetImages(std::uintptr_t imageList) override {
    SendMessageW(Window(), TVM_SETIMAGELIST, TVSIL_NORMAL, static_cast<LPARAM>(imageList));
    SendMessageW(Window(), TVM_SETIMAGELIST, TVSIL_STATE, static_cast<LPARAM>(imageList));
  }

  // The right button: the control's own handling would select nothing and tell us only later.
  bool OnInput(const MSG& msg) override {
    if (msg.message == WM_RBUTTONUP) return true;
    TVHITTESTINFO hit{};
    hit.pt = {static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageW(Window(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    TTreeNode* node = (hit.flags & TVHT_ONITEM) ? NodeOf(item) : nullptr;
    SetFocus(Window());
    view_.DoRightClick(node, msg.pt.x, msg.pt.y);
    return true;
  }

  // The control's notifications, turned into the tree view's events.
  bool OnMessage(Message& m) override {
    if (!m.reflected) return false;
    if (m.message == kLater) {
      view_.CheckSelection();
      return true;
    }
    if (m.message != WM_NOTIFY) return false;
    // The same layout in both character sets.
    const auto& changes = *reinterpret_cast<const NMTREEVIEWA*>(m.lParam);
    switch (changes.hdr.code) {
      case TVN_SELCHANGEDA:
      case TVN_SELCHANGEDW:
        view_.DoChange(reinterpret_cast<TTreeNode*>(changes.itemNew.lParam));
        return true;
      case NM_CLICK:
        view_.DoClick();
        return true;
      case NM_DBLCLK:
        view_.DoDoubleClick();
        return false;  // the control still opens or closes the node

      case TVN_ITEMEXPANDINGA:
      case TVN_ITEMEXPANDINGW:
        if (changes.action & TVE_EXPAND && !expanding_) {
          const bool allow = view_.DoExpanding(reinterpret_cast<TTreeNode*>(changes.itemNew.lParam));
          m.result = allow ? FALSE : TRUE;
        }
        return true;
      case TVN_ITEMEXPANDEDA:
      case TVN_ITEMEXPANDEDW:
        // Wine's control moves a selection inside a closing item to it after this notice, and
        // reports nothing (Windows' reports it): the selection is checked once it has moved.
        if (changes.action & TVE_COLLAPSE) {
          PostMessageW(GetParent(Window()), kLater, static_cast<WPARAM>(Id()),
                       reinterpret_cast<LPARAM>(Window()));
        }
        return true;
      case NM_CUSTOMDRAW:
        m.result = CustomDraw(*reinterpret_cast<NMTVCUSTOMDRAW*>(m.lParam));
        return true;
      default:
        return false;
    }
  }

 private:
  TTreeNode* NodeOf(HTREEITEM item) const {
    TVITEMW tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    if (!item || !SendMessageW(Window(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) {
      return nullptr;
    }
    return reinterpret_cast<TTreeNode*>(tv.lParam);
  }
  // Each item's look is asked of the model as it is painted; the rest is the control's own.
  LRESULT CustomDraw(NMTVCUSTOMDRAW& draw) {
    if (!view_.OnCustomDrawItem) return CDRF_DODEFAULT;
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    const TNodeLook look =
        view_.DoCustomDrawItem(reinterpret_cast<TTreeNode*>(draw.nmcd.lItemlParam));
    // A highlighted item keeps the highlight's colours.
    const bool highlighted = (draw.nmcd.uItemState & CDIS_SELECTED) && GetFocus() == Window();
    if (look.inactiveSelection && !highlighted) {
      draw.clrText = GetSysColor(COLOR_BTNTEXT);
      draw.clrTextBk = GetSysColor(COLOR_BTNFACE);
    } else if (look.grey && !highlighted) {
      draw.clrText = GetSysColor(COLOR_GRAYTEXT);
    }
    if (!look.struckOut) return CDRF_DODEFAULT;
    SelectObject(draw.nmcd.hdc, StruckOutFont());
    return CDRF_NEWFONT;
  }
  // The tree's own font, struck through; made on first use.
  HFONT StruckOutFont() {
    if (!struckOut_) {
      LOGFONTW font{};
      GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Window(), WM_GETFONT, 0, 0)), sizeof font,
                 &font);
      font.lfStrikeOut = TRUE;
      struckOut_ = CreateFontIndirectW(&font);
    }
    return struckOut_;
  }

  TTreeView& view_;
  bool expanding_ = false;
  HFONT struckOut_ = nullptr;
  std::wstring itemText_;  // the text being inserted, kept to be used again
};

}  // namespace

std::unique_ptr<WindowPeer> Win32Backend::CreateLabel(TControl& label, WindowPeer& parent) {
  return std::make_unique<Label>(label, ContainerOf(parent));
}

std::unique_ptr<WindowPeer> Win32Backend::CreateButton(TBitBtn& button, WindowPeer& parent) {
  return std::make_unique<Button>(button, ContainerOf(parent));
}

std::unique_ptr<TreePeer> Win32Backend::CreateTree(TTreeView& tree, WindowPeer& parent) {
  return std::make_unique<Tree>(tree, ContainerOf(parent));
}

std::unique_ptr<WindowPeer> Win32Backend::CreateFinder(TFinder& finder, WindowPeer& parent) {
  return std::make_unique<Finder>(finder, ContainerOf(parent));
}

std::unique_ptr<WindowPeer> Win32Backend::CreateMemo(TControl& memo, WindowPeer& parent) {
  return std::make_unique<Memo>(memo, ContainerOf(parent));
}

}  // namespace ui::win32
