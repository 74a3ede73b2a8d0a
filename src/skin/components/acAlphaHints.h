// Hint templates and the alpha hints component. A template is a font and up
// to four PNG pictures with alpha (one per corner at which the pointer
// sits), each sliced into corners, edges and centre by border widths, with
// shadow sizes and client margins. One template travels in the "AShh"
// stream; DefaultHintTemplate is built at start-up around the picture in
// the resource "ACHINT".
//
// The stream reader takes untrusted files: it reads into a template of its
// own and adds it to Templates only when the whole stream was good, checking
// every count against the bytes left before it allocates anything.
#pragma once

#include "Graphics.h"
#include "acPNG.h"
#include "acProviderServices.h"
#include "Forms.h"
#include "acntTypes.h"
#include "sConst.h"
#include <functional>

enum TacBorderDrawMode { dmRepeat, dmStretch };
enum TacHintAlign { haHorzCenter, haVertCenter };
enum TacMousePosition { mpLeftTop, mpLeftBottom, mpRightTop, mpRightBottom };

class TacHintImage;
class TacHintTemplate;
class TFrame;
class TacHintTemplates;
namespace acAlphaHints {
class TsAlphaHints;
}

// Sizes in a template stream beyond this (a screen rectangle's reach) make
// the stream corrupt; negative sizes read as 0.
constexpr Integer MaxHintImageSize = 32767;
// The longest font name a stream carries, in bytes.
constexpr Integer MaxHintFontNameBytes = 63;

class TacBordersSizes : public TPersistent {
public:
    explicit TacBordersSizes(TacHintImage* AOwner) : FOwner(AOwner) {}
    Integer GetTop() const { return FTop < 0 ? 0 : FTop; }
    Integer GetLeft() const { return FLeft < 0 ? 0 : FLeft; }
    Integer GetRight() const { return FRight < 0 ? 0 : FRight; }
    Integer GetBottom() const { return FBottom < 0 ? 0 : FBottom; }
    void SetTop(Integer Value) { SetField(FTop, Value); }
    void SetLeft(Integer Value) { SetField(FLeft, Value); }
    void SetRight(Integer Value) { SetField(FRight, Value); }
    void SetBottom(Integer Value) { SetField(FBottom, Value); }
    void SetValues(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom);
    TRect AsRect() const { return TRect(GetLeft(), GetTop(), GetRight(), GetBottom()); }

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    void SetField(Integer& Field, Integer Value);
    Integer FTop = 0, FLeft = 0, FRight = 0, FBottom = 0;
    TacHintImage* FOwner = nullptr;
};

class TacBorderDrawModes : public TPersistent {
public:
    explicit TacBorderDrawModes(TacHintImage* AOwner) : FOwner(AOwner) {}
    TacBorderDrawMode GetTop() const { return FTop; }
    TacBorderDrawMode GetLeft() const { return FLeft; }
    TacBorderDrawMode GetRight() const { return FRight; }
    TacBorderDrawMode GetCenter() const { return FCenter; }
    TacBorderDrawMode GetBottom() const { return FBottom; }
    void SetTop(TacBorderDrawMode Value) { SetField(FTop, Value); }
    void SetLeft(TacBorderDrawMode Value) { SetField(FLeft, Value); }
    void SetRight(TacBorderDrawMode Value) { SetField(FRight, Value); }
    void SetCenter(TacBorderDrawMode Value) { SetField(FCenter, Value); }
    void SetBottom(TacBorderDrawMode Value) { SetField(FBottom, Value); }

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    void SetField(TacBorderDrawMode& Field, TacBorderDrawMode Value);
    TacBorderDrawMode FTop = dmStretch, FLeft = dmStretch, FRight = dmStretch, FCenter = dmStretch,
                      FBottom = dmStretch;
    TacHintImage* FOwner = nullptr;
};

class TacHintImage : public TPersistent {
public:
    explicit TacHintImage(TacHintTemplate* AOwner);
    ~TacHintImage() override;

    Integer GetOffsetHorz() const { return FOffsetHorz; }
    void SetOffsetHorz(Integer Value);
    Integer GetOffsetVert() const { return FOffsetVert; }
    void SetOffsetVert(Integer Value);
    Integer GetImageHeight() const { return FImage->GetEmpty() ? 0 : FImage->GetHeight(); }
    Integer GetImageWidth() const { return FImage->GetEmpty() ? 0 : FImage->GetWidth(); }
    TPNGGraphic* GetImage() const { return FImage.get(); }
    // Takes the picture and derives the borders from its size.
    void SetImage(TBitmap* Value);
    TacBorderDrawModes* GetBorderDrawModes() const { return FBorderDrawModes.get(); }
    TacBordersSizes* GetClientMargins() const { return FClientMargins.get(); }
    TacBordersSizes* GetBordersWidths() const { return FBordersWidths.get(); }
    TacBordersSizes* GetShadowSizes() const { return FShadowSizes.get(); }
    // The PNG file bytes the picture was loaded from (empty for an assigned picture).
    TMemoryStream* GetImageData() const { return FImageData.get(); }

    // Half the picture's size (less one) as border widths and client margins.
    void ImageChanged();
    // Reloads the picture from the stored PNG bytes.
    void StreamChanged();
    // Stored bytes or a picture.
    bool HasPicture() const { return FImageData->GetSize() > 0 || !FImage->GetEmpty(); }
    // The component the template belongs to, or null.
    acAlphaHints::TsAlphaHints* Component() const;
    void Changed();

    // Its properties in a component stream, each name after Prefix (such as
    // "ImageDefault."); "ImgData" holds the stored PNG bytes exactly and is
    // always written, the picture itself only while there are none.
    void WriteProperties(TWriter& Writer, const String& Prefix) const;
    // Name without the prefix; False for a name it does not know.
    bool ReadProperty(TReader& Reader, const String& Name);

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    Integer FOffsetHorz = 0;
    Integer FOffsetVert = 0;
    TOwned<TacBordersSizes> FShadowSizes;
    TOwned<TacBordersSizes> FClientMargins;
    TOwned<TacBordersSizes> FBordersWidths;
    TOwned<TacBorderDrawModes> FBorderDrawModes;
    TacHintTemplate* FOwner = nullptr;
    TOwned<TPNGGraphic> FImage;
    TOwned<TMemoryStream> FImageData;
};

class TacHintTemplate : public TCollectionItem {
public:
    // Collection may be null: a template of its own (the default one, or
    // one being read).
    explicit TacHintTemplate(TCollection* Collection);
    ~TacHintTemplate() override;

    TacHintImage* GetImageDefault() const { return FImageDefault.get(); }
    TacHintImage* GetImg_LeftBottom() const { return FImageLeftBottom.get(); }
    TacHintImage* GetImg_RightBottom() const { return FImageRightBottom.get(); }
    TacHintImage* GetImg_RightTop() const { return FImageRightTop.get(); }
    // The picture for a pointer corner.
    TacHintImage* ImageFor(TacMousePosition Position) const;
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value);
    TacHintAlign GetHintAlign() const { return FHintAlign; }
    void SetHintAlign(TacHintAlign Value) { FHintAlign = Value; }
    const String& GetName() const { return FName; }
    void SetName(const String& Value) { FName = Value; }
    // True while Img_LeftBottom holds neither stored bytes nor a picture.
    bool SingleImageUsed() const { return !FImageLeftBottom->HasPicture(); }

    acAlphaHints::TsAlphaHints* Component() const;

    // Its properties in a component stream (the pictures' after their names).
    void WriteProperties(TWriter& Writer) const;
    bool ReadProperty(TReader& Reader, const String& Name);

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    TOwned<TacHintImage> FImageDefault;
    TOwned<TacHintImage> FImageRightTop;
    TOwned<TacHintImage> FImageLeftBottom;
    TOwned<TacHintImage> FImageRightBottom;
    TOwned<TFont> FFont;
    String FName;
    TacHintAlign FHintAlign = haHorzCenter;
};

class TacHintTemplates : public TCollection {
public:
    explicit TacHintTemplates(acAlphaHints::TsAlphaHints* AOwner);
    TacHintTemplate* Add() { return static_cast<TacHintTemplate*>(TCollection::Add()); }
    TacHintTemplate* Items(int Index) const { return static_cast<TacHintTemplate*>(GetItem(Index)); }
    acAlphaHints::TsAlphaHints* Hints() const { return FOwner; }
    // The collection value of a component stream.
    void WriteItems(TWriter& Writer) const;
    // Replaces the items by the stream's; a bad value raises EReadError.
    void ReadItems(TReader& Reader);

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    acAlphaHints::TsAlphaHints* FOwner = nullptr;
};

// Built at start-up around "ACHINT"; null before and after.
extern TacHintTemplate* DefaultHintTemplate;

// The template stream of one template, built in memory; nothing written
// for a null template.
void WriteHintTemplate(TacHintTemplate* Template, TStream* Stream);
// Reads a whole "AShh" stream (from position 0) into Template. A wrong
// magic answers False and leaves Template alone; a cut or corrupt stream
// raises EReadError, and Template may then hold part of it.
bool ReadHintTemplate(TStream* Stream, TacHintTemplate* Template);

namespace acAlphaHints {

class TsAlphaHints;
class TacCustomHintWindow;
class TsShowTimer;

enum TacHintState { hsNormal, hsInit };

// A hint shown by code from a record: content size, screen place, caption,
// the control it belongs to and a picture beside the caption.
struct TacShowHintData {
    Integer Width = 0;
    Integer Height = 0;
    TPoint Position;
    String Caption;
    TControl* Control = nullptr;
    TBitmap* Image = nullptr;
    TacSide ImageAlignment = asLeft;
};

// The handler may change the text and the hint information, or answer a
// frame (which the component then owns) whose controls become the content.
using TacShowHintEvent = std::function<void(String& HintStr, bool& CanShow, THintInfo& HintInfo, TFrame*& Frame)>;
using TacMeasureEvent =
    std::function<void(TControl* Sender, const String& HintStr, const THintInfo& HintInfo, Integer& NewWidth,
                       Integer& NewHeight)>;
using TacPaintEvent = std::function<void(TControl* Sender, const String& HintStr, const THintInfo& HintInfo,
                                         const TRect& ARect, TBitmap* ABmp, bool& DefaultDraw)>;

// The borderless, layered, top-most window that shows a hint's picture; it
// never takes activation and the mouse falls through it.
class TacHintDisplayForm : public TacGlowForm {
public:
    using TacGlowForm::TacGlowForm;
    // The picture carries its own alpha: no system shadow under it.
    bool OwnAlpha = true;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
};

// The hints component: templates, the application's hint handler and the
// state that the hint windows and the show animation share.
class TsAlphaHints : public ::TsAlphaHints {
public:
    explicit TsAlphaHints(TComponent* AOwner);
    ~TsAlphaHints() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;
    // Into another hints component: its templates become copies of these,
    // then the chosen template's name and the look and behaviour settings.
    void AssignTo(TPersistent* Dest) override;

    bool Active() const override { return FActive; }
    void SetActive(bool Value);
    THintWindow* HintWindow() const override;

    // Shows a hint at the control (anchored to its upper middle).
    void ShowHint(TControl* TheControl, const String& HintText, int HideTime);
    // Shows a hint at a screen point; over another control than the last
    // hinted one every earlier hint goes first.
    void ShowHint(const TPoint& Position, const String& HintText, int HideTime) override;
    void ShowHint(const TacShowHintData& ShowHintData, int HideTime);
    void HideHint();
    void HideAll();
    void RepaintHint();
    // Stops and frees a running show animation.
    void KillTimer();
    // A running show animation is brought to its end state at once.
    void FinishAnimation();

    TacHintTemplates* GetTemplates() const { return FTemplates.get(); }
    Integer GetTemplateIndex() const { return FTemplateIndex; }
    void SetTemplateIndex(Integer Value) { FTemplateIndex = Value; }
    const String& GetTemplateName() const { return FTemplateName; }
    // Chooses the first template of that name, ignoring case (-1 when none).
    void SetTemplateName(const String& Value);
    // The template at TemplateIndex, else DefaultHintTemplate.
    TacHintTemplate* CurrentTemplate() const;

    bool GetAutoAlignment() const { return FAutoAlignment; }
    void SetAutoAlignment(bool Value);
    bool GetAnimated() const { return FAnimated; }
    void SetAnimated(bool Value) { FAnimated = Value; }
    Integer GetMaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(Integer Value) { FMaxWidth = Value; }
    TAlignment GetTextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TAlignment Value) { FTextAlignment = Value; }
    bool GetHTMLMode() const { return FHTMLMode; }
    void SetHTMLMode(bool Value) { FHTMLMode = Value; }
    Integer GetPauseHide() const { return FPauseHide; }
    void SetPauseHide(Integer Value);
    const String& GetSkinSection() const { return FSkinSection; }
    void SetSkinSection(const String& Value) { FSkinSection = Value; }
    bool GetUseSkinData() const { return FUseSkinData; }
    void SetUseSkinData(bool Value) { FUseSkinData = Value; }
    TacMousePosition GetDefaultMousePos() const { return FDefaultMousePos; }
    void SetDefaultMousePos(TacMousePosition Value) { FDefaultMousePos = Value; }
    bool IsHintShowing() const { return HintShowing; }

    // The template stream of CurrentTemplate (Stream is truncated first).
    void SaveToStream(TMemoryStream* AStream);
    // Adds the stream's template to Templates and answers it. A wrong magic
    // says "Unknown file format" and answers null; a cut or corrupt stream
    // raises EReadError. Either way Templates is then unchanged.
    TacHintTemplate* LoadFromStream(TStream* AStream);
    // Written to a temporary file beside FileName, which then replaces it:
    // a failed write leaves the old file as it was.
    void SaveToFile(const String& FileName);
    // The loaded template is named after the file, up to its first ".".
    TacHintTemplate* LoadFromFile(const String& FileName);

    // The component as a form stream holds it: its published properties,
    // the templates with their pictures' bytes. Reading runs Loaded at the
    // end; a bad stream raises EReadError and leaves Templates as it was.
    void WriteComponent(TStream* Stream);
    void ReadComponent(TStream* Stream);

    void Changed();
    void InitTemplate();
    // The anchor point on the hinted control's edge (AutoAlignment only).
    void CheckAutoHintPos();
    // HideTime 0 polls every 300 ms until the mouse leaves the hinted control.
    void StartHideTimer(int HideTime);
    void StartCheckTimer();
    // The application's hint handler.
    void OnShowHintApp(String& HintStr, bool& CanShow, THintInfo& HintInfo);
    // The control the hint belongs to; watched, so that freeing it clears it.
    void SetHintTimeCtrl(TControl* Value);
    TControl* GetHintTimeCtrl() const { return HintTimeCtrl; }
    // Frees the frame the show event gave (no hint counts as showing then).
    void FreeHintFrame();
    // Runs OnShowHint with the hint frame; a frame it answers is scaled to
    // the skin manager's scale and watched, so that freeing it elsewhere
    // clears it.
    void RunShowHintEvent(String& HintStr, bool& CanShow, THintInfo& HintInfo);
    // Shows Bmp (null: an empty picture) in Wnd at Alpha; Position null keeps its place.
    void ShowPicture(TacHintDisplayForm* Wnd, TBitmap* Bmp, Byte Alpha, const TPoint* Position);

    TNotifyEvent OnChange;
    TacShowHintEvent OnShowHint;
    TNotifyEvent OnHideHint;
    TacMeasureEvent OnMeasure;
    TacPaintEvent OnPaint;

    // State shared with the hint windows and the show animation.
    TacShowHintData TmpShowData;
    TPoint FHintPos{-1, -1};
    TPoint FHintLocation;
    TRect NewBounds;
    TOwned<TBitmap> FCacheBmp;
    TOwned<TBitmap> OldAlphaBmp;
    double Blend = 0;
    TacHintState State = hsNormal;
    THintInfo CurrentHintInfo;
    // The frame the show event answered, shown as the hint's content.
    TFrame* HintFrame = nullptr;
    TOwned<TacHintDisplayForm> AnimWindow;
    TOwned<TacHintDisplayForm> NewWindow;
    TOwned<TsShowTimer> ShowTimer;
    TOwned<TacThreadedTimer> HideTimer;
    TOwned<TacThreadedTimer> CheckTimer;
    bool HintCreating = false;
    bool HintShowing = false;
    // The alpha last given to the display window.
    Byte DisplayAlpha = 0;
    Integer FOldHintPause = 0;
    // True while the application's hint pause is lowered by a show animation.
    bool HintPauseChanged = false;

protected:
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // Becomes (or stops being) the application's hint provider.
    void UpdateProvider();
    // Hides everything, frees the timers and windows, gives back the
    // application's hint provider and hint pause (once).
    void TearDown();
    void InstallHandlers();
    void RestoreHintPause();
    // Measures the component's own hint window for Text.
    TRect MeasureOwnHint(const String& Text, int MaxWidth);
    TacCustomHintWindow* OwnHintWindow();

    Integer FMaxWidth = 120;
    Integer FPauseHide = 5000;
    bool FAnimated = true;
    bool FHTMLMode = false;
    bool FAutoAlignment = false;
    TAlignment FTextAlignment = taCenter;
    TacMousePosition FDefaultMousePos = mpLeftTop;
    bool FActive = true;
    bool FUseSkinData = false;
    Integer FTemplateIndex = -1;
    String FTemplateName;
    String FSkinSection;
    TOwned<TacHintTemplates> FTemplates;
    TControl* HintTimeCtrl = nullptr;
    TacCustomHintWindow* FHintWindow = nullptr;   // owned as a component
    bool FShowing = false;                        // inside one of the ShowHint forms
    bool FHandlersInstalled = false;
    bool FHidePolls = false;
    bool FTornDown = false;
};

// The hint window of the skin's hint section. The class library's window has
// no content of its own: the picture is shown in the component's display
// window, which the show animation fades in and glides.
class TacCustomHintWindow : public THintWindow {
public:
    explicit TacCustomHintWindow(TComponent* AOwner);
    ~TacCustomHintWindow() override;

    void ActivateHint(RECT Rect, const String& AHint) override;
    RECT CalcHintRect(int MaxWidth, const String& AHint, void* AData) override;
    TacHintDisplayForm* CreateHintWindow(const TRect& R);
    // Keeps the hint on the monitor: moves Rect and answers the pointer corner.
    TacMousePosition GetArrowPos(TRect& Rect, TacMousePosition mPos);
    void UpdateWnd(int w, int h);
    void OnCloseHint();
    virtual void CreateAlphaBmp(int Width, int Height);
    virtual void DoDestroy();
    // The shadow margins around the hint's body (left, top, right, bottom).
    TRect ShadowMargins() const;

    String Text;
    TOwned<TBitmap> BodyBmp;
    TOwned<TBitmap> MaskBmp;
    TOwned<TBitmap> AlphaBmp;
    Integer BGIndex = -1;
    Integer SkinIndex = -1;
    Integer BorderIndex = -1;
    TacMousePosition FMousePos = mpLeftTop;

protected:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;
    void Paint() override {}
    // The content size of the hint (text, record or measure event).
    TRect MeasureContent(int MaxWidth, const String& AHint);
    // The text or record inside the client rectangle of the picture.
    void PaintContent(TBitmap* Bmp, const TRect& ClientRect);
    // The hint frame's visible controls painted into Bmp at ClientRect.
    void PaintFrame(TFrame* Frame, TBitmap* Bmp, const TRect& ClientRect);
    // Applies a region made for this window; the region is the system's
    // once the call succeeds.
    void ApplyRegion(TRegionHandle Region);

private:
    bool destroyed_ = false;
};

// The hint window of hint templates.
class TacPngHintWindow : public TacCustomHintWindow {
public:
    using TacCustomHintWindow::TacCustomHintWindow;
    RECT CalcHintRect(int MaxWidth, const String& AHint, void* AData) override;
    void CreateAlphaBmp(int Width, int Height) override;
    void DoDestroy() override;
};

// Fades the new picture in over 20 steps of 12 ms and, when the display
// window stands elsewhere, glides it there while cross-fading the old
// picture out.
class TsShowTimer : public TacThreadedTimer {
public:
    explicit TsShowTimer(TComponent* AOwner);
    void Init(TacCustomHintWindow* HintForm, int w, int h);
    void IntOnTimer(TObject* Sender);
    // The end state: the new picture at full level at NewBounds.
    void Finish();

    double x = 0, y = 0, dx = 0, dy = 0, StepB = 0;
    Integer HintWidth = 0, HintHeight = 0, Step = 0, StepCount = 20, Transparency = 0;
    TRect SrcRect;
    TacCustomHintWindow* CurrentHintForm = nullptr;
    // The picture being faded in (the hint window's may go first).
    TOwned<TBitmap> Picture;
};

// The component that shows the hints, or null.
TsAlphaHints* CurrentHints();
// The last hint window created or shown, or null.
extern TacCustomHintWindow* CurrentHintWindow;
// Chosen by InitTemplate.
extern TacHintTemplate* TemplateInUse;
extern TacHintImage* ImageInUse;
// True when the current component draws from the skin's hint section.
bool Skinned();

} // namespace acAlphaHints

void acAlphaHints_Initialize();
void acAlphaHints_Finalize();
