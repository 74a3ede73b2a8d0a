// The drop-down edit control: the value between prefix and suffix, the
// caption label, the edit rectangle beside the button, borders and focus.
#include "AdvDropDown.h"
#include "GdiHandles.h"
#include "ImgList.h"
#include "PlatformProbe.h"
#include <algorithm>

namespace {

// A canvas lent a DC for the length of one drawing.
class TLentCanvas {
public:
    // The canvas borrows the DC and never owns it. Callers declare the TWindowDC first, so by
    // reverse destruction order the canvas lets go before the DC is released.
    explicit TLentCanvas(HDC DC) : canvas_(New<TCanvas>()) { canvas_->SetHandle(DC); }
    // Detaching the handle here keeps the dying canvas from holding on to a DC that belongs to the
    // caller.
    ~TLentCanvas() { canvas_->SetHandle(nullptr); }
    TLentCanvas(const TLentCanvas&) = delete;
    TLentCanvas& operator=(const TLentCanvas&) = delete;
    TCanvas* operator->() const { return canvas_.get(); }
    TCanvas* get() const { return canvas_.get(); }

private:
    TOwned<TCanvas> canvas_;
};

// Draws a ring one pixel wide and shrinks R by that pixel on each side, so that a second call with
// the same R lands directly inside the first. The brush keeps the colour afterwards.
void FrameOnce(TCanvas* Canvas, TRect& R, TColor Color)
{
    Canvas->GetBrush()->SetColor(Color);
    Canvas->FrameRect(R);
    InflateRect(&R, -1, -1);
}

// A bevel counts as a border even when the border style is bsNone. SetEditRect and UpdateLayout
// both ask here, so the text rectangle and the button position follow the same answer.
bool HasBorder(TAdvCustomDropDown* Edit)
{
    return Edit->GetBorderStyle() != bsNone || Edit->GetBevelKind() != bkNone;
}

} // namespace

TAdvCustomDropDown::TAdvCustomDropDown(TComponent* AOwner)
    : TCustomMaskEdit(AOwner),
      FDropDownHeader(New<THeaderAppearance>(this)),
      FButtonAppearance(New<TAdvButtonAppearance>()),
      FDropDownFooter(New<TFooterAppearance>(this)),
      FLabelFont(New<TFont>())
{
    SetBounds(GetLeft(), GetTop(), 200, 21);
}

// Setup that goes through the control's own methods happens here and not in the constructor,
// because during construction a virtual call would not reach the overrides of a descendant.
void TAdvCustomDropDown::AfterConstruction()
{
    TCustomMaskEdit::AfterConstruction();
    // In the form designer no popup is created, so FDropDownForm can be null and the methods here
    // test it before use.
    if (!ComponentState().Contains(csDesigning))
        CreateDropDownForm();
    CreateDropDownButton();
    ControlStyle.Exclude(csSetCaption);
    SetReadOnly(false);
    SetText(String());
    // SetText has just stored its result in FOldText, which for a numeric edit type is "0" and not
    // empty, so the clearing has to come after it.
    FOldText.clear();
    FDropDownHeader->OnChange = [this](TObject* s) { HeaderChanged(s); };
    FDropDownHeader->OnButtonsChanged = [this](TObject* s) { HeaderChanged(s); };
    FDropDownFooter->OnChange = [this](TObject* s) { FooterChanged(s); };
    FDropDownFooter->OnButtonsChanged = [this](TObject* s) { FooterChanged(s); };
    const TPlatformProbe& probe = PlatformProbe();
    // True from Windows 5.1 upwards: 5.0 fails on the minor number, 5.1 passes, and 6.0 passes on
    // the major number alone.
    FIsWinXP = probe.WindowsMajor > 5 || (probe.WindowsMajor == 5 && probe.WindowsMinor > 0);
    // Visual styles need version 6 of the common controls. This records which library version is
    // loaded, not whether a style is active.
    FIsThemed = probe.ComCtlMajor > 5;
    SetSelectionColorStyle(scOffice2007);
    SetComponentStyle(tsOffice2007Luna);
    FLabelFont->OnChange = [this](TObject* s) { LabelFontChanged(s); };
}

void TAdvCustomDropDown::BeforeDestruction()
{
    // The popup goes first, hidden and cut loose: its deactivation would
    // otherwise call back into an editor that is half gone.
    if (FDropDownForm) {
        FDropDownForm->SetAdvDropDown(nullptr);
        FDropDownForm->OnHide = nullptr;
        FDropDownForm->OnDestroy = nullptr;
        if (FDropDownForm->HandleAllocated())
            ShowWindow(FDropDownForm->Handle(), SW_HIDE);
        // The field is cleared before the form is freed, so that code running during Free already
        // sees an editor without a popup instead of a half-destroyed one.
        TDropDownForm* form = FDropDownForm;
        FDropDownForm = nullptr;
        form->Free();
    }
    FDroppedDown = false;
    TCustomMaskEdit::BeforeDestruction();
}

TAdvCustomDropDown::~TAdvCustomDropDown() = default;

// IUnknown is answered with the IPackStyle pointer: both interfaces bring their own IUnknown base,
// and COM identity requires the same pointer on every request. An unknown interface sets the
// output to null before E_NOINTERFACE is returned.
HRESULT STDMETHODCALLTYPE TAdvCustomDropDown::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IPackStyle))
        *ppv = static_cast<IPackStyle*>(this);
    else if (riid == __uuidof(IPackTones))
        *ppv = static_cast<IPackTones*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

Cardinal TAdvCustomDropDown::GetVersionNr() const
{
    return (1u << 24) | (4u << 16) | (1u << 8) | 1u;
}

String TAdvCustomDropDown::GetVersion() const
{
    const Cardinal v = GetVersionNr();
    return IntToStr(v >> 24) + L"." + IntToStr((v >> 16) & 0xFF) + L"." + IntToStr((v >> 8) & 0xFF) + L"." +
           IntToStr(v & 0xFF);
}

// Does nothing if the button exists, so a repeated call neither makes a second button nor loses
// the first.
void TAdvCustomDropDown::CreateDropDownButton()
{
    if (FButton)
        return;
    FButton = New<TDropDownEditButton>(this);
    FButton->SetParent(this);
    FButton->OnClick = [this](TObject* s) { DropDownButtonClick(s); };
    if (ComponentState().Contains(csDesigning))
        FButton->SetColor(clBtnFace);
    UpdateDropDownButton();
}

void TAdvCustomDropDown::UpdateDropDownButton()
{
    if (!FButton)
        return;
    // The container keeps its own width; it has to be this one.
    FButton->SetButtonWidth(FButtonWidth);
    // The height of 17 and the current position are only a start; UpdateLayout later fits the
    // button to the size and border of the edit.
    FButton->SetBounds(FButton->GetLeft(), FButton->GetTop(), FButtonWidth, 17);
    FButton->SetVisible(true);
    FButton->SetFocusControl(this);
}

// ---------------------------------------------------------------------------
// Text.

String TAdvCustomDropDown::GetText() const
{
    // The window text holds prefix, value and suffix together, and this undoes what WriteValue put
    // there. With prefix "$" and suffix " kg", "$12 kg" becomes "12". The prefix goes first, so
    // the suffix is compared only with what is left of the text.
    String s = TCustomMaskEdit::GetTextBuf();
    if (!FPrefix.empty() && s.compare(0, FPrefix.size(), FPrefix) == 0)
        s.erase(0, FPrefix.size());
    // Only a suffix that is there: a raw text written for a grid cell has none.
    if (!FSuffix.empty() && s.size() >= FSuffix.size() &&
        s.compare(s.size() - FSuffix.size(), FSuffix.size(), FSuffix) == 0)
        s.erase(s.size() - FSuffix.size());
    return s;
}

void TAdvCustomDropDown::WriteValue(const String& Value)
{
    // The qualified call bypasses this class's SetText, which would format the value again and
    // come back here without end. FOldText and the modified flag stay as they were; SetText sets
    // them itself.
    TControl::SetText(FPrefix + Value + FSuffix);
}

void TAdvCustomDropDown::SetText(const String& Value)
{
    String v = Value;
    // The empty value is replaced before the formatting below, so an emptied float field with a
    // precision of 2 shows a zero with two decimals rather than nothing.
    if (v.empty() && (FEditType == etNumeric || FEditType == etFloat || FEditType == etMoney || FEditType == etHex))
        v = L"0";
    if (FPrecision > 0 && !v.empty() && v != L"Error") {
        // Money groups thousands; every other type formats only a number.
        const bool money = FEditType == etMoney;
        // The format string is built from the precision: 2 gives "%.2n" for money and "%.2f"
        // otherwise. Text that is not recognised as a number in the other types is kept as typed.
        if (money || FEditType == etFloat || DetectNumberKind(v) <= nkFloat)
            v = ::Format(String(L"%.") + IntToStr(FPrecision) + (money ? L"n" : L"f"),
                       {static_cast<double>(TextToFloat(v))});
    }
    if (FEditType == etHex)
        v = AnsiUpperCase(v);
    WriteValue(v);
    // The value is remembered after formatting and without prefix and suffix, so it compares
    // directly with GetText. Clearing the modified flag makes an assignment from code not count as
    // an edit by the user.
    FOldText = v;
    SetModifiedFlag(false);
}

void TAdvCustomDropDown::SelectionRange(int& Start, int& End)
{
    DWORD s = 0, e = 0;
    // The positions are fetched through pointers because the message's return value has only 16
    // bits for each of them. They count in the whole window text, prefix included.
    SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    Start = static_cast<int>(s);
    End = static_cast<int>(e);
}

void TAdvCustomDropDown::SetSelection(int Start, int End)
{
    SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(Start), static_cast<LPARAM>(End));
}

void TAdvCustomDropDown::SelectAll()
{
    // The length is that of the value alone. Without prefix and suffix the first selection is
    // already right; otherwise it is replaced by one of the same length that starts at Lp(), which
    // leaves the suffix outside.
    const int lv = static_cast<int>(GetText().size());
    SetSelection(0, lv);
    int start = 0, end = 0;
    SelectionRange(start, end);
    if ((!FPrefix.empty() && start < Lp()) || !FSuffix.empty())
        SetSelection(Lp(), Lp() + lv);
}

void TAdvCustomDropDown::SelectAfterDecimal()
{
    const String v = GetText();
    const size_t p = v.find(FormatSettings.DecimalSeparator);
    // The position is found in the value without its prefix, so Lp() is added before it goes to
    // the window. For "12.50" with a point as separator p is 2 and the caret goes to 3 + Lp(),
    // behind the point. Without a separator it goes to the start of the value.
    const int caret = p == String::npos ? Lp() : static_cast<int>(p) + 1 + Lp();
    SetSelection(caret, caret);
}

void TAdvCustomDropDown::SelectBeforeDecimal()
{
    const String v = GetText();
    const size_t p = v.find(FormatSettings.DecimalSeparator);
    // As in SelectAfterDecimal but without the extra step: for "12.50" the caret lands at 2 +
    // Lp(), directly in front of the separator.
    const int caret = p == String::npos ? Lp() : static_cast<int>(p) + Lp();
    SetSelection(caret, caret);
}

// ---------------------------------------------------------------------------
// Properties.

void TAdvCustomDropDown::SetDropDownWidth(int Value)
{
    if (Value == FDropDownWidth)
        return;
    FDropDownWidth = Value;
    // A width set from code discards the stored user width; -1 is the same mark that
    // ResetUserDropDownSize writes.
    FUserDropDownWidth = -1;
}

void TAdvCustomDropDown::SetDropDownHeight(int Value)
{
    // A negative height is ignored and leaves both the height and the stored user height
    // unchanged.
    if (Value == FDropDownHeight || Value < 0)
        return;
    FDropDownHeight = Value;
    FUserDropDownHeight = -1;
}

void TAdvCustomDropDown::ResetUserDropDownSize()
{
    FUserDropDownWidth = -1;
    FUserDropDownHeight = -1;
}

TSize TAdvCustomDropDown::GetDropDownSize() const
{
    // The fixed size counts only when both sides are set. With a width of 300 and a height of 0
    // the whole size is taken from the popup, or failing that from the hosted control, and the 300
    // is not used.
    if (FDropDownWidth != 0 && FDropDownHeight != 0)
        return {FDropDownWidth, FDropDownHeight};
    if (FDropDownForm)
        return {FDropDownForm->GetWidth(), FDropDownForm->GetHeight()};
    if (FControl)
        return {FControl->GetWidth(), FControl->GetHeight()};
    return {0, 0};
}

void TAdvCustomDropDown::SetDropDownButtonWidth(int Value)
{
    // Without a button the new width is not stored either, so the button has to be created before
    // this is called.
    if (!FButton || Value == FButtonWidth)
        return;
    FButtonWidth = Value;
    FButton->SetButtonWidth(Value);
    // Only a button with a window is laid out again here.
    if (FButton->HandleAllocated())
        UpdateLayout();
}

void TAdvCustomDropDown::SetDropDownButtonHint(const String& Value)
{
    if (Value == FButtonHint)
        return;
    FButtonHint = Value;
    if (FButton) {
        FButton->SetHint(Value);
        // An empty hint also switches the hint display off.
        FButton->SetShowHint(!Value.empty());
    }
}

void TAdvCustomDropDown::SetDropDownButtonGlyph(TBitmap* Value)
{
    if (FButton)
        FButton->SetGlyph(Value);
}

void TAdvCustomDropDown::SetDropDownEnabled(bool Value)
{
    FDropDownEnabled = Value;
    if (FButton)
        FButton->SetEnabled(Value);
}

void TAdvCustomDropDown::SetEditorEnabled(bool Value)
{
    FEditorEnabled = Value;
    // Without csDoubleClicks the second click of a pair arrives as another single click, so quick
    // clicking on a control that cannot be typed in still counts click by click.
    if (Value)
        ControlStyle.Include(csDoubleClicks);
    else
        ControlStyle.Exclude(csDoubleClicks);
}

void TAdvCustomDropDown::SetBorderColor(TColor Value)
{
    if (Value == FBorderColor)
        return;
    FBorderColor = Value;
    Invalidate();
    // The button is a child window, and WS_CLIPCHILDREN keeps the repaint of the edit out of its
    // area, so it has to be invalidated separately.
    if (FButton)
        FButton->GetSpeedButton()->Invalidate();
}

void TAdvCustomDropDown::SetDisabledBorder(bool Value)
{
    if (Value == FDisabledBorder)
        return;
    FDisabledBorder = Value;
    Invalidate();
}

void TAdvCustomDropDown::SetImages(TCustomImageList* Value)
{
    // The list belongs to someone else. The free notification makes its destruction arrive in
    // Notification, which clears the pointer; the old list is signed off first.
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TAdvCustomDropDown::SetControl(TControl* Value)
{
    if (Value == FControl)
        return;
    if (FControl)
        FControl->RemoveFreeNotification(this);
    FControl = Value;
    if (Value)
        Value->FreeNotification(this);
    // At design time the control stays where the designer put it; PlaceControl runs only in the
    // running program. Notification calls it as well once the control is gone.
    if (!ComponentState().Contains(csDesigning))
        PlaceControl();
}

void TAdvCustomDropDown::SetFocusControl(TWinControl* Value)
{
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TAdvCustomDropDown::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomMaskEdit::Notification(AComponent, Operation);
    // While the editor itself is being destroyed nothing is updated, since repainting or placing a
    // control would work on an object that is being taken down.
    if (Operation != opRemove || ComponentState().Contains(csDestroying))
        return;
    // The tests are separate and not an else chain, because one component can fill several roles,
    // for example FControl and FFocusControl, and every pointer to it has to be cleared.
    if (AComponent == FImages) {
        FImages = nullptr;
        Invalidate();
    }
    if (AComponent == FControl) {
        FControl = nullptr;
        PlaceControl();
    }
    if (AComponent == FFocusControl)
        FFocusControl = nullptr;
    if (AComponent == FLabel)
        FLabel = nullptr;
    if (AComponent == FButton)
        FButton = nullptr;
    if (AComponent == FDropDownForm)
        FDropDownForm = nullptr;
}

void TAdvCustomDropDown::Assign(TPersistent* Source)
{
    auto* src = dynamic_cast<TAdvCustomDropDown*>(Source);
    // A source of another class, or null, is left to the base class, which decides whether it can
    // be assigned.
    if (!src) {
        TCustomMaskEdit::Assign(Source);
        return;
    }
    // Most values go straight into the fields, without the checks and repaints of the setters. The
    // text itself is not copied.
    FFocusDraw = src->FFocusDraw;
    FForceShadow = src->FForceShadow;
    FDropDownEnabled = src->FDropDownEnabled;
    FDropDownColor = src->FDropDownColor;
    FDropDownColorTo = src->FDropDownColorTo;
    FDropDownGradient = src->FDropDownGradient;
    FDropDownBorderColor = src->FDropDownBorderColor;
    FDropDownBorderWidth = src->FDropDownBorderWidth;
    FDropDownShadow = src->FDropDownShadow;
    FDropDownWidth = src->FDropDownWidth;
    FDropDownHeight = src->FDropDownHeight;
    FDropDownSizeable = src->FDropDownSizeable;
    FEditType = src->FEditType;
    FReturnIsTab = src->FReturnIsTab;
    FLengthLimit = src->FLengthLimit;
    FPrecision = src->FPrecision;
    FPrefix = src->FPrefix;
    FSuffix = src->FSuffix;
    FDefaultHandling = src->FDefaultHandling;
    FCanUndo = src->FCanUndo;
    FExcelStyleDecimalSeparator = src->FExcelStyleDecimalSeparator;
    FValidChars = src->FValidChars;
    FSigned = src->FSigned;
    FAutoThousandSeparator = src->FAutoThousandSeparator;
    FButtonAppearance->Assign(src->FButtonAppearance.get());
    FDropDownHeader->Assign(src->FDropDownHeader.get());
    FDropDownFooter->Assign(src->FDropDownFooter.get());
    FDropPosition = src->FDropPosition;
    FFlat = src->FFlat;
    // The setter is used here because the width also has to reach this editor's own button and the
    // layout, not just the field.
    SetDropDownButtonWidth(src->FButtonWidth);
    SetDropDownButtonHint(src->FButtonHint);
    FEditorEnabled = src->FEditorEnabled;
    if (FButton && src->FButton) {
        FButton->SetGlyph(src->FButton->GetGlyph());
        FButton->SetButtonCaption(src->FButton->GetButtonCaption());
    }
    FEtched = src->FEtched;
    // Going through SetImages registers the free notification for this editor too; copying the
    // bare pointer would leave it dangling once the list is freed.
    SetImages(src->FImages);
    FSelectionColorStyle = src->FSelectionColorStyle;
    FSelectionColor = src->FSelectionColor;
    FSelectionColorTo = src->FSelectionColorTo;
}

void TAdvCustomDropDown::WriteExtraValues(TWriter& Writer) const
{
    // The names and their integer form have to match ReadExtraValue, which reads them back. The
    // numbers are the enum values, so reordering either enum changes the meaning of stored forms.
    Writer.WritePropName(L"SelectionColorStyle");
    Writer.WriteInteger(FSelectionColorStyle);
    Writer.WritePropName(L"PackStyle");
    Writer.WriteInteger(FPackStyle);
}

bool TAdvCustomDropDown::ReadExtraValue(const String& Name, TReader& Reader)
{
    if (Name == L"SelectionColorStyle") {
        const Integer v = Reader.ReadInteger();
        // The range is checked before the cast, because a damaged form could otherwise put a value
        // into the field that no enumerator has. The field is set directly, so reading does not
        // run SetSelectionColorStyle.
        if (v < scCustom || v > scWindows7)
            throw EReadError(L"Invalid property value");
        FSelectionColorStyle = static_cast<TSelectionColorStyle>(v);
        return true;
    }
    if (Name == L"PackStyle") {
        const Integer v = Reader.ReadInteger();
        if (v < tsOffice2003Blue || v > tsOffice2016Black)
            throw EReadError(L"Invalid property value");
        FPackStyle = static_cast<TPackStyle>(v);
        return true;
    }
    // False tells the caller that the name is not handled here and its value has not been read
    // from the stream.
    return false;
}

// ---------------------------------------------------------------------------
// Window, layout and label.

void TAdvCustomDropDown::CreateParams(TCreateParams& Params)
{
    TCustomMaskEdit::CreateParams(Params);
    // A multi-line edit honours the formatting rectangle.
    Params.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
}

void TAdvCustomDropDown::CreateWnd()
{
    // A newly created window starts with the default formatting rectangle, so it is set again
    // after each creation. The label can now also be measured, because the parent has a window by
    // this point.
    TCustomMaskEdit::CreateWnd();
    SetEditRect();
    UpdateLabel();
}

void TAdvCustomDropDown::SetEditRect()
{
    if (!HandleAllocated())
        return;
    RECT r{};
    SendMessageW(Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    r.bottom = GetClientHeight() + 1;
    // Space for the button and three more pixels stay free on the right. With a client width of
    // 196 and a button of 17 the text ends at 176.
    r.right = GetClientWidth() - FButtonWidth - 3;
    if (HasBorder(this)) {
        r.left = 1;
        r.top = 1;
    } else {
        r.left = 2;
        r.top = 3;
    }
    // FEditRect keeps the rectangle before the shift below, so without Ctl3D it differs from the
    // one sent to the window by one pixel on the left.
    FEditRect = r;
    // The flat frame sits one pixel closer to the text than the sunken edge.
    if (!GetCtl3D())
        ++r.left;
    // This message does not repaint the edit, unlike EM_SETRECT. UpdateLayout follows it with
    // Invalidate.
    SendMessageW(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

int TAdvCustomDropDown::GetMinHeight()
{
    TEXTMETRICW screen{}, own{};
    TWindowDC dc(nullptr);
    // The DC still has its default font here, so this measures the system's font; the edit's own
    // font is selected only for the second measurement. The inner block puts the old font back
    // before the DC is released.
    GetTextMetricsW(dc.Get(), &screen);
    {
        TSelectObject font(dc.Get(), GetFont()->GetHandle());
        GetTextMetricsW(dc.Get(), &own);
    }
    // The text height plus a quarter of the smaller of the two heights. With an own font of 13 and
    // a system font of 16 that is 13 + 3 = 16 pixels.
    return own.tmHeight + std::min(screen.tmHeight, own.tmHeight) / 4;
}

void TAdvCustomDropDown::UpdateLayout()
{
    // The margin is used for both the right edge and the height of the button: 4 with a border, 2
    // without, and 3 for a flat control whatever its border.
    int m = HasBorder(this) ? 4 : 2;
    if (FFlat)
        m = 3;
    const int c = GetCtl3D() ? 0 : 2;
    if (GetHeight() < GetMinHeight()) {
        SetHeight(GetMinHeight());
    } else if (FButton) {
        // New-style controls keep the button inside the sunken edge, whether
        // or not a visual style draws them.
        if (FIsThemed && GetCtl3D() && HasBorder(this))
            FButton->SetBounds(GetWidth() - FButtonWidth - m - c, FFlat ? 2 : 0, FButtonWidth, GetHeight() - m);
        else
            FButton->SetBounds(GetWidth() - FButtonWidth - c, 1, FButtonWidth, GetHeight() - 2);
        SetEditRect();
    }
    Invalidate();
}

void TAdvCustomDropDown::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomMaskEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The label is a sibling in the same parent, not a child of the edit, so it does not move
    // along by itself.
    if (FLabel && FLabel->GetParent())
        UpdateLabel();
}

void TAdvCustomDropDown::SetParent(TWinControl* AParent)
{
    TCustomMaskEdit::SetParent(AParent);
    if (FLabel) {
        // The label changes parent before UpdateLabel runs, because its caption is measured on the
        // parent's window and its position counts in the parent's coordinates.
        FLabel->SetParent(AParent);
        UpdateLabel();
    }
}

void TAdvCustomDropDown::Loaded()
{
    TCustomMaskEdit::Loaded();
    // Taken before UpdateLabel, which uses this flag to choose between the edit's font and
    // FLabelFont.
    FParentFnt = GetParentFont();
    SetEditRect();
    UpdateLayout();
    if (FButton)
        FButton->SetEnabled(GetEnabled());
    if (FLabel && !FLabelAlwaysEnabled)
        FLabel->SetEnabled(GetEnabled());
    UpdateLabel();
    if (GetParentFont())
        FLabelFont->Assign(GetFont());
}

String TAdvCustomDropDown::GetLabelCaption() const
{
    return FLabel ? FLabel->GetCaption() : String();
}

void TAdvCustomDropDown::SetLabelCaption(const String& Value)
{
    // The label is created by the first caption, even an empty one. Until then the label setters
    // only store their values, since UpdateLabel returns without a label, and this method applies
    // them afterwards.
    if (!FLabel) {
        FLabel = New<TLabel>(this);
        FLabel->SetParent(GetParent());
        FLabel->SetFocusControl(this);
        FLabel->SetFont(FLabelFont.get());
        FLabel->OnClick = [this](TObject*) { DoLabelClick(); };
        FLabel->OnDblClick = [this](TObject*) { DoLabelDblClick(); };
        FLabel->SetParentFont(GetParentFont());
    }
    FLabel->SetCaption(Value);
    UpdateLabel();
}

void TAdvCustomDropDown::SetLabelPosition(TLabelPosition Value)
{
    FLabelPosition = Value;
    UpdateLabel();
}

void TAdvCustomDropDown::SetLabelMargin(int Value)
{
    FLabelMargin = Value;
    UpdateLabel();
}

void TAdvCustomDropDown::SetLabelTransparent(bool Value)
{
    FLabelTransparent = Value;
    UpdateLabel();
}

void TAdvCustomDropDown::SetLabelFont(TFont* Value)
{
    // While the edit follows its parent's font, the given font is ignored and only the label is
    // refreshed.
    if (!GetParentFont())
        FLabelFont->Assign(Value);
    UpdateLabel();
}

void TAdvCustomDropDown::LabelFontChanged(TObject*)
{
    UpdateLabel();
    // A label font changed by hand in the designer ends the link to the parent's font. While a
    // form is loading the change comes from the stored values and must not do that.
    if (ComponentState().Contains(csDesigning) && !ComponentState().Contains(csLoading))
        SetParentFont(false);
}

void TAdvCustomDropDown::DoLabelClick()
{
    if (OnLabelClick)
        OnLabelClick(this);
}

void TAdvCustomDropDown::DoLabelDblClick()
{
    if (OnLabelDblClick)
        OnLabelDblClick(this);
}

void TAdvCustomDropDown::UpdateLabel()
{
    if (!FLabel)
        return;
    FLabel->SetTransparent(FLabelTransparent);
    FLabel->SetFont(FParentFnt ? GetFont() : FLabelFont.get());
    // The width is measured from the caption with the label's font. It stays 0 while the parent
    // has no window; CreateWnd runs this method again when there is one.
    int w = 0;
    if (FLabel->GetParent() && FLabel->GetParent()->HandleAllocated()) {
        TWindowDC dc(FLabel->GetParent()->Handle());
        TSelectObject font(dc.Get(), FLabel->GetFont()->GetHandle());
        RECT r{0, 0, 1000, 255};
        const String caption = FLabel->GetCaption();
        DrawTextW(dc.Get(), caption.c_str(), static_cast<int>(caption.size()), &r, DT_CALCRECT | DT_HIDEPREFIX);
        w = r.right;
    }
    const int l = GetLeft(), t = GetTop(), wd = GetWidth(), h = GetHeight();
    const int lw = FLabel->GetWidth(), lh = FLabel->GetHeight(), m = FLabelMargin;
    // Centres the label on the edit, whichever of the two is larger. With the edit at 100 and 21
    // high, a label of 13 starts at 104, and one of 31 starts at 95 and sticks out evenly on both
    // sides.
    const int vCentre = lh < h ? t + (h - lh) / 2 : t - (lh - h) / 2;
    const int hCentre = lw < wd ? l + (wd - lw) / 2 : l - (lw - wd) / 2;
    int top = t, left = l;
    switch (FLabelPosition) {
    case lpLeftTop: top = t; left = l - w - m; break;
    case lpLeftCenter: top = vCentre; left = l - w - m; break;
    case lpLeftBottom: top = t + h - lh; left = l - w - m; break;
    case lpTopLeft: top = t - lh - m; left = l; break;
    case lpBottomLeft: top = t + h + m; left = l; break;
    // In this and the next two cases the margin runs from the edit's left edge to the left edge of
    // the label, not to its right. Labels of different length then line up on the left, but the
    // margin has to include room for the caption.
    case lpLeftTopLeft: top = t; left = l - m; break;
    case lpLeftCenterLeft: top = vCentre; left = l - m; break;
    case lpLeftBottomLeft: top = t + h - lh; left = l - m; break;
    case lpTopCenter: top = t - lh - m; left = hCentre; break;
    case lpBottomCenter: top = t + h + m; left = hCentre; break;
    case lpRightTop: top = t; left = l + wd + m; break;
    case lpRightCenter: top = vCentre; left = l + wd + m; break;
    case lpRighBottom: top = t + h - lh; left = l + wd + m; break;
    case lpTopRight: top = t - lh - m; left = l + wd - lw; break;
    case lpBottomRight: top = t + h + m; left = l + wd - lw; break;
    }
    FLabel->SetBounds(left, top, lw, lh);
    FLabel->SetVisible(GetVisible());
}

// ---------------------------------------------------------------------------
// Borders and the focused look without typing.

bool TAdvCustomDropDown::IsHot()
{
    if (ComponentState().Contains(csDesigning))
        return false;
    return FMouseInControl || (Screen && Screen->ActiveControl() == this);
}

void TAdvCustomDropDown::UpdateButtonFocus()
{
    if (!FButton)
        return;
    // In the designer nothing is ever hot, so the button follows the enabled state there.
    FButton->GetSpeedButton()->SetFocused(ComponentState().Contains(csDesigning) ? GetEnabled() : IsHot());
}

void TAdvCustomDropDown::DrawBorders()
{
    if (!HandleAllocated())
        return;
    // An enabled control that is not flat and has no colours of its own keeps the border Windows
    // has drawn. A disabled one goes on, because DrawControlBorder may frame it in silver.
    if (GetEnabled() && !FFlat && FBorderColor == clNone && FFocusBorderColor == clNone)
        return;
    TWindowDC dc(Handle(), true);
    DrawControlBorder(dc.Get());
    UpdateButtonFocus();
}

void TAdvCustomDropDown::DrawControlBorder(HDC DC)
{
    if (ComponentState().Contains(csDesigning))
        return;
    RECT wr{};
    GetWindowRect(Handle(), &wr);
    // The rectangle has the size of the whole window and starts at 0,0, so the DC has to cover the
    // frame as well as the client area. The first case below that applies decides the border.
    TRect r(0, 0, wr.right - wr.left, wr.bottom - wr.top);
    TLentCanvas canvas(DC);
    const bool focused = Focused();
    if (!GetEnabled() && FIsThemed && FDisabledBorder) {
        FrameOnce(canvas.get(), r, clSilver);
        return;
    }
    if (FBorderColor != clNone) {
        if (!focused || FFocusBorderColor == clNone)
            FrameOnce(canvas.get(), r, FBorderColor);
        return;
    }
    if (FFocusBorderColor != clNone) {
        if (focused)
            FrameOnce(canvas.get(), r, FFocusBorderColor);
        return;
    }
    if (IsHot()) {
        // BF_ADJUST shrinks r by the edge just drawn, so the frame in the button colour goes
        // directly inside it.
        DrawEdge(DC, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        FrameOnce(canvas.get(), r, clBtnFace);
    } else {
        const TColor parentColor = GetParent() ? GetParent()->GetBrush()->GetColor() : clBtnFace;
        // Two rings in the parent's colour cover the same two pixels that the hot look uses, so
        // the border vanishes into the background when the mouse and the focus are elsewhere.
        FrameOnce(canvas.get(), r, parentColor);
        FrameOnce(canvas.get(), r, parentColor);
    }
}

void TAdvCustomDropDown::PaintEditArea()
{
    // Stands in for the missing caret: a focused edit that cannot be typed in shows its value
    // highlighted, as a drop-down list does. In all other cases the edit's own painting stays.
    if (FEditorEnabled || !HandleAllocated() || !Focused() || ComponentState().Contains(csDesigning) ||
        !FFocusDraw)
        return;
    TWindowDC dc(Handle());
    TLentCanvas canvas(dc.Get());
    canvas->GetPen()->SetColor(clBlack);
    canvas->GetBrush()->SetColor(clHighlight);
    // The box stops short of the button. With a width of 200 and a button of 17 it runs from 2 to
    // 182, and the text inside it from 4 to 179.
    TRect r(2, 2, GetWidth() - FButtonWidth - 1, GetHeight() - 2);
    canvas->Rectangle(r);
    r.left += 2;
    r.right -= 3;
    TSelectObject font(dc.Get(), GetFont()->GetHandle());
    SetTextColor(dc.Get(), ColorToRGB(clHighlightText));
    SetBkMode(dc.Get(), TRANSPARENT);
    // GetText leaves out prefix and suffix, so the highlighted box shows the bare value.
    const String value = GetText();
    DrawTextW(dc.Get(), value.c_str(), static_cast<int>(value.size()), &r, DT_SINGLELINE | DT_VCENTER);
}
