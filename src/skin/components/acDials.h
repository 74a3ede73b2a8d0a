// Skinning of windows the application does not own as skinned forms: forms
// made without a skin provider, and system dialogs ("#32770",
// "NativeHWNDHost": message boxes, common dialogs, property sheets). A thread
// CBT hook (DialogHookProc) watches windows being created and activated and
// attaches a provider to each accepted one: a run-time skin provider for a
// form, or a frame handler with one window handler per child control for a
// system dialog (acDials.cpp: hook, rules, providers and the control table;
// acDialsFrame.cpp: frame data and painting; acDialsInput.cpp: the frame's
// window procedure, hit testing and title buttons; acDialsMenu.cpp: its
// system menu).
//
// The foundation declares the interfaces the animations and broadcasts call
// (::TacProvider, ::TacDialogWnd); this unit's classes of the same names
// complete them.
#pragma once

#include "Menus.h"
#include "acSBUtils.h"
#include "sBorderWindow.h"
#include "sSkinProvider.h"
#include "sSkinProviderAnim.h"

// A form whose Tag holds all these bits is never skinned here.
constexpr intptr_t SkipSkinTag = 256;
// More visible skinned system dialogs than this are left alone, unless the
// new one holds a toolbar (file dialogs do).
constexpr int MaxSkinnedDialogs = 2;

// Where the next message box shown is placed; Pending false moves nothing.
struct TacMessageBoxPosition {
    bool Pending = false;
    TPoint Pos;
};
extern TacMessageBoxPosition MessageBoxPosition;

// The providers of the unit, created by its start-up and freed by its
// shut-down; entries may be null after a provider removed itself. It is the
// foundation's list of dialog providers, null while the unit is not started.
extern std::vector<::TacProvider*>* ProviderList;
// True while AddControl creates a handler.
extern bool AddSkinHandlerFlag;

namespace acDials {

class TacDialogWnd;
class TacSystemMenu;

class TacProvider : public ::TacProvider {
public:
    explicit TacProvider(TComponent* AOwner = nullptr) : ::TacProvider(AOwner) {}
    ~TacProvider() override;

    // A run-time skin provider for Form.
    void InitForm(TCustomForm* Form);
    // The frame handler and the child handlers of the dialog aHandle; False
    // (with nothing left hooked) when a child could not be handled.
    bool InitSkin(HWND aHandle);
    bool InitHwndControls(HWND hWnd);
    // The scroll bars of the dialog aHandle itself, skinned.
    void AddScrollBars(HWND aHandle, TacDialogWnd* Frame);
    // The handler of one child window by its class (the control table);
    // False only for a zero handle.
    bool AddControl(HWND aHwnd);
    void PrintHwndControls(HWND hWnd, HDC DC) override;
    // Unhooks and frees every child handler made so far.
    void FreeChildHandlers();

    HWND CtrlHandle = nullptr;
    TsSkinProvider* sp = nullptr;
    // The handlers of the dialog's child windows; owned.
    std::vector<TacMainWnd*> acSkinnedCtrls;
};

enum TacBorderStyle { acbsDialog, acbsSingle, acbsNone, acbsSizeable, acbsToolWindow, acbsSizeToolWin };

// The skinned frame of a system dialog.
class TacDialogWnd : public ::TacDialogWnd, public TacBorderOwner {
public:
    ~TacDialogWnd() override;
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;

    // --- Data and geometry (acDialsFrame.cpp) -------------------------------
    void InitParams();
    bool VisibleClose() const { return (dwStyle & WS_SYSMENU) != 0; }
    bool VisibleMax() const { return (dwStyle & WS_MAXIMIZEBOX) != 0; }
    bool VisibleMin() const { return (dwStyle & WS_MINIMIZEBOX) != 0; }
    bool VisibleHelp() const { return (dwExStyle & WS_EX_CONTEXTHELP) != 0; }
    bool VisibleRestore() const;
    bool EnabledClose() const;
    bool EnabledMax() const;
    bool EnabledMin() const;
    bool EnabledRestore() const;
    bool FormActive() const { return FFormActive; }
    int CaptionHeight(bool CheckSkin) override;
    int BorderHeight();
    int BorderWidth();
    int HeaderHeight();
    int OffsetX() override;
    int OffsetY() override;
    TRect ShadowSize() override;
    TRect IconRect();
    int SysButtonWidth(const TsCaptionButton& Button);
    int ButtonHeight(const TsCaptionButton& Button);
    int TitleBtnsWidth();
    TPoint CursorToPoint(int X, int Y);
    // A screen point in the coordinates of the handler's image, where the
    // title buttons lie: the window's own with no border window, else the
    // border window's.
    TPoint ImagePoint(int X, int Y);
    void SetExtBorders(bool Value);
    void KillAnimations();
    TsCaptionButton* ButtonByHT(int HT);

    // --- What the extended border window asks (acDialsFrame.cpp) -----------
    HWND BorderOwnerWnd() override { return CtrlHandle; }
    TsCommonData* BorderSkinData() override { return SkinData; }
    Cardinal BorderOwnerState() override { return FormState; }
    void BorderPaintAll() override;
    TRect BorderShadowSize() override { return ShadowSize(); }
    int BorderCaptionHeight(bool CheckSkin) override { return CaptionHeight(CheckSkin); }
    TPoint BorderWindowOffset() override;
    TPoint BorderClientOffset() override { return TPoint(OffsetX(), OffsetY()); }
    void BorderApplyRegion() override;
    const TsCaptionButton* BorderTitleButton(int HT, int& Code) override;
    TRect BorderIconRect() override { return IconRect(); }
    void BorderSetHotHT(int HT) override { SetHotHT(HT); }

    // --- Painting -----------------------------------------------------------
    void PaintAll() override;
    void PaintTitle(TBitmap* Cache, const TRect& PaintRect, int HeaderBottom);
    void PaintCaption(HDC DC);
    void PaintForm(HDC DC);
    void PaintBorderIcons();
    void PaintTitleIcon(TBitmap* Cache, int HeaderBottom);
    void PrepareTitleGlyph();
    void MakeTitleBG();
    void UpdateIconsIndexes();
    void CalcTransparentRects() override;
    void UpdateRegion(bool Repaint) override;
    // The window rectangle (at Offset) without the transparent corners; the
    // caller owns it.
    HRGN MakeRegion(const TPoint& Offset);
    void Ac_WMPaint(HDC DC);
    void Ac_WMNCPaint();
    // The frame is painted only with a manager that draws non-client areas.
    bool FrameSkinned() const;

    // --- Input (acDialsInput.cpp) -------------------------------------------
    int HTProcess(TMessage& Message);
    void SetHotHT(int HT, bool Repaint = true);
    void SetPressedHT(int HT);
    void RepaintButton(int HT);
    bool AboveBorder(TMessage& Message);
    void DropSysMenu(int X, int Y);
    void Ac_WMNCHitTest(TMessage& Message);
    void Ac_WMNCLButtonDown(TMessage& Message);
    // HT is the hit code the button went up over.
    void Ac_WMLButtonUp(TMessage& Message, int HT);
    void Ac_WMNCActivate();
    // A size change with a border window.
    void Ac_WMSizeWithBorder(TMessage& Message, bool Visible);
    LRESULT Default(TMessage& Message);
    void AttachControls();

    // --- Animations (acDialsAnim.cpp) ---------------------------------------
    // Shows the dialog through a layered copy of its image.
    void ShowAnimated();
    // Before the dialog closes: its image (the client part from the screen)
    // covers it, to be faded out once it is hidden.
    void CoverForClosing();

    int CurrentHT = 0;
    Integer FCaptionSkinIndex = -1;
    bool Initialized = false;
    bool FFormActive = true;
    bool AnimClosing = false;
    bool FWMPaintForbidden = false;
    // A press began on a title button.
    bool ButtonPressed = false;
    TsCaptionButton ButtonMin, ButtonMax, ButtonHelp, ButtonClose;
    TOwned<TBitmap> TitleBG;
    TOwned<TBitmap> TempBmp;
    TOwned<TBitmap> TitleGlyph;
    Integer dwStyle = 0, dwExStyle = 0;
    TRect LastClientRect;
    // The window's icon; a copy of ours, freed with the handler.
    TIconHandle TitleIcon;
    TOwned<TFont> TitleFont;
    Cardinal FormState = 0;
    // The fade of the translucent drag; only while dragging.
    TOwned<TacMoveTimer> MoveTimer;
    bool RgnChanged = true;
    TacBorderStyle BorderStyle = acbsSingle;
    TacSystemMenu* SystemMenu = nullptr;   // owned
    Integer TitleIndex = -1;

private:
    bool InRegionChange = false;
    // The one brush answered for WM_CTLCOLORDLG, and its colour.
    TBrushHandle DialogBrush;
    TColor DialogBrushColor = clNone;
    void HandleMessage(TMessage& Message);
    void HandleSkinCommand(TMessage& Message);
};

// The system menu of a skinned dialog: the dialog lost WS_SYSMENU so that
// the system does not draw its frame; this popup, painted by the skinned
// menus, takes its place. Its items send WM_SYSCOMMAND to the dialog while
// the dialog lives, and nothing once it is gone.
class TacSystemMenu : public TsCustomSysMenu {
public:
    explicit TacSystemMenu(TComponent* AOwner);

    bool VisibleClose() override;
    bool VisibleMax() override;
    bool VisibleMin() override;
    bool EnabledMax() override;
    bool EnabledMin() override;
    bool EnabledRestore() override;
    bool EnabledMove();
    bool EnabledSize();
    bool VisibleSize();
    void UpdateItems();
    // WM_SYSCOMMAND to the dialog; Restore and Maximize then renew the items.
    void RestoreClick(TObject* Sender);
    void MoveClick(TObject* Sender);
    void SizeClick(TObject* Sender);
    void MinClick(TObject* Sender);
    void MaxClick(TObject* Sender);
    void CloseClick(TObject* Sender);

    TacDialogWnd* FOwner = nullptr;
    TMenuItem* ItemRestore = nullptr;
    TMenuItem* ItemMove = nullptr;
    TMenuItem* ItemSize = nullptr;
    TMenuItem* ItemMinimize = nullptr;
    TMenuItem* ItemMaximize = nullptr;
    TMenuItem* ItemClose = nullptr;

private:
    void SendCommand(WPARAM Command);
};

} // namespace acDials

// --- The hook and the providers' list ---------------------------------------
LRESULT CALLBACK DialogHookProc(int Code, WPARAM wParam, LPARAM lParam);
bool AttachWindowProvider(HWND Wnd);
acDials::TacProvider* FindWindowProvider(HWND Wnd);
TCustomForm* FindFormByHandle(HWND Wnd);
void PurgeWindowProviders();
// Takes the null entries and the providers that Live rejects out of the
// list and frees them; a provider freed meanwhile may shorten the list.
void PurgeProviders(bool (*Live)(::TacProvider* Provider));
int CountVisibleDialogProviders();
// The shown skinned dialogs drawn again, frame and children, after the skin changed.
void RedrawShownDialogs();
// LowerClassName is compared with the lower-case class names.
bool HasDescendantOfClass(HWND Wnd, const String& LowerClassName);
void AttachDialogHandler(HWND Wnd, acDials::TacDialogWnd*& Handler);
void BroadcastToChildWindows(HWND Wnd, TMessage& Message);
// The translucent drag of a dialog by its caption: the system's move loop
// runs inside, and StopBlendOnMoving when it returns.
void StartBlendOnMoving(acDials::TacDialogWnd* Dlg);
void StopBlendOnMoving(acDials::TacDialogWnd* Dlg);
// The manager's setting of Kind is on with a time, animations are allowed
// and the dialog's frame is skinned.
bool DialogAnimationAllowed(const acDials::TacDialogWnd* Dlg, TacAnimKind Kind);

// The handlers of the common controls the table names, made with their
// own set-up (the up-down's offset) and the hook's popup menu windows.
enum TacControlHandlerKind {
    phTabControl,   // "systabcontrol32": TacTabControlWnd, "PAGECONTROL"
    phListView,     // "syslistview32": TacListViewWnd, "EDIT", DlgMode on
    phSpin,         // "msctls_updown32": TacSpinWnd (lOffset 2), "SPEEDBUTTON_SMALL"
    phTrackBar,     // "msctls_trackbar32": TacTrackWnd, "TRACKBAR"
    phToolBar,      // "toolbarwindow32": TacToolBarWnd, "BAR" / "TRANSPARENT"
    phPopupMenu,    // "#32768" windows of the hook: TacMnuWnd, "MAINMENU"
};
TacMainWnd* CreateControlHandler(TacControlHandlerKind Kind, HWND Wnd, bool Repaint, const TacSkinParams& Params,
                                 TsSkinManager* Manager);

void acDials_Initialize();
void acDials_Finalize();
