// The panel's model: the caption, status bar, position and auto-size
// companions, the change wiring between them and the panel, its properties,
// copying, auto-size and the style interfaces.
#include "AdvPanel.h"
#include "HTMLUtils.h"
#include "ImgList.h"
#include "OwnMessages.h"
#include "PanelHTML.h"
#include "PictureContainer.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include "System.h"

// Holds the state of an HTML text panel and its companion objects, and turns changes to them into
// repaints, realignment or resizing. Caption and status bar setters only store values and fire
// callbacks, which the panel's constructor binds to its own handlers. A new text, caption position
// or auto-size setting leads to DoAutoSize, which measures the text through DrawHTML, sets the
// size and tells a parent group. During loading auto-size does nothing; Loaded then restores the
// saved position and applies the styler. FFullHeight carries the expanded size between the size
// setters and the form stream.
TPanelCaption::TPanelCaption()
    : FFont(New<TFont>()), FMinGlyph(New<TBitmap>()), FCloseMinGlyph(New<TBitmap>()),
      FCloseMaxGlyph(New<TBitmap>()), FMaxGlyph(New<TBitmap>()), FBackground(New<TBitmap>()),
      FOfficeHint(New<TAdvHintInfo>())
{
    FFont->SetColor(clHighlightText);
    // Changes made directly on the font object, not only through SetFont, are reported by this
    // hook.
    FFont->OnChange = [this](TObject*) {
        if (OnFontChange)
            OnFontChange(this);
    };
}

TPanelCaption::~TPanelCaption() = default;

// Values go through the setters, so a bound panel is notified many times during one copy. Text,
// visibility, position and top indent are not copied and stay the target's own.
void TPanelCaption::Assign(TPersistent* Source)
{
    auto* src = dynamic_cast<TPanelCaption*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    SetBackground(src->FBackground.get());
    SetButtonPosition(src->FbuttonPosition);
    SetColor(src->FColor);
    SetColorTo(src->FColorTo);
    SetCloseColor(src->FCloseColor);
    SetCloseButton(src->FCloseButton);
    SetCloseButtonColor(src->FCloseButtonColor);
    SetCloseButtonHoverColor(src->FCloseButtonHoverColor);
    SetCloseMinGlyph(src->FCloseMinGlyph.get());
    SetCloseMaxGlyph(src->FCloseMaxGlyph.get());
    SetFlat(src->FFlat);
    SetFont(src->FFont.get());
    SetHeight(src->FHeight);
    SetIndent(src->FIndent);
    SetMaxGlyph(src->FMaxGlyph.get());
    SetMinGlyph(src->FMinGlyph.get());
    SetMinMaxButton(src->FMinMaxButton);
    SetMinMaxButtonColor(src->FMinMaxButtonColor);
    SetMinMaxButtonHoverColor(src->FMinMaxButtonHoverColor);
    SetShadeLight(src->FShadeLight);
    SetShadeGrain(src->FShadeGrain);
    SetShadeType(src->FShadeType);
    SetShape(src->FShape);
    SetGradientDirection(src->FGradientDirection);
}

void TPanelCaption::Changed()
{
    if (OnChange)
        OnChange(this);
}

// The shade event comes before the general one: in the panel the first rebuilds the header bitmap
// and the second asks for the repaint that shows it.
void TPanelCaption::ShadeChanged()
{
    if (OnShadeChange)
        OnShadeChange(this);
    Changed();
}

void TPanelCaption::SetText(const String& Value)
{
    FText = Value;
    Changed();
}

// Both events fire even when the value is unchanged, the general change first and the state change
// after it.
void TPanelCaption::SetVisible(bool Value)
{
    FVisible = Value;
    Changed();
    if (OnStateChange)
        OnStateChange(this);
}

void TPanelCaption::SetHeight(int Value)
{
    if (StoreChanged(FHeight, Value))
        Changed();
}

// Only OnPositionChange is fired, not OnChange, so its handler has to do the repainting as well,
// as the panel's CaptionPositionChanged does.
void TPanelCaption::SetPosition(TCaptionPosition Value)
{
    if (StoreChanged(FPosition, Value) && OnPositionChange)
        OnPositionChange(this);
}

void TPanelCaption::SetColor(TColor Value)
{
    if (StoreChanged(FColor, Value))
        ShadeChanged();
}

void TPanelCaption::SetColorTo(TColor Value)
{
    FColorTo = Value;
    Changed();
}

void TPanelCaption::SetGradientDirection(TGradientDirection Value)
{
    FGradientDirection = Value;
    Changed();
}

void TPanelCaption::SetFont(TFont* Value)
{
    // The font's own change notification reports the font change.
    FFont->Assign(Value);
    Changed();
}

void TPanelCaption::SetIndent(int Value)
{
    if (StoreChanged(FIndent, Value))
        Changed();
}

void TPanelCaption::SetTopIndent(int Value)
{
    if (StoreChanged(FTop, Value))
        Changed();
}

void TPanelCaption::SetCloseButton(bool Value)
{
    if (StoreChanged(FCloseButton, Value))
        Changed();
}

void TPanelCaption::SetMinMaxButton(bool Value)
{
    if (StoreChanged(FMinMaxButton, Value))
        Changed();
}

void TPanelCaption::SetCloseButtonColor(TColor Value)
{
    if (StoreChanged(FCloseButtonColor, Value))
        Changed();
}

void TPanelCaption::SetMinMaxButtonColor(TColor Value)
{
    if (StoreChanged(FMinMaxButtonColor, Value))
        Changed();
}

void TPanelCaption::SetCloseColor(TColor Value)
{
    if (StoreChanged(FCloseColor, Value))
        Changed();
}

void TPanelCaption::SetCloseMinGlyph(TBitmap* Value)
{
    FCloseMinGlyph->Assign(Value);
    Changed();
}

void TPanelCaption::SetCloseMaxGlyph(TBitmap* Value)
{
    FCloseMaxGlyph->Assign(Value);
    Changed();
}

void TPanelCaption::SetFlat(bool Value)
{
    FFlat = Value;
    ShadeChanged();
}

void TPanelCaption::SetShape(TCaptionShape Value)
{
    FShape = Value;
    ShadeChanged();
}

void TPanelCaption::SetShadeType(TShadeType Value)
{
    FShadeType = Value;
    ShadeChanged();
}

// The value has a lower bound of 200: 120 is stored as 200, while 230 is kept.
void TPanelCaption::SetShadeLight(int Value)
{
    FShadeLight = std::max(Value, 200);
    ShadeChanged();
}

void TPanelCaption::SetShadeGrain(Byte Value)
{
    FShadeGrain = Value;
    ShadeChanged();
}

void TPanelCaption::SetBackground(TBitmap* Value)
{
    FBackground->Assign(Value);
    ShadeChanged();
}

// ---------------------------------------------------------------------------
TPanelStatusBar::TPanelStatusBar() : FFont(New<TFont>())
{
    FFont->SetName(L"Tahoma");
    FFont->OnChange = [this](TObject*) {
        if (OnChange)
            OnChange(this);
    };
}

TPanelStatusBar::~TPanelStatusBar() = default;

// Common path of the status bar setters. OnChange fires only if the stored value really changed,
// so setting the same text twice repaints the panel once.
template <class T>
void TPanelStatusBar::Store(T& Field, const T& Value)
{
    if (StoreChanged(Field, Value) && OnChange)
        OnChange(this);
}

// Copies the look only. Text, height, visibility, image index and inner bevel stay as they are in
// the target.
void TPanelStatusBar::Assign(TPersistent* Source)
{
    auto* src = dynamic_cast<TPanelStatusBar*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    SetColor(src->FColor);
    SetColorTo(src->FColorTo);
    SetGradientDirection(src->FGradientDirection);
    SetBorderStyle(src->FBorderStyle);
    SetBorderColor(src->FBorderColor);
    SetFont(src->FFont.get());
    SetTopIndent(src->FTopIndent);
}

void TPanelStatusBar::SetBevelInner(bool Value) { Store(FBevelInner, Value); }
void TPanelStatusBar::SetBorderColor(TColor Value) { Store(FBorderColor, Value); }
void TPanelStatusBar::SetBorderStyle(TBorderStyle Value) { Store(FBorderStyle, Value); }
void TPanelStatusBar::SetImageIndex(int Value) { Store(FImageIndex, Value); }
void TPanelStatusBar::SetText(const String& Value) { Store(FText, Value); }
void TPanelStatusBar::SetColor(TColor Value) { Store(FColor, Value); }
void TPanelStatusBar::SetColorTo(TColor Value) { Store(FColorTo, Value); }
void TPanelStatusBar::SetGradientDirection(TGradientDirection Value) { Store(FGradientDirection, Value); }
void TPanelStatusBar::SetHeight(int Value) { Store(FHeight, Value); }
void TPanelStatusBar::SetTopIndent(int Value) { Store(FTopIndent, Value); }
void TPanelStatusBar::SetVisible(bool Value) { Store(FVisible, Value); }

// ---------------------------------------------------------------------------
void TPanelPosition::Assign(TPersistent* Source)
{
    auto* src = dynamic_cast<TPanelPosition*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // The fields are copied without any further effect; a saved position is not loaded here but in
    // the panel's Loaded.
    FSave = src->FSave;
    FKey = src->FKey;
    FSection = src->FSection;
    FLocation = src->FLocation;
}

void TAutoSize::Assign(TPersistent* Source)
{
    auto* src = dynamic_cast<TAutoSize*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    FHeight = src->FHeight;
    FWidth = src->FWidth;
    // Has to come last, because enabling runs DoAutoSize at once and that reads the width and
    // height flags copied above.
    SetEnabled(src->FEnabled);
}

// Setting true measures again even if it was already true, which makes it a way to force a resize.
// Setting false leaves the panel at its current size.
void TAutoSize::SetEnabled(bool Value)
{
    FEnabled = Value;
    if (Value && FOwner)
        FOwner->DoAutoSize();
}

// ---------------------------------------------------------------------------
TCustomAdvPanel::TCustomAdvPanel(TComponent* AOwner)
    : TCustomPanel(AOwner), FCaption(New<TPanelCaption>()), FStatusBar(New<TPanelStatusBar>()),
      FImage(New<TAdvImage>()), FImageCache(New<THTMLPictureCache>()), FShadedHeader(New<TBitmap>()),
      FOfficeHint(New<TAdvHintInfo>())
{
    DeclareOwnMessage(WM_PANEL_ENDMOVESIZE);
    // The position and auto-size objects take the panel itself, so they are created in the body
    // and not in the initializer list. FAutoSize must exist before anything can reach DoAutoSize,
    // which reads it without a null check.
    FPosition.reset(New<TPanelPosition>(this));
    FAutoSize.reset(New<TAutoSize>(this));
    ControlStyle >> csSetCaption;
    FImage->OnChange = [this](TObject*) { BackgroundChanged(); };
    FCaption->OnChange = [this](TObject*) { CaptionChanged(); };
    FCaption->OnShadeChange = [this](TObject*) { BuildShadedHeader(); };
    FCaption->OnStateChange = [this](TObject*) { PanelStateChanged(); };
    FCaption->OnPositionChange = [this](TObject*) { CaptionPositionChanged(); };
    FCaption->OnFontChange = [this](TObject*) { CaptionFontChanged(); };
    FStatusBar->OnChange = [this](TObject*) { Invalidate(); };
    SetDoubleBuffered(true);
    SetWidth(300);
    SetHeight(200);
    FOldColor = GetColor();
    // True only for a panel newly placed in the designer: if the owner is still being read or
    // loaded, the panel comes from a stream and the flag stays false.
    FDesignTime = ComponentState().Contains(csDesigning) && AOwner &&
                  !AOwner->ComponentState().Contains(csReading) &&
                  !AOwner->ComponentState().Contains(csLoading);
    // GetVersionExW requires the structure's size in its first member, which this initializer
    // fills while zeroing the rest.
    OSVERSIONINFOW version{sizeof(version)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(&version);
#pragma GCC diagnostic pop
    // Means version 5.1 or later, not one particular system: 5.0 gives false, while 5.1, 5.2 and
    // 6.0 give true.
    FIsWinXP = version.dwMajorVersion > 5 || (version.dwMajorVersion == 5 && version.dwMinorVersion != 0);
}

TCustomAdvPanel::~TCustomAdvPanel() = default;

HRESULT STDMETHODCALLTYPE TCustomAdvPanel::QueryInterface(REFIID Riid, void** Object)
{
    if (!Object)
        return E_POINTER;
    // IUnknown is answered with the IPackTones pointer, so each query for it returns the same
    // address, as COM identity demands.
    if (Riid == __uuidof(IPackTones) || Riid == __uuidof(IUnknown))
        *Object = static_cast<IPackTones*>(this);
    else if (Riid == __uuidof(IPackOfficeHint))
        *Object = static_cast<IPackOfficeHint*>(this);
    else {
        *Object = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

// Fires for any caption change, height and visibility included, so children are realigned before
// the repaint. Without children the layout step is skipped.
void TCustomAdvPanel::CaptionChanged()
{
    if (ControlCount() > 0)
        Realign();
    Invalidate();
}

// Moving the caption changes which dimension it takes room from, so the size is settled first,
// then the header bitmap is rebuilt, and the repaint comes last.
void TCustomAdvPanel::CaptionPositionChanged()
{
    DoAutoSize();
    BuildShadedHeader();
    Invalidate();
}

// At design time ParentFont survives only while caption and panel use the same font handle, so
// giving the caption a different font switches it off. At run time this does nothing.
void TCustomAdvPanel::CaptionFontChanged()
{
    if (GetParentFont() && FDesignTime)
        SetParentFont(FCaption->GetFont()->GetHandle() == GetFont()->GetHandle());
}

void TCustomAdvPanel::BackgroundChanged()
{
    Invalidate();
}

void TCustomAdvPanel::Assign(TPersistent* Source)
{
    auto* src = dynamic_cast<TCustomAdvPanel*>(Source);
    // Unlike the companions, which pass an unknown source on to the base class, the panel raises
    // before it has changed anything.
    if (!src)
        throw EInvalidCast(L"Invalid class typecast");
    SetAnchorHint(src->FAnchorHint);
    SetAutoHideChildren(src->FAutoHideChildren);
    SetBackground(src->FImage.get());
    SetBackgroundPosition(src->FBackgroundPosition);
    SetBevelInner(src->GetBevelInner());
    SetBevelOuter(src->GetBevelOuter());
    SetBevelWidth(src->GetBevelWidth());
    SetBorderColor(src->FBorderColor);
    SetBorderShadow(src->FBorderShadow);
    SetBorderStyle(src->GetBorderStyle());
    SetCanMove(src->FCanMove);
    SetCanSize(src->FCanSize);
    SetCaption(src->FCaption.get());
    SetCollapsColor(src->FCollapsColor);
    SetCollapsDelay(src->FCollapsDelay);
    SetCollapsSteps(src->FCollapsSteps);
    SetColor(src->GetColor());
    SetColorTo(src->FColorTo);
    SetColorMirror(src->FColorMirror);
    SetColorMirrorTo(src->FColorMirrorTo);
    SetCursor(src->GetCursor());
    SetEnabled(src->GetEnabled());
    SetFont(src->GetFont());
    SetFixedTop(src->FFixedTop);
    SetFixedLeft(src->FFixedLeft);
    SetFixedHeight(src->FFixedHeight);
    SetFixedWidth(src->FFixedWidth);
    SetFreeOnClose(src->FFreeOnClose);
    SetHeight(src->GetHeight());
    SetHint(src->GetHint());
    SetHover(src->FHover);
    SetHoverColor(src->FHoverColor);
    SetHoverFontColor(src->FHoverFontColor);
    // The image list is shared, not copied, and so is the picture container below. The setters
    // register this panel for notification, so that Notification can clear the pointers when
    // either is freed.
    SetImages(src->FImages);
    SetParentColor(src->GetParentColor());
    SetParentFont(src->GetParentFont());
    SetParentShowHint(src->GetParentShowHint());
    SetPictureContainer(src->FContainer);
    SetPopupMenu(src->GetPopupMenu());
    SetPosition(src->FPosition.get());
    SetStatusBar(src->FStatusBar.get());
    SetShadowColor(src->FShadowColor);
    SetShadowOffset(src->FShadowOffset);
    SetShowHint(src->GetShowHint());
    SetShowMoveCursor(src->FShowMoveCursor);
    SetTabStop(src->GetTabStop());
    SetTop(src->GetTop());
    SetText(src->FText);
    SetTextVAlign(src->FTextVAlign);
    SetURLColor(src->FURLColor);
    SetVisible(src->GetVisible());
}

// The text is stored before DoAutoSize because that measures FText. If auto-size is off or the
// panel is loading, only the repaint remains.
void TCustomAdvPanel::SetText(const String& Value)
{
    FText = Value;
    Invalidate();
    DoAutoSize();
}

String TCustomAdvPanel::GetRawText() const
{
    return PanelHTMLToText(FText);
}

// A null value is ignored, and so is any call during loading.
void TCustomAdvPanel::SetAutoSizeSettings(TAutoSize* Value)
{
    if (Value && !ComponentState().Contains(csLoading))
        FAutoSize->Assign(Value);
}

// The panel keeps its own image and copies into it, so the caller still owns Value. Null clears
// the picture. Bytes that cannot be decoded raise from here and leave the background empty.
void TCustomAdvPanel::SetBackground(TAdvImage* Value)
{
    FImage->Assign(Value);
    Invalidate();
}

namespace {
// Stores Value and repaints the panel when it differs.
template <class T>
void StoreAndInvalidate(TControl* Panel, T& Field, const T& Value)
{
    Field = Value;
    Panel->Invalidate();
}
} // namespace

void TCustomAdvPanel::SetBackgroundPosition(TBackGroundPosition Value) { StoreAndInvalidate(this, FBackgroundPosition, Value); }
void TCustomAdvPanel::SetURLColor(TColor Value) { StoreAndInvalidate(this, FURLColor, Value); }
void TCustomAdvPanel::SetShadowColor(TColor Value) { StoreAndInvalidate(this, FShadowColor, Value); }
void TCustomAdvPanel::SetShadowOffset(int Value) { StoreAndInvalidate(this, FShadowOffset, Value); }
void TCustomAdvPanel::SetCanSize(bool Value) { StoreAndInvalidate(this, FCanSize, Value); }
void TCustomAdvPanel::SetBorderColor(TColor Value) { StoreAndInvalidate(this, FBorderColor, Value); }
void TCustomAdvPanel::SetBorderShadow(bool Value) { StoreAndInvalidate(this, FBorderShadow, Value); }
void TCustomAdvPanel::SetGradientDirection(TGradientDirection Value) { StoreAndInvalidate(this, FGradientDirection, Value); }
void TCustomAdvPanel::SetEllipsis(bool Value) { StoreAndInvalidate(this, FEllipsis, Value); }
// Indents, line spacing, ellipsis and shadow settings feed the measurement in DoAutoSize, but
// these setters only repaint. A new value reaches the panel's size at the next DoAutoSize.
void TCustomAdvPanel::SetIndent(int Value) { StoreAndInvalidate(this, FIndent, Value); }
void TCustomAdvPanel::SetTopIndent(int Value) { StoreAndInvalidate(this, FTopIndent, Value); }
void TCustomAdvPanel::SetLineSpacing(int Value) { StoreAndInvalidate(this, FLineSpacing, Value); }
void TCustomAdvPanel::SetTextVAlign(TTextVAlignment Value) { StoreAndInvalidate(this, FTextVAlign, Value); }

// The old list is told to forget this panel before the new one is registered. Without the
// registration FImages would dangle once the list was freed.
void TCustomAdvPanel::SetImages(TCustomImageList* Value)
{
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (Value)
        Value->FreeNotification(this);
    Invalidate();
}

void TCustomAdvPanel::SetPictureContainer(TPictureContainer* Value)
{
    if (FContainer)
        FContainer->RemoveFreeNotification(this);
    FContainer = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TCustomAdvPanel::SetColorTo(TColor Value)
{
    if (StoreChanged(FColorTo, Value))
        Invalidate();
}

void TCustomAdvPanel::SetColorMirror(TColor Value)
{
    if (StoreChanged(FColorMirror, Value))
        Invalidate();
}

void TCustomAdvPanel::SetColorMirrorTo(TColor Value)
{
    if (StoreChanged(FColorMirrorTo, Value))
        Invalidate();
}

// With a caption that is not on top the panel collapses sideways, so FFullHeight then holds a
// width. It is read back from GetWidth in case the base class stored something other than Value.
void TCustomAdvPanel::SetWidth(int Value)
{
    TCustomPanel::SetWidth(Value);
    if (!FCollaps && !FIsCollapsing && FCaption->GetPosition() != cpTop)
        FFullHeight = GetWidth();
}

void TCustomAdvPanel::SetHeight(int Value)
{
    TCustomPanel::SetHeight(Value);
    // The expanded height is recorded only while the panel is neither collapsed nor collapsing. If
    // a panel of height 200 shrinks to 20, FFullHeight stays 200; without these checks the size to
    // expand to would be lost.
    if (!FCollaps && !FIsCollapsing && FCaption->GetPosition() == cpTop)
        FFullHeight = GetHeight();
}

// FOldCursor follows each cursor set through here. A temporary cursor that must not replace it has
// to be set through the base class.
void TCustomAdvPanel::SetCursor(TCursor ACursor)
{
    FOldCursor = ACursor;
    TCustomPanel::SetCursor(ACursor);
}

void TCustomAdvPanel::Loaded()
{
    TCustomPanel::Loaded();
    // The saved position is restored before the origin and size are recorded below, so those
    // describe the panel where it really ends up.
    if (FPosition->GetSave())
        LoadPosition();
    // The client origin is a screen position and needs a window; without this check asking for it
    // could force the handle into being too early.
    if (HandleAllocated())
        FTopLeft = GetClientOrigin();
    FWidthHeight = TPoint(GetWidth(), GetHeight());
    FOldCursor = GetCursor();
    FOldColor = GetColor();
    // The styler goes last so that its settings win over the streamed ones, and FOldColor above
    // still holds the colour from before it.
    if (FStyler)
        ApplySettings(FStyler->GetSettings());
}

// Stores the expanded size beside the ordinary properties, because a panel saved while collapsed
// has only its small size in them. The name must match the one ReadExtraValue tests.
void TCustomAdvPanel::WriteExtraValues(TWriter& Writer) const
{
    Writer.WritePropName(L"FullHeight");
    Writer.WriteInteger(FFullHeight);
}

// True means the value was consumed. For any other name nothing may be read from Reader, or the
// next reader of the stream would start in the wrong place.
bool TCustomAdvPanel::ReadExtraValue(const String& Name, TReader& Reader)
{
    if (Name != L"FullHeight")
        return false;
    FFullHeight = Reader.ReadInteger();
    return true;
}

void TCustomAdvPanel::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomPanel::Notification(AComponent, Operation);
    // Only removals matter here. Each pointer is tested on its own, and the component is compared
    // by address without being used, as it is on its way out.
    if (Operation != opRemove)
        return;
    if (AComponent == FImages)
        FImages = nullptr;
    if (AComponent == FContainer)
        FContainer = nullptr;
    if (AComponent == FStyler)
        FStyler = nullptr;
}

// The caption is not a control, so the base class does not scale it. With M = 120 and D = 96 a
// caption height of 20 becomes 25 and a font size of 8 becomes 10.
void TCustomAdvPanel::ChangeScale(int M, int D)
{
    TCustomPanel::ChangeScale(M, D);
    FCaption->SetHeight(MulDiv(FCaption->GetHeight(), M, D));
    FCaption->GetFont()->SetSize(MulDiv(FCaption->GetFont()->GetSize(), M, D));
}

// Settings must not be null. Besides what ApplySettings does, this takes over height, width and
// hint, which Loaded does not do when it applies a styler.
void TCustomAdvPanel::AssignSettings(TAdvPanelSettings* Settings)
{
    ApplySettings(Settings);
    SetHeight(Settings->GetHeight());
    SetWidth(Settings->GetWidth());
    SetHint(Settings->GetHint());
}

// Adds the panel's own link, hover, shadow and spacing settings to the call. The anchor, link and
// hover results land in locals and are dropped, so a caller gets the return value and the size in
// XSize and YSize.
bool TCustomAdvPanel::DrawHTML(TCanvas* ACanvas, const String& Text, const TRect& R, int HoverLink,
                               bool WordWrap, bool CheckHotSpot, bool CheckHeight, int& XSize, int& YSize)
{
    String anchor, strip, focusAnchor;
    int links = 0, mouseLink = -1;
    TRect hoverRect;
    return PanelHTMLDraw(ACanvas, Text, R, FImages, 0, 0, -1, HoverLink, FShadowOffset, CheckHotSpot,
                         CheckHeight, false, false, false, FHover, WordWrap, 1.0, FURLColor, FHoverColor,
                         FHoverFontColor, FShadowColor, anchor, strip, focusAnchor, XSize, YSize, links,
                         mouseLink, hoverRect, FImageCache.get(), FContainer, FLineSpacing, bdLeftToRight);
}

// Measures the text wrapped to the current client width. With a client width of 300, a border
// shadow, no border width and an indent of 5, the text runs from 6 to 297, which is 291 pixels.
TSize TCustomAdvPanel::GetHTMLSize()
{
    TRect r = GetClientRect();
    if (FBorderShadow)
        r.right -= 2;
    const int inset = GetBorderWidth() + 1;
    r.left += inset + FIndent;
    r.right -= inset;
    int xsize = 0, ysize = 0;
    GetCanvas()->GetFont()->Assign(GetFont());
    DrawHTML(GetCanvas(), FText, r, -1, true, true, false, xsize, ysize);
    return TSize(xsize, ysize);
}

void TCustomAdvPanel::DoAutoSize()
{
    if (!FAutoSize->GetEnabled() || ComponentState().Contains(csLoading))
        return;
    const int bevel2 = 2 * GetBevelWidth();
    const int bw = GetBorderWidth();
    // A dimension that is to be fitted gets 0xFFFF, practically no limit; the other keeps its
    // present inner size. Fitting only the height therefore wraps the text at the current width.
    const int w = FAutoSize->GetWidth() ? 0xFFFF : GetWidth() - bevel2 - (FBorderShadow ? 2 : 0);
    const int h = FAutoSize->GetHeight() ? 0xFFFF : GetHeight() - bevel2;
    // A one-pixel bitmap is enough, since only the canvas and its font are needed for measuring.
    // Nothing is drawn on the panel and its window need not exist yet.
    TOwned<TBitmap> measure(New<TBitmap>(1, 1));
    TCanvas* canvas = measure->GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    int tw = 0, th = 0;
    DrawHTML(canvas, FText, TRect(0, 0, w, h), -1, !FEllipsis, false, true, tw, th);
    tw += 2 * bw + (FBorderShadow ? 2 : 0);
    th += 2 * bw + (FBorderShadow ? 2 : 0);
    const bool captionShown = FCaption->GetVisible();
    const int statusHeight = FStatusBar->GetVisible() ? FStatusBar->GetHeight() : 0;
    const TCaptionPosition position = FCaption->GetPosition();
    // Beside a caption that is not on top, caption and status bar heights count towards the width.
    // These setters also refresh FFullHeight, unless the panel is collapsed or collapsing.
    if (FAutoSize->GetWidth()) {
        if (position == cpTop)
            SetWidth(bevel2 + tw + FIndent);
        else if (captionShown)
            SetWidth(FCaption->GetHeight() + tw + statusHeight + bevel2 + FIndent);
        else
            SetWidth(statusHeight + tw + bevel2 + FIndent);
    }
    // With a top caption of 20, a status bar of 18, text 50 high, a bevel width of 1 and no border
    // or top indent, the height becomes 20 + 50 + 18 + 2 = 90.
    if (FAutoSize->GetHeight()) {
        if (position != cpTop)
            SetHeight(bevel2 + th + FTopIndent);
        else if (captionShown && FStatusBar->GetVisible())
            SetHeight(FCaption->GetHeight() + th + FStatusBar->GetHeight() + bevel2 + FTopIndent + 2 * bw);
        else if (captionShown)
            SetHeight(FCaption->GetHeight() + th + bevel2 + FTopIndent);
        else
            SetHeight(statusHeight + th + bevel2 + FTopIndent);
    }
    // Comes after both sizes are set, so the group sees the final ones.
    Synchronize();
}

// Selected tones colour the caption, Background the body and Foreground the status bar. Fonts get
// a new name and colour only, so their sizes and styles stay. Bevels and border are removed as
// well, and the previous look is not kept for restoring.
void STDMETHODCALLTYPE TCustomAdvPanel::SetColorTones(TColorTones ATones)
{
    FCaption->SetColor(ATones.Selected.BrushColor);
    FCaption->SetCloseColor(ATones.Selected.BrushColor);
    FCaption->SetColorTo(clNone);
    FCaption->GetFont()->SetName(GetDefaultUIFontName());
    FCaption->GetFont()->SetColor(ATones.Selected.TextColor);
    FCaption->SetFlat(true);
    FCaption->SetShadeType(stNormal);
    SetColor(ATones.Background.BrushColor);
    SetColorTo(clNone);
    GetFont()->SetName(GetDefaultUIFontName());
    GetFont()->SetColor(ATones.Background.TextColor);
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetBorderStyle(bsNone);
    FStatusBar->GetFont()->SetName(GetDefaultUIFontName());
    FStatusBar->GetFont()->SetColor(ATones.Foreground.TextColor);
    FStatusBar->SetColor(ATones.Foreground.BrushColor);
    FStatusBar->SetColorTo(clNone);
    SetOptimizePaint(true);
}

// With a caption height of 20, y = 19 gives the caption's hint and y = 20 the panel's. A caption
// without a hint falls back to the panel's, which is returned even if empty. Both objects stay
// owned by the panel.
TAdvHintInfo* STDMETHODCALLTYPE TCustomAdvPanel::GetOfficeHint(TPoint Pt)
{
    if (FCaption->GetVisible() && Pt.y < FCaption->GetHeight() && !FCaption->GetOfficeHint()->IsEmpty())
        return FCaption->GetOfficeHint();
    return FOfficeHint.get();
}

// WM_SETREDRAW is a switch, not a counter: with nested pairs the first EndUpdate already turns
// painting on again. Without a window both methods do nothing.
void TCustomAdvPanel::BeginUpdate()
{
    if (HandleAllocated())
        SendMessageW(GetHandle(), WM_SETREDRAW, FALSE, 0);
}

void TCustomAdvPanel::EndUpdate()
{
    if (!HandleAllocated())
        return;
    SendMessageW(GetHandle(), WM_SETREDRAW, TRUE, 0);
    // Painting suppressed in the meantime is not made up for by the system, so the whole panel and
    // its children are invalidated here.
    RedrawWindow(GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
}

// Only the direct parent is asked, so a panel nested deeper inside a group does not reach it. With
// any other parent, or none, nothing happens.
void TCustomAdvPanel::Synchronize()
{
    if (auto* group = dynamic_cast<TAdvPanelGroup*>(GetParent()))
        group->ChildPanelChanged(this);
}
