// The skin manager's option objects and the unit's start-up. The manager
// itself is declared with the tables the painters read (acEngineServices.h);
// its work is split by topic: sMaskData.cpp (tables and constant indexes),
// sSkinManager.cpp (life cycle, skin changes, notifications, hot control),
// sSkinManagerScale.cpp (scale and fonts), sSkinManagerOptions.cpp (option
// objects and the component image).
#pragma once

#include "Classes.h"
#include "acEngineServices.h"
#include "acProviderServices.h"
#include "acThirdPartyKinds.h"
#include "sSkinManagerStartup.h"

// A component picture of the manager's effect switches.
class TacSkinEffects : public TPersistent {
public:
    explicit TacSkinEffects(TsSkinManager* AManager) : Manager(AManager) {}
    TsSkinManager* Manager;
    bool AllowAnimation = true;
    bool AllowAeroBluring = true;
    bool AllowGlowing = true;
    // 0 AllowOuterEffects, 1 DiscoloredGlyphs.
    bool GetBoolProp(int Index) const { return Index == 0 ? FAllowOuterEffects : FDiscoloredGlyphs; }
    void SetBoolProp(int Index, bool Value);
    void Assign(TPersistent* Source) override;

private:
    bool FAllowOuterEffects = true;
    bool FDiscoloredGlyphs = false;
};

class TacFormAnimation : public TPersistent {
public:
    TacFormAnimation(bool AActive, Word ATime, TacAnimType AMode) : Active(AActive), Time(ATime), Mode(AMode) {}
    bool Active;
    Word Time;
    TacAnimType Mode;
    void Assign(TPersistent* Source) override;
};

class TacBlendOnMoving : public TacFormAnimation {
public:
    TacBlendOnMoving() : TacFormAnimation(false, 1000, atAero) {}
    Byte BlendValue = 170;
    void Assign(TPersistent* Source) override;
};
class TacDialogShow : public TacFormAnimation {
public:
    TacDialogShow() : TacFormAnimation(true, 0, atAero) {}
};
class TacFormShow : public TacFormAnimation {
public:
    TacFormShow() : TacFormAnimation(true, 0, atAero) {}
};
class TacFormHide : public TacFormAnimation {
public:
    TacFormHide() : TacFormAnimation(true, 0, atAero) {}
};
class TacMinimizing : public TacFormAnimation {
public:
    TacMinimizing() : TacFormAnimation(true, 120, atAero) {}
};
class TacPageChange : public TacFormAnimation {
public:
    TacPageChange() : TacFormAnimation(true, 0, atAero) {}
};
class TacSkinChanging : public TacFormAnimation {
public:
    TacSkinChanging() : TacFormAnimation(true, 100, atFading) {}
};

class TacBtnEffects : public TPersistent {
public:
    TacBtnEvents Events{beMouseEnter, beMouseLeave, beMouseDown, beMouseUp};
    void Assign(TPersistent* Source) override;
};

class TacAnimEffects : public TPersistent {
public:
    explicit TacAnimEffects(TsSkinManager* AManager);
    TsSkinManager* Manager;
    TOwned<TacBlendOnMoving> BlendOnMoving;
    TOwned<TacBtnEffects> Buttons;
    TOwned<TacDialogShow> DialogShow;
    TOwned<TacFormShow> FormShow;
    TOwned<TacFormHide> FormHide;
    TOwned<TacFormHide> DialogHide;
    TOwned<TacMinimizing> Minimizing;
    TOwned<TacPageChange> PageChange;
    TOwned<TacSkinChanging> SkinChanging;
    void Assign(TPersistent* Source) override;
};

enum TacModalButtonColoring { bcBackground, bcGlyph, bcText };
using TacModalButtonsColoring = Set<TacModalButtonColoring, 3>;

class TacButtonsSupport : public TPersistent {
public:
    explicit TacButtonsSupport(TsSkinManager* AOwner) : FOwner(AOwner) {}
    // One value for every manager of the process.
    static bool GetOldGlyphsMode();
    void SetOldGlyphsMode(bool Value);
    bool ShowFocusRect = true;
    bool ShiftContentOnClick = true;
    TacModalButtonsColoring ModalButtonsColoring{bcGlyph};
    void Assign(TPersistent* Source) override;

private:
    TsSkinManager* FOwner;
};

class TacLabelsSupport : public TPersistent {
public:
    bool TransparentAlways = true;
    void Assign(TPersistent* Source) override;
};

class TacScrollBarsSupport : public TPersistent {
public:
    explicit TacScrollBarsSupport(TsSkinManager* AOwner) : FOwner(AOwner) {}
    // -1: the system's size. 0 ButtonsSize, 1 ScrollSize.
    Integer GetIntProp(int Index) const { return Index == 0 ? FButtonsSize : FScrollSize; }
    void SetIntProp(int Index, Integer Value);
    Integer GetButtonsSize() const { return FButtonsSize; }
    Integer GetScrollSize() const { return FScrollSize; }
    void Assign(TPersistent* Source) override;

private:
    TsSkinManager* FOwner;
    Integer FButtonsSize = -1;
    Integer FScrollSize = -1;
};

// The class names of foreign controls per handler kind, as multi-line texts.
class TsThirdPartyList : public TPersistent {
public:
    TsThirdPartyList();
    String GetString(int Index) const { return FLists[Index]; }
    void SetString(int Index, const String& Value) { FLists[Index] = Value; }
    void Assign(TPersistent* Source) override;
    static const wchar_t* PropertyName(int Index);

private:
    String FLists[ThirdPartyKindCount];
};

enum TacFontMode { fmDefault, fmFromSkin, fmCustom };

class TacFonts : public TPersistent {
public:
    explicit TacFonts(TsSkinManager* AManager) : Manager(AManager) {}
    TsSkinManager* Manager;
    TacFontMode GetMainMode() const { return FMainMode; }
    void SetMainMode(TacFontMode Value);
    const String& GetMainFont() const { return FMainFont; }
    void SetMainFont(const String& Value);
    void Assign(TPersistent* Source) override;

private:
    TacFontMode FMainMode = fmDefault;
    String FMainFont;
};

// What the manager keeps of the skinned menus' settings; the menus unit
// applies them.
class TacMenuSupport : public TPersistent {
public:
    // Section of the icon strip; a manager made in code has it too.
    String IcoLineSkin = L"ICOLINE";
    // The vertical extra line at the left of popup menus.
    bool UseExtraLine = false;
    Integer ExtraLineWidth = 32;   // before scaling
    TOwned<TFont> ExtraLineFont{New<TFont>()};
    // Alpha of skinned popup windows (the popup-menu window handler's).
    Byte AlphaBlend = 255;
    // Re-applied by the manager when the application font changes; the
    // skinned menus take it from here.
    String CustomFontName;
    Integer CustomFontApplied = 0;   // how often the font was applied
    void SetCustomFont(const String& Value)
    {
        CustomFontName = Value;
        SetCustomFont(FCustomFont);
    }
    // All menu text in Font; setting it (again) re-applies the menu font.
    bool GetCustomFont() const { return FCustomFont; }
    void SetCustomFont(bool Value);
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value);
    ~TacMenuSupport() override;
    void Assign(TPersistent* Source) override;

private:
    bool FCustomFont = false;
    TOwned<TFont> FFont{New<TFont>()};
};

// What the skinned menus make of the menu support's font settings; set by
// the menus unit while it runs.
enum TacMenuFontChange { mfcFont, mfcCustomFont, mfcFreed };
extern void (*MenuSupportFontProc)(TacMenuSupport* Support, TacMenuFontChange Change);

// A manager's animation setting of one kind; the graphics reach it through
// ReadAnimSettingProc once the unit has started.
TacAnimSetting ReadManagerAnimSetting(const TsSkinManager* Manager, TacAnimKind Kind);

// The foreign-control support sets these when it is present.
extern void (*ForeignSkinStateProc)(bool SkinActive);
extern void (*ForeignSkinLoadedProc)();
// The default manager's hook of the application window: registered when it
// is made, removed when it goes. The skinned menus answer the popup border
// messages through MenuBorderMessageProc.
void RegisterApplicationHook(TsSkinManager* Manager);
void UnregisterApplicationHook(TsSkinManager* Manager);
// The task bar shows Wnd by the iconic bitmaps the library sets, or as the
// window itself (only with TaskbarThumbnails).
void SetIconicRepresentation(HWND Wnd, bool Enable);
// Loads the skin of the last preview block a skin editor sent.
void ApplyPreviewSkin(TsSkinManager* Manager);
// The system colour functions answered from the default manager's skin.
void PatchSysColors();
void RestoreSysColors();
bool SysColorsPatched();
// The thread's window hook that skins dialogs and popup menus as they
// appear, and what frees their handlers; set by the library that makes them.
extern HOOKPROC ThreadWindowHookProc;
extern void (*ThreadWindowHookCleanup)();
// While a preview skin is applied (and ever after), a folder wins over a
// packed file of the same name; the preview's option text, only meanwhile.
extern bool PreviewSkinApplying;
extern const String* PreviewOptionText;
extern bool (*MenuBorderMessageProc)(UINT Msg, LPARAM LParam);
// The skinned menus set this: told when a manager's skin comes or goes.
extern void (*SkinnedMenusStateProc)(TsSkinManager* Manager);
// The image lists set this: every list of the library takes the scale index.
extern void (*ImageListsScaleProc)(Integer ScaleIndex);
// Set while a skin is being loaded or changed.
extern bool SkinChanging;
// The system is of the NT family.
extern bool IsNTFamily;

// Runs UpdateThirdLists of the manager: every list that is empty (or, with
// ResetToDefaults, every list) takes its default, then the manager's string
// lists take the texts.
void UpdateThirdLists(TsSkinManager* Manager, bool ResetToDefaults);
void SaveThirdLists(TsSkinManager* Manager);

// A skin directory as the manager resolves it: relative to the folder of
// the executable (AppFolder, with its trailing backslash), never to the
// current directory; the result ends with a backslash.
String ResolveSkinDirectory(const String& Directory, const String& AppFolder);

// Scale index 0..3 from the registry value "AppliedDPI" of the current user.
Integer ReadSysFontScale();
