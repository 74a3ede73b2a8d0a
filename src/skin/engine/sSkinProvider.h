// The skin provider of a form (TsSkinProvider, declared in
// acProviderServices.h where the graphics units can reach it) and the
// measurements every skinned frame shares: border widths, caption heights,
// the window region that cuts the skin's transparent corners out of a form,
// and the thin wrappers of the desktop window manager.
//
// Split by topic: sSkinProvider.cpp (creation, the form hook, the foreign
// control lists, the skin editor hand-shake), sSkinProviderMetrics.cpp
// (metrics, geometry and regions), sDwmApi.cpp (desktop composition).
#pragma once

#include "Forms.h"
#include "Menus.h"
#include "acProviderServices.h"
#include "sCommonData.h"

// ---------------------------------------------------------------------------
// Metrics of any window; BF is the window's extended border window or null.
int GetWndBorderWidth(HWND W, TacBorderForm* BF, bool AllowExtended);
int GetNativeBorderWidth(HWND W, TacBorderForm* BF, bool AllowExtended);
int GetSysCaptionHeight(TCustomForm* Form);
// The caption heights read once; the provider forgets them when it re-reads
// the system metrics.
void ResetSysCaptionHeights();
int WindowRectWidth(HWND W);
int WindowRectHeight(HWND W);
int ClientRectWidth(HWND W);
int ClientRectHeight(HWND W);
// 0 for a null BF.
int BorderFormSkinTitleHeight(TacBorderForm* BF);
int BorderFormSkinBorderWidth(TacBorderForm* BF);
int BorderFormExtraTitleHeight(TacBorderForm* BF);
int BorderFormExtraBorderWidth(TacBorderForm* BF, HWND Owner);
bool IsSingleImageMask(Integer ImageIndex, TsSkinManager* Manager);
int DefaultIconSize(int Height);
int SnapOffset(int Value, int Edge, int Distance);

// ---------------------------------------------------------------------------
// Desktop composition. The entry points of "DWMAPI.DLL" are bound by name on
// first use into one table; tests put their own functions in it.
struct TDwmBindings {
    HRESULT(WINAPI* IsCompositionEnabled)(BOOL* Enabled) = nullptr;
    HRESULT(WINAPI* SetWindowAttribute)(HWND W, DWORD Attribute, LPCVOID Value, DWORD Size) = nullptr;
    HRESULT(WINAPI* EnableBlurBehindWindow)(HWND W, const void* BlurBehind) = nullptr;
    HRESULT(WINAPI* SetIconicThumbnail)(HWND W, HBITMAP Bitmap, DWORD Flags) = nullptr;
    HRESULT(WINAPI* SetIconicLivePreviewBitmap)(HWND W, HBITMAP Bitmap, POINT* Client, DWORD Flags) = nullptr;
    HRESULT(WINAPI* InvalidateIconicBitmaps)(HWND W) = nullptr;
    // Set once the library was asked for (whether it loaded or not).
    bool Loaded = false;
    HMODULE Module = nullptr;
};
TDwmBindings& DwmBindings();
// Binds every entry point of the library now (loading it once).
void BindDwmApi();
// Forgets the entry points and frees the library.
void FreeDwmApi();

HRESULT DwmSetWindowAttributeSafe(HWND W, DWORD Attribute, LPCVOID Value, DWORD Size);
void DisableDwmTransitions(HWND W, bool Disable);
// Region, when given, is deleted in every case.
void EnableBlurBehind(HWND W, bool Enable, HRGN Region);
bool SetIconicThumbnail(HWND W, TsSkinProvider* Provider, int MaxWidth, int MaxHeight);
bool SetLivePreviewBitmap(HWND W, TsSkinProvider* Provider);
void InvalidateIconicBitmaps(HWND W);
HWND FindTaskbarWindow();
HWND HwndTopMost();

// ---------------------------------------------------------------------------
// The system menu of a skinned form as the caption reads it: which buttons it
// shows and which it allows. The form's own menu class answers them.
class TsCustomSysMenu : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    virtual bool VisibleClose() = 0;
    virtual bool VisibleMax() = 0;
    virtual bool VisibleMin() = 0;
    virtual bool EnabledMax() = 0;
    virtual bool EnabledMin() = 0;
    virtual bool EnabledRestore() = 0;
};

// The icon in a skinned form's title: a picture of its own, or the form's
// icon at a size the caption chooses (Width and Height 0).
class TsTitleIcon : public TPersistent {
public:
    explicit TsTitleIcon(TsSkinProvider* AOwner);
    ~TsTitleIcon() override;
    TBitmap* GetGlyph() const { return FGlyph; }
    void SetGlyph(TBitmap* Value);
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer Value) { FHeight = Value; }
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);

    TsSkinProvider* FOwner;

private:
    TBitmap* FGlyph = nullptr;   // owned
    Integer FHeight = 0;
    Integer FWidth = 0;
    bool FVisible = true;
};

// The provider's title icon (FTitleIcon), null on a provider that was not built.
TsTitleIcon* TitleIconOf(const TsSkinProvider* Provider);

// Forms glued to a master form while it moves.
struct TacFormsCouple {
    TForm* Slave = nullptr;
    TForm* Master = nullptr;
    TPoint Pos;
};
extern std::vector<TacFormsCouple> FormsCouples;
// Removes every couple whose slave is Form.
void RemoveFormCouple(TCustomForm* Form);
// Removes every couple Form is in, as slave or as master (a form that goes).
void RemoveFormCouples(TCustomForm* Form);

// The provider of the MDI parent form, and the one of the MDI child that was
// last activated or maximised; null for none.
extern TsSkinProvider* MDISkinProvider;
extern TsSkinProvider* ActiveChildProvider;

// ---------------------------------------------------------------------------
// The extended border's shadow template of the active or inactive look
// (Shadow) painted around a W x H image by margins: the extended border
// image's margins when the skin has one, else Fallback. Outside extended
// drawing mode the four corners of the frame (inside the shadow margins S)
// are merged with the shadow where their border images are keyed fuchsia:
// the top ones from TitleSection's border image (or, without one, from
// FrameSection's with corners at most 8 wide), the bottom ones from
// FrameSection's.
void PaintShadowByTemplate(TsSkinManager* Manager, TBitmap* Cache, TBitmap* Shadow, int W, int H,
                           const TRect& Fallback, const TRect& S, Integer FrameSection, Integer TitleSection);

// ---------------------------------------------------------------------------
// The message with which a dialog keeps its own window region.
constexpr UINT KeepRegionMessage = 0xBC4D;
constexpr WPARAM KeepRegionCode = 0x41A2;
// The skin editor's message.
constexpr UINT SkinEditorMessage = 0xA400;
// How long the hand-shake waits for a skin editor that does not answer.
constexpr UINT SkinEditorTimeoutMs = 300;

// The skin editor's preview block (WM_COPYDATA): it starts with the 32-bit
// value 0xA400 and is taken only whole; the last one taken, for the manager.
constexpr DWORD SkinPreviewBlockSize = 30645;
extern std::vector<Byte> SkinPreviewBuffer;

// Whether a command line (its parameters after the program name) asks for a
// skin editor's preview: the first one is exactly "/acpreview".
bool PreviewRequested(const std::vector<String>& Params);

// The unit's start-up: no preview announced.
void sSkinProvider_Initialize();
// Empties the couples and frees the desktop window manager's library when
// it was loaded on demand.
void sSkinProvider_Finalize();
