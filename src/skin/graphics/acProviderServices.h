// What the window helpers, the form animations and the form registry need
// of the skin engine's form provider, the extended-border window, the dialog
// handlers, the glow effects, the alpha hints and the animation timer. The
// engine, the window handlers and the skinned components derive their real
// classes from these and fill in the operations; nothing here paints a form.
#pragma once

#include "ExtCtrls.h"
#include "acEngineServices.h"
#include "acntTypes.h"
#include <memory>

class TacBorderForm;
class TacMainWnd;
class TsCustomSysMenu;
class TsTitleButton;
class TacTitleBarItem;
struct TacSkinParams;

enum TacAnimEvent { aeShowing, aeHiding, aeSkinChanging };
using TacAfterAnimation = std::function<void(TacAnimEvent AnimType)>;

// A caption button of a skinned form: -1 hidden, 0 normal, 1 hot, 2 pressed.
struct TsCaptionButton {
    Integer cpState = -1;
    Integer cpGlowID = -1;
    TRect cpRect;
    Cardinal cpHitCode = 0;
    TObject* cpTimer = nullptr;   // its fade, owned
    bool cpHaveAlignment = false;
    Integer cpGlyphType = 0;
};

enum TsGripMode { gmNone, gmRightBottom };
enum TsResizeMode { rmStandard, rmBorder };

class TsSkinProvider;
namespace acDials {
class TacProvider;
}

// The extra text of a form's title.
class TacAddedTitle : public TPersistent {
public:
    TacAddedTitle();
    ~TacAddedTitle() override;
    TFont* Font = nullptr;        // owned
    String Text;
    bool ShowMainCaption = true;
    // The setters repaint the owner's caption unless it is loading.
    TsSkinProvider* FOwner = nullptr;
    void SetFont(TFont* Value);
    void SetText(const String& Value);
    void SetShowMainCaption(bool Value);
};

// An extra band under a form's title.
class TacFormHeader : public TPersistent {
public:
    Integer AdditionalHeight = 0;
    // The setter invalidates the owner's image unless it is loading.
    TsSkinProvider* FOwner = nullptr;
    void SetAdditionalHeight(Integer Value);
};

// The skinned form's provider, answered by the form to command 4. The skin
// engine builds it (src/skin/engine/sSkinProvider*.cpp): created on a form it
// takes over the form's window procedure until it is freed.
class TsSkinProvider : public TComponent {
public:
    // Hooks AOwner, which must be a form; any other owner gets an alert and a
    // provider that does nothing.
    explicit TsSkinProvider(TComponent* AOwner);
    // A provider that hooks nothing and owns nothing: its user sets Form and
    // FCommonData and paints its own picture.
    struct BareTag {};
    static constexpr BareTag Bare{};
    TsSkinProvider(BareTag, TComponent* AOwner);
    ~TsSkinProvider() override;
    void AfterConstruction() override;

    TCustomForm* Form = nullptr;
    TsCommonData* FCommonData = nullptr;
    TacBorderForm* BorderForm = nullptr;   // null without extended borders
    TacGlowForm* CoverForm = nullptr;      // a snapshot over the form, or null
    TBitmap* CoverBmp = nullptr;           // owned: the form before a skin change
    TRects Rects;                          // transparent corners of the form image
    Cardinal FFormState = 0;
    bool FSysExHeight = false;
    bool FInAnimation = false;
    bool FDrawNonClientArea = true;
    TacAfterAnimation OnAfterAnimation;
    TacMainWnd* ListSW = nullptr;          // the form's scroll-bar handler, or null

    Cardinal GetFormState() const { return FFormState; }
    // Applies changes of the bits 0x100 and 0x400, then stores the value.
    virtual void SetFormState(Cardinal Value);
    // Renders the whole form image into FCommonData->FCacheBmp.
    virtual void PaintAll();
    // A new 32-bit bitmap with the whole form painted; the caller owns it.
    virtual TBitmap* CreateFormBitmap(bool FreeCache);
    virtual void FindTransparentCorners();
    // Direct: SetWindowRgn with Redraw only; else also a frame repaint.
    virtual void ApplyFormRegion(bool Redraw, bool Direct);
    // A region of the form's size at (X, Y) minus Rects; the caller owns it.
    virtual HRGN BuildFormRegion(int X, int Y);
    virtual int SkinTitleHeight(bool Maximized);
    virtual int CaptionHeight(bool CheckSkin);
    virtual int OffsetX();
    virtual int OffsetY();
    virtual TRect ShadowSize();

    // --- Metrics (sSkinProviderMetrics.cpp) ------------------------------
    int BorderWidth(bool CheckSkin = true);
    int BorderHeight(bool CheckSkin = true);
    bool HasMainMenuLine();
    bool HasBorder();
    bool HasSizeFrame();
    bool GripVisible();
    bool ExtBordersAllowed();
    bool GetFInAnimation() const { return FInAnimation; }
    int TitleIconWidth();
    int TitleIconHeight();
    int TitleButtonHeight();
    int CaptionButtonWidth(const TsCaptionButton& Button);
    int TitleBarMaskWidth(Integer ImageIndex);
    int ExtraHeaderHeight(bool Maximized);
    int HeaderHeight();
    int CaptionWidth();
    TPoint GripPosition(Integer ImageIndex);
    bool CacheSizeChanged();
    TColor FormColor();
    // Whether the frame is drawn from the skin (the dispatch's test).
    bool NonClientSkinned();
    // The caption icon is shown.
    bool IconVisible();
    // Menu lines of the form's main menu, and their height.
    int MenuLines();
    int MenuHeight();

    // --- Creation and the hook (sSkinProvider.cpp) -------------------------
    void NewWndProc(TMessage& Message);
    void LoadThirdLists();
    void SaveThirdLists();
    void NotifySkinEditor(HWND Wnd);
    void UpdateScrollHandler();
    // Form preparation: completed with the form preparation of the engine.
    void PrepareForm();
    void KillAnimations();
    bool GetAllowExtBorders() const { return FAllowExtBorders; }
    // Index 0 AllowExtBorders, 1 DrawNonClientArea, 2 ShowAppIcon, 3 UseGlobalColor.
    void SetBoolProp(int Index, bool Value);
    // Index 0 TitleSkin, 1 MenuLineSkin.
    void SetStringProp(int Index, const String& Value);
    TsResizeMode GetResizeMode() const { return FResizeMode; }
    void SetResizeMode(TsResizeMode Value);
    TsGripMode GetGripMode() const { return FGripMode; }
    void SetGripMode(TsGripMode Value) { FGripMode = Value; }

    // --- Caption layout and hit test (sSkinProviderCaption.cpp) ------------
    // Hit codes, glyph kinds and alignment of the caption buttons.
    void InitCaptionButtons();
    // Lays the caption out: icon, buttons, vertical centre.
    void CalcItems();
    virtual int TitleButtonsTop();
    int CaptionButtonsWidth();
    // The width of a user title button: its glyph + 2, at least one frame
    // of the skin's title-button image (21 without one).
    int UserButtonWidth(TsTitleButton& Button);
    // A user title button on the form image, in its state.
    void PaintUserButton(TsTitleButton& Button);
    // The system buttons shown: close, maximise, minimise, help.
    int SysButtonsCount();
    void SaveButtonsBackground(int Right, bool FullHeight);
    void RestoreButtonsBackground(int Right);
    // Screen position of the form image's top-left, and a screen point in it.
    TPoint GetFormOrigin();
    TPoint PointToForm(int X, int Y);
    // The provider's own hit code of a screen point.
    int HitTest(const TPoint& ScreenPoint);
    bool SystemMenuAllowed();
    // Not bsNone, or a child window.
    bool HasFrame();
    // The title, caption and header sections of the loaded skin.
    void UpdateTitleIndexes();
    // The least of the system menu object: its visibility rules (null
    // without a system menu object).
    TsCustomSysMenu* SysMenu();
    // Drops the system menu at a screen point: the skinned one with skinned
    // popups, else the window's own.
    void DropSysMenu(int X, int Y);

    // --- Menus (sSkinProviderMenus.cpp) --------------------------------------
    // Some top item of the main menu is visible (not for dialogs, MDI children).
    bool MenuPresent();
    // The lines the menu bar wraps to, counted once until FLinesCount is -1.
    int GetLinesCount();
    bool MDIChildButtonsInMenu();
    // The class library rebuilds the menu bar; False when already running
    // or without a first item.
    bool UpdateMenu();
    void PrepareMenuLine();
    // The form's menu components (through frames) given to the skinned menus.
    void InitMenuItems(bool A);
    void RepaintMenu();
    int SmallCloseGlyphWidth();
    int SmallCloseGlyphHeight();
    // A top item of the main menu drawn again into the form image at Rect
    // (image coordinates) in State, and that rectangle put on the window.
    void RedrawMenuLineItem(TMenuItem* Item, const TRect& Rect, UINT State);
    // Where the window's menu band lies in the form image: image minus
    // window coordinates.
    TPoint MenuLineImageOffset();
    // Where MenuLineBmp (the painted menu background) was cut from the form
    // image: its top-left in image coordinates.
    TPoint MenuLineOrigin();
    // The main menu's top items drawn into the form image's menu line.
    void PaintMenuLineItems();
    bool DispatchMenuMessage(TMessage& Message);
    void HandleWMInitMenuPopup(TMessage& Message);
    void HandleCMMenuChanged(TMessage& Message);

    // --- Painting (sSkinProviderPaint.cpp) ----------------------------------
    // PaintAll's answer: False only when the parent's background was not ready.
    bool RenderFormImage();
    void PaintMDIArea(int W, int H, int TB, const TRect& S);
    void PaintNonClient(HDC DC);
    void PaintCaptionButtons(int Width);
    void PaintSysButton(TsCaptionButton& Button, bool Enabled);
    void PaintTitleIcon();
    void PaintGripToDC(HDC DC);
    void RedrawNonClientArea();
    void RepaintCaptionButton(int HitCode);
    void SetHotHT(int HitCode, bool Repaint = true);
    void SetPressedHT(int HitCode);
    // The caption button of a system hit code, null for others.
    TsCaptionButton* ButtonOfHitCode(int HitCode);
    // Parts of the form image.
    void PaintMenuLineBand();
    void PaintTitleText();

    // --- Message dispatch and the caption mouse (sSkinProviderMouse.cpp) ----
    // A message with a zero result through NewWndProc; the result is dropped.
    void ProcessMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
    void HandleWMNCHitTest(TMessage& Message);
    void HandleWMNCPaint(TMessage& Message);
    void HandleWMNCMouseMove(TMessage& Message);
    void HandleWMNCLButtonDown(TMessage& Message);
    void HandleWMNCLButtonUp(TMessage& Message);
    void HandleWMNCLButtonDblClk(TMessage& Message);
    void HandleWMNCRButtonDown(TMessage& Message);
    void HandleWMNCRButtonUp(TMessage& Message);
    void HandleWMMouseLeave(TMessage& Message);
    void HandleCMMouseEnter(TMessage& Message);
    void HandleWMMouseMove(TMessage& Message);
    void HandleWMNCActivate(TMessage& Message);
    void HandleWMSetFocus(TMessage& Message);
    void HandleWMSetCursor(TMessage& Message);
    void HandleWMEnterIdle(TMessage& Message);
    // The form's popup menu goes to the skinned menus; the form pops it up.
    void HandleWMContextMenu(TMessage& Message);
    void HandleCMWinIniChange(TMessage& Message);
    void HandleSysFontChanged(TMessage& Message);
    void HandleSysMenuRequest(TMessage& Message);
    // The taskbar's requests for the form's thumbnail and live preview.
    void HandleIconicThumbnail(TMessage& Message);
    void HandleLivePreviewBitmap(TMessage& Message);
    // The form's colour changed: its brush and children follow.
    void HandleCMColorChanged(TMessage& Message);
    void HandleKeepRegionQuery(TMessage& Message);
    // The skinned and the unskinned dispatch of a form message.
    void DispatchFormMessage(TMessage& Message);
    void DispatchUnskinned(TMessage& Message);
    void CallOldProc(TMessage& Message);
    static bool HasState(const TComponent* Component, int Item);
    // Starts the translucent drag of the caption; False when none starts.
    bool StartBlendedMove();

    // --- Preparation (sSkinProviderPrepare.cpp) -----------------------------
    void LoadInit();
    void ApplyDrawNonClientArea(bool Value);

    // Caption layout state.
    TRect FIconRect;
    Integer VCenter = 0;
    Integer UserBtnIndex = -1;
    bool ControlsChanged = false;

    // --- Title-bar items (sTitleBarPaint.cpp) ---------------------------------
    // The attached TsTitleBar, null for none (not owned).
    TComponent* FTitleBar = nullptr;
    void SetTitleBar(TComponent* Value);
    // Skin data and the provider's painter for every item of the title bar.
    void UpdateTitleBar();
    void PaintTitleBarItem(TacTitleBarItem* Item, const TRect& R, TBitmap* Bmp);
    // The visible items on the form image; tabs that are down come last.
    void PaintTitleBarItems(int Width);
    // Starts the item's hint after the application's hint pause.
    void ScheduleItemHint(TacTitleBarItem* Item);
    void HintTimerFired();
    TObject* FHintTimer = nullptr;          // owned TTimer; its Tag keeps the item
    TRect FHintRect;                        // screen rectangle of the hinted item
    // Leaves every item of Bar: its painter and its fade.
    void DetachTitleBar(TComponent* Bar);
    // A provider for a form skinned on the fly: initialised at its form's
    // first hit test or frame paint (whatever InitRT says); it takes the
    // last title bar of the form.
    static TsSkinProvider* CreateRT(TComponent* AOwner, bool InitRT);

    // --- Animations and the caption cover (sSkinProviderAnim.cpp) ---------
    // The cover over the frame while the system repaints its own caption.
    void ShowCaptForm();
    void FreeCaptForm();
    // The left press and release of an item (hit code 2000 + its index).
    void PressTitleBarItem(TacTitleBarItem* Item, int HitCode, const TPoint& Point);
    void ReleaseTitleBarItem(TacTitleBarItem* Item, int HitCode, const TPoint& Point);

    // --- Glued forms, snapping and the disabled overlay (sSkinProviderGlue.cpp)
    // Couples the visible forms named in GluedForms that touch this one.
    void FindGluedForms();
    // This form's slaves follow it at their offsets.
    void MoveGluedForms(bool UseBorderForm);
    bool IsGluedSlave(TCustomForm* AForm);
    // X, Y: the proposed top-left; they snap to the edges of the other
    // skinned forms and of the work area within SnapBuffer pixels.
    void SnapToEdges(int& X, int& Y);
    void InflateByExtBorders(int ExtraBorder, const TRect& R, TRect& Out, bool Grow);
    void SnapToRect(const TRect& R, const TRect& FormRect, TPoint& Delta, int Y, int X);
    // The layer over a disabled form; gone while the form is enabled.
    void UpdateDisabledOverlay();
    void UpdateSectionIndexes();
    bool HasFormHeader();
    void SetDisabledBlendColor(TColor Value);
    void SetDisabledBlendValue(Byte Value);
    // Copies the names.
    void SetGluedForms(TStrings* Value);
    // The form's enabled state as the system changes it (a modal window above).
    void HandleWMEnable(TMessage& Message);

    // --- Labels in the skin's colour (sSkinProviderLabels.cpp) -------------
    struct TacLabelColor {
        TColor Color = clNone;        // the label's own font colour
        TControl* Control = nullptr;
        bool ParentFont = false;
    };
    // One entry per label that shows the skin's font colour now.
    std::vector<TacLabelColor> SavedLabelColors;
    // Skinned: the label takes the skin's font colour (its own is kept);
    // not skinned: it gets its own back.
    void InitLabel(TControl* Control, bool Skinned);
    // Forgets a label that goes, so that a new one at its address starts clean.
    void RemoveSavedLabel(TComponent* Component);

    // Published switches.
    bool FAllowAnimation = true;
    bool FAllowBlendOnMoving = true;
    bool FAllowSkin3rdParty = true;
    bool FDrawClientArea = true;
    bool FMakeSkinMenu = false;
    bool FScreenSnap = false;
    bool FDisabledBlured = false;
    bool FAllowExtBorders = true;
    bool FShowAppIcon = true;
    bool FUseGlobalColor = true;
    String FTitleSkin;
    String FMenuLineSkin;
    TAlignment FCaptionAlignment = taLeftJustify;
    TAlignment GetCaptionAlignment() const { return FCaptionAlignment; }
    void SetCaptionAlignment(TAlignment Value);
    Byte FDisabledBlendValue = 255;
    TColor FDisabledBlendColor = 0;
    Integer FSnapBuffer = 10;
    TsGripMode FGripMode = gmNone;
    TsResizeMode FResizeMode = rmStandard;
    TacAddedTitle* FAddedTitle = nullptr;   // owned; null on a provider that was not built
    TacFormHeader* FFormHeader = nullptr;   // owned
    TPersistent* FThirdParty = nullptr;     // owned TsThirdPartyList
    TStringList* FGluedForms = nullptr;     // owned
    TPersistent* FTitleIcon = nullptr;      // owned
    TPersistent* FTitleButtons = nullptr;   // owned
    TPersistent* FSysSubMenu = nullptr;     // owned

    // State.
    bool FirstInitialized = false;
    bool bCapture = false;
    bool DoReinit = false;
    bool RgnChanged = true;
    bool bInProcess = false;
    bool MaxRestore = false;
    bool ClearButtons = false;
    bool OwnThirdLists = false;
    bool FMenuOwnerDraw = false;
    bool MenusInitialized = false;
    bool RTInit = false;
    bool RTEmpty = false;
    bool InAero = false;
    bool InMenu = false;
    bool AllowScale = true;
    bool biClicked = false;
    bool fAnimating = false;
    bool FormActive = false;
    bool MenuChanged = true;
    bool RgnChanging = false;
    bool RightPressed = false;
    bool SkipAnimation = false;
    Integer LockCount = 0;
    Integer FLinesCount = -1;
    Integer FHeaderIndex = -1;
    Integer FHeaderHeight = 0;
    Integer FTitleSkinIndex = -1;
    Integer FCaptionSkinIndex = -1;
    Integer CurrentHT = 0;
    TBitmap* FGlow1 = nullptr;              // owned
    TBitmap* FGlow2 = nullptr;              // owned
    TBitmap* TempBmp = nullptr;             // owned
    TBitmap* MenuLineBmp = nullptr;         // owned
    TsCaptionButton MDIMin, MDIMax, ButtonMin, ButtonMax, ButtonHelp, ButtonClose, MDIClose;
    TacGlowForm* CaptForm = nullptr;        // owned
    TacGlowForm* LayerForm = nullptr;       // owned
    TObject* FormTimer = nullptr;           // owned TacThreadedTimer
    TObject* SystemMenu = nullptr;          // owned
    TObject* Adapter = nullptr;             // owned
    TWindowProp AdaptPosted;                // on the form while a walk of its controls is posted
    std::vector<TStringList*> ThirdLists;   // 23, owned
    TWndMethod OldWndProc;                  // the form's procedure before the hook

    // --- Form preparation and MDI (sSkinProvider.cpp, sSkinProviderPrepare.cpp)
    // With Skinning, WS_SYSMENU goes while the frame is skinned (the system
    // draws no caption buttons then) and comes back otherwise.
    void UpdateSysMenuStyle(bool Skinning);
    // True: this provider becomes the MDI parent's; False: the MDI support
    // object goes.
    void HookMDI(bool Active);
    // The child control adapter (Adapter): made and filled with the form's
    // controls, told of the skin's removal and freed, handed a message.
    void CreateAdapter();
    void RemoveAdapter();
    void SendToAdapter(TMessage& Message);
    // Asked before a child control is skinned: CanBeAdded False keeps it as
    // it is; the section (or the handler's parameters) may be changed.
    std::function<void(TObject* Item, bool& CanBeAdded, String& SkinSection)> OnSkinItem;
    std::function<void(TObject* Item, bool& CanBeAdded, TacSkinParams& SkinParams)> OnSkinItemEx;
    bool BigButtons = false;                // caption buttons spaced by the skin's BISpacing
    TObject* MDIForm = nullptr;             // owned MDI support object

    // --- Extended borders and the frame messages (sSkinProviderFrame.cpp) ---
    // The border window exists exactly when Wanted and the form can wear it.
    void UpdateExtBorders(bool Wanted);
    // The frame from the image: menu band and strips with a border window,
    // the whole frame without one.
    void PaintNonClientFromCache();
    // The shadow template around a W x H form image.
    void PaintShadowAround(int W, int H);
    // Answers first for the border window's hit test; a non-zero result stands.
    std::function<void(TMessage&)> OnExtHitTest;
    // Left and width (left, right), top and height (top, bottom) saved while
    // a double click on a side edge stretches the form.
    TRect NormalBounds;
    // The handled message of the frame and window-state group; False: not one.
    bool DispatchFrameMessage(TMessage& Message);
    void HandleWMSysCommand(TMessage& Message);
    void HandleWMGetMinMaxInfo(TMessage& Message);
    void HandleWMWindowPosChanging(TMessage& Message);
    void HandleWMWindowPosChanged(TMessage& Message);
    void HandleWMSize(TMessage& Message);
    void HandleWMMove(TMessage& Message);
    void HandleWMSizing(TMessage& Message);
    void HandleWMSetText(TMessage& Message);
    void HandleWMSetIcon(TMessage& Message);
    void HandleWMSetRedraw(TMessage& Message);
    void HandleCMEnabledChanged(TMessage& Message);
    void HandleWMSettingChange(TMessage& Message);
    void HandleWMActivate(TMessage& Message);
    void HandleWMStyleChanged(TMessage& Message);
    void HandleWMExitSizeMove(TMessage& Message);
    void HandleWMActivateApp(TMessage& Message);
    // The form header's section has more than one state.
    bool HeaderHasStates();
    TRect LastClientRect;

    // --- Library commands, client painting, show and hide (sSkinProviderCommands.cpp)
    // The whole 0xA100 handling: the three stages in order.
    void HandleLibraryCommand(TMessage& Message);
    bool PreHandleCommand(TMessage& Message);
    bool HandleCommandUnskinned(TMessage& Message);
    bool HandleCommand(TMessage& Message);
    bool DispatchClientMessage(TMessage& Message);
    void PaintClientArea(TMessage& Message);
    void HandleWMPaint(TMessage& Message);
    void HandleWMEraseBkgnd(TMessage& Message);
    // An MDI parent's client under a maximised child, from the skin.
    void PaintMDIClientBackground(HDC DC);
    void HandleWMPrint(TMessage& Message);
    void HandleCMShowingChanged(TMessage& Message);
    void HandleWMShowWindow(TMessage& Message);
    void HandleCMVisibleChanged(TMessage& Message);
    void HandleWMCopyData(TMessage& Message);
    void HandleSkinEditorMessage(TMessage& Message);
    void HandleWMParentNotify(TMessage& Message);
    // A child window the form was told of: its control is skinned.
    void AdaptCreatedWindow(HWND Created);
    void HandleCMControlListChange(TMessage& Message);
    void HandleCMRecreateWnd(TMessage& Message);
    void HandleCMFloat(TMessage& Message);
    void HandleWMClose(TMessage& Message);
    void HandleWMQueryEndSession(TMessage& Message);

    // --- The window coming and going (sSkinProviderUnskinned.cpp) ---
    // While the form is destroyed or its skin state is not skinned.
    void HandleCMVisibleChangedUnskinned(TMessage& Message);
    void HandleWMWindowPosChangedUnskinned(TMessage& Message);
    void HandleWMNCDestroy(TMessage& Message);
    // A new window of a skinned form: prepared again, its region from the start.
    void HandleWMNCCreate(TMessage& Message);
    // A form of the class "TMessageForm" is brought from 100 % to the manager's scale.
    void ScaleMessageForm();

    // --- The form stream (sSkinProviderFiler.cpp) ---------------------------
    // The provider's component image: its stored properties, defaults left
    // out; the events are not streamed (the program assigns them in code).
    void WriteComponent(TStream* Stream);
    // Reads such an image; components it names are found among the form's.
    // A damaged image raises EReadError and leaves the provider as it was.
    void ReadComponent(TStream* Stream);

protected:
    // Title bars and labels that come and go on the form.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // After streaming: the foreign-control lists from the stored texts, and a
    // skinned form made ready.
    void Loaded() override;
    // A form skinned on the fly runs its provider's loading end itself.
    friend class acDials::TacProvider;

private:
    // Set while the form's procedure is this provider's NewWndProc.
    bool hooked_ = false;
    bool ownsCommonData_ = false;
    std::shared_ptr<void> hookLink_;
    // Placed in the form's procedure when someone hooked it after us: it
    // passes on to the old procedure, never into the freed provider.
    struct THookForwarder;
    friend struct THookForwarder;
};

// The provider that hooks a form: null for a form without one.
TsSkinProvider* GetOwnerSkinProvider(TComponent* Component);
// Depth-first: the windowed control with a handle whose dialog id is ID.
TComponent* FindComponentByCtrlID(Integer ID, TComponent* Component);
// The program was started as a skin editor's preview; the form announced.
extern bool PreviewMode;
extern HWND PreviewWnd;

// The title height the provider remembers for maximized forms.
extern int MaximizedTitleHeight;

// The layered extended-border window of a skinned form.
class TacBorderForm : public TObject {
public:
    TacGlowForm* AForm = nullptr;
    TWndMethod OldBorderProc;
    HWND ParentHandle = nullptr;
    bool ExBorderShowing = false;

    // A new layered window into AForm; the old one is not freed.
    virtual void CreateNewForm() = 0;
    virtual void PaintAll() = 0;
    // A new region; 0, 0 means the current size. The caller owns it.
    virtual HRGN MakeRgn(int NewWidth = 0, int NewHeight = 0) = 0;
    virtual void UpdateExBordersPos(bool Redraw, Byte Blend) = 0;
    virtual int OffsetY() = 0;
    virtual int SkinTitleHeight() = 0;
    virtual int SkinBorderWidth() = 0;
    virtual int ExtraTitleHeight() = 0;
    // The manager of the skinned form it surrounds, null for none.
    virtual TsSkinManager* SkinManager() { return nullptr; }
};

// What a window handler is made with: the control (null for a bare window),
// its section (empty: the kind's own) and the scroll-bar sizes (-1: the skin's).
struct TacSkinParams {
    TControl* Control = nullptr;
    String SkinSection;
    bool UseSkinColor = true;
    bool UseSkinFontColor = true;
    Integer VertScrollSize = -1;
    Integer HorzScrollSize = -1;
    Integer VertScrollBtnSize = -1;
    Integer HorzScrollBtnSize = -1;
};

// The handler behind a skinned window's procedure: it sees every message of
// its window first, paints it from the skin and passes on what it does not
// consume. The window handlers (src/skin/handlers, acSBUtils.h) build the
// kinds on it; Create is their virtual constructor, Free unhooks and frees.
class TacMainWnd : public TObject {
public:
    TacMainWnd() = default;
    ~TacMainWnd() override;
    // Binds AHandle, takes ASkinData (or makes its own), hooks the window.
    virtual void Create(HWND AHandle, bool Repaint, const TacSkinParams& Params, TsSkinManager* ASkinManager,
                        TsCommonData* ASkinData);
    virtual void AfterCreation();
    virtual void SaveStdParams();
    virtual void RestoreStdParams();
    virtual void SetSkinParams();
    virtual void InitSkinData();
    virtual void acWndProc(TMessage& Message);
    // Gives back what was replaced, while the whole handler is alive.
    void BeforeDestruction() override;

    // Runs acWndProc on a message made here (Result 0).
    virtual LRESULT ProcessMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
    // The replaced method or procedure answers; 0 when there is none.
    LRESULT CallPrevWndProc(HWND Handle, UINT Msg, LPARAM& LParam, WPARAM WParam);
    // The handler is of the scroll-bar kind (hooked with its two bars).
    virtual bool IsScrollKind() const { return false; }
    // The frame's left edge the handler measured when it laid out the
    // window's client; negative while nothing has been measured.
    virtual Integer MeasuredLeftEdge() const { return -1; }
    // The skinned scroll bars read the window's scroll state again (and with
    // Repaint paint it); nothing for a handler without them.
    virtual void UpdateScrollBars(bool Repaint) { (void)Repaint; }

    bool DlgMode = false;
    bool Destroyed = false;
    bool DontRepaint = false;
    bool OwnSkinData = false;
    bool InDestroying = false;
    bool ParamsChanged = false;
    TRect WndRect;
    TRect ParentRect;
    TColor StdColor = clNone;
    TColor StdFontColor = clNone;
    HWND ParentWnd = nullptr;
    HWND CtrlHandle = nullptr;
    TSize WndSize{};
    TPoint WndPos;
    String Caption;
    Integer Tag = 0;
    TControlStyle OldCtrlStyle;
    TWndMethod OldWndProc;
    WNDPROC OldProc = nullptr;
    TsSkinManager* SkinManager = nullptr;
    TsCommonData* SkinData = nullptr;
    // The chain of handlers of the bare window this handler is in; null
    // once it has left it.
    void* NewWndProcInstance = nullptr;
    TWindowProp ScrollProp;  // the scroll-bar kind's "ACSBSC" on its window
    TObject* Adapter = nullptr;
    // The method placed in the control's WindowProc; it forwards to
    // OldWndProc once this handler is gone.
    std::shared_ptr<void> MethodLink;
    // The one font the handler gave its window, and what it was made from.
    TFontHandle CacheFont;
    LOGFONTW CacheFontSource{};
    HFONT WindowFont = nullptr;   // the window's own font before ours
};

// Makes and hooks the scroll-bar handler of a provider's form (Form is the
// form, SkinData the provider's skin state). The window handlers' unit sets
// it at its start-up and clears it at its shut-down: the engine lies below
// the handlers and cannot name their kinds. Null: no skinned form bars.
using TacFormScrollHandlerFactory = TacMainWnd* (*)(HWND Wnd, TControl* Form, TsSkinManager* Manager,
                                                     TsCommonData* SkinData);
extern TacFormScrollHandlerFactory FormScrollHandlerFactory;

class TacProvider;

// The handler of a skinned system dialog.
class TacDialogWnd : public TacMainWnd {
public:
    TacBorderForm* BorderForm = nullptr;
    TacGlowForm* CoverForm = nullptr;
    TacProvider* Provider = nullptr;
    TRects ArOR;

    virtual void CalcTransparentRects() = 0;
    virtual int CaptionHeight(bool CheckSkin) = 0;
    virtual int OffsetX() = 0;
    virtual int OffsetY() = 0;
    virtual TRect ShadowSize() = 0;
    virtual void PaintAll() = 0;
    virtual void UpdateRegion(bool Repaint) = 0;
};

// Skins one foreign or system dialog; all of them are in DialogProviders.
class TacProvider : public TComponent {
public:
    explicit TacProvider(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    TacDialogWnd* ListSW = nullptr;
    // Every visible child window of Wnd, recursively, at its place in DC.
    virtual void PrintHwndControls(HWND Wnd, HDC DC) = 0;
};

// In creation order; the providers add and remove themselves.
extern std::vector<TacProvider*> DialogProviders;

// The library's alpha hints component, null while none exists.
class TsAlphaHints : public TComponent {
public:
    using TComponent::TComponent;
    virtual bool Active() const = 0;
    virtual THintWindow* HintWindow() const = 0;
    virtual void ShowHint(const TPoint& Position, const String& HintText, int HideTime) = 0;
};
extern TsAlphaHints* AlphaHints;

// Frees every glow effect (and its layered window when asked). The glow code
// puts its own routine here when it starts; without glows there is nothing
// to clear.
using TClearGlowEffects = void (*)(bool DestroyWnd);
extern TClearGlowEffects ClearGlowEffectsProc;
void ClearGlowEffects(bool DestroyWnd);
// Hides the glow ID (and sets it to -1); the glow code puts its own routine
// here when it starts.
using THideGlowEffect = void (*)(Integer& ID, bool Animate);
extern THideGlowEffect HideGlowEffectProc;
// Shows a glow (see ShowGlowEffect of the glow code) and answers its id or
// -1; null until the glow code starts.
using TShowGlowEffect = Integer (*)(const TRect& R, const String& SkinSection, const String& Name, Integer Margin,
                                    Byte Alpha, HWND WndHandle, TsCommonData* SkinData);
extern TShowGlowEffect ShowGlowEffectProc;
// Starts the glow-only fade-in of the control's shown glow; null until the
// animation code starts.
using TStartGlowFade = void (*)(TsCommonData* SkinData);
extern TStartGlowFade StartGlowFadeProc;

// Set by a skinned form on WM_QUERYENDSESSION: state changes then repaint at
// once instead of animating.
extern bool SystemShuttingDown;

// The section whose colours apply to content drawn on Control: the given
// one, or one the engine finds through the control's parent; negative for
// none. The engine puts its own routine here; until then the given section
// stands.
using TResolveParentSkinIndex = int (*)(TControl* Control, int SkinIndex, TsSkinManager* Manager, int State);
extern TResolveParentSkinIndex ResolveParentSkinIndexProc;
int ResolveParentSkinIndex(TControl* Control, int SkinIndex, TsSkinManager* Manager, int State);

// The skin manager's animation settings, one per kind of animation.
enum TacAnimKind { akFormShow, akFormHide, akDialogShow, akDialogHide, akSkinChanging };
struct TacAnimSetting {
    bool Active = false;
    Word Time = 0;        // milliseconds
    TacAnimType Mode = atFading;
};
// The engine puts its reader of a manager's settings here when it starts;
// until then (no manager can exist) every animation is off and takes no time.
using TReadAnimSetting = TacAnimSetting (*)(const TsSkinManager* Manager, TacAnimKind Kind);
extern TReadAnimSetting ReadAnimSettingProc;
TacAnimSetting ReadAnimSetting(const TsSkinManager* Manager, TacAnimKind Kind);

// A new layered window without owner over Wnd showing a snapshot of it; the
// caller owns it. The provider code puts its own routine here (it also
// clears the skin's transparent corners); until then the window shows what
// Wnd's window DC holds, fully opaque.
using TCreateSnapshotForm = TacGlowForm* (*)(HWND Wnd);
extern TCreateSnapshotForm CreateSnapshotFormProc;
TacGlowForm* CreateSnapshotForm(HWND Wnd);

// ---------------------------------------------------------------------------
// One animation step; Data is the animated control's TsCommonData. False ends
// the animation.
using TacAnimProc = bool (*)(TObject* Data, Integer Iteration);

// The animation step timer: one window timer of the class library, every
// step on the main thread. It ticks only while enabled with an interval
// above 0 and a handler or step function set. The state animations of the
// skinned components (acThdTimer) keep their levels and images here.
class TacThreadedTimer : public TComponent {
public:
    explicit TacThreadedTimer(TComponent* AOwner);
    // Disabled, FOwner set; with ChangeEvent each tick runs TimeHandler.
    struct OwnedTag {};
    TacThreadedTimer(OwnedTag, TComponent* AOwner, bool ChangeEvent);
    ~TacThreadedTimer() override;

    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool Value);
    Cardinal GetInterval() const { return interval_; }
    void SetInterval(Cardinal Value);
    const TNotifyEvent& GetOnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent Value);
    TThreadPriority GetThreadPriority() const { return priority_; }
    void SetThreadPriority(TThreadPriority Value);

    // A new inner timer, armed as before.
    void Reset();
    // Prepares a state animation towards AState (0 normal, 1 hot, 2 other)
    // and enables the timer at 12 ms.
    void InitData(TObject* AData, Integer AIteration, TacAnimProc AAnimProc, Integer AState, bool AFast);
    // Runs the step function once (when enabled and not being destroyed); a
    // False answer disables the timer and makes it idle.
    virtual void TimeHandler();
    // DstBmp becomes a 32-bit bitmap of R's size holding R of SrcBmp.
    static void CopyFrom(TOwned<TBitmap>& DstBmp, TBitmap* SrcBmp, const TRect& R);

    bool Executing = false;
    bool InHandler = false;
    bool Destroyed = false;
    TComponent* FOwner = nullptr;
    double Glow = 0;
    double GlowStep = 0;
    double Value = 0;
    double ValueStep = 0;
    Integer State = -1;
    Integer OldState = -1;
    Integer IntState = -1;
    Integer Iteration = 0;
    Integer Iterations = 6;
    Integer ThreadType = 0;     // 0 a cross-fade, 1 a glow-only fade
    TOwned<TBitmap> BmpFrom;
    TOwned<TBitmap> BmpTo;
    TOwned<TBitmap> BmpOut;
    TRect AnimRect;
    TControl* AnimControl = nullptr;
    TObject* AnimData = nullptr;
    TacAnimProc AnimProc = nullptr;

private:
    void Rearm();
    // The inner timer's tick.
    void Tick();

    TOwned<TTimer> timer_;    // null when the application was terminating at creation
    TNotifyEvent onTimer_;
    Cardinal interval_ = 1000;
    TThreadPriority priority_ = tpNormal;
    bool enabled_ = true;
    // Set by the tick being served: a step that frees the timer clears it.
    bool* alive_ = nullptr;
};
