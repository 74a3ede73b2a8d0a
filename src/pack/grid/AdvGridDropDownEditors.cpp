// The grid's drop-down editors: ten wrappers over the drop-down controls,
// one key protocol among them, and the grid's side (made on first use with
// the grid's style and tones, loaded from the cell, stored back).
#include "AdvGrid.h"
#include "AdvGridDropDownProtocol.h"
#include "AdvGridEditors.h"
#include "ScopeExit.h"

// An explicit instantiation makes the compiler emit the wrapper's members for that control in this
// unit. It must come after the member definitions it is to emit.
template class TGridDropDownEditor<TAdvTrackBarDropDown>;
template class TGridDropDownEditor<TAdvMemoDropDown>;
template class TGridDropDownEditor<TAdvCalculatorDropdown>;
template class TGridDropDownEditor<TAdvTimePickerDropDown>;
template class TGridDropDownEditor<TAdvMultiColumnDropDown>;
template class TGridDropDownEditor<TAdvDetailDropDown>;
template class TGridDropDownEditor<TAdvColorPickerDropDown>;
template class TGridDropDownEditor<TAdvImagePickerDropDown>;
template class TGridDropDownEditor<TAdvControlDropDown>;

// --- the wrappers' differences -------------------------------------------------------------

void TGridCalculatorDropDown::BeforeCommit(Word Key)
{
    // Of the keys that reach this point, only Return runs CalcResult; with another commit key the
    // editor's text is left as it stands.
    if (Key == VK_RETURN)
        CalcResult();
}

TGridTimepickerDropDown::TGridTimepickerDropDown(TComponent* AOwner) : TGridDropDownEditor(AOwner)
{
    FFocusDraw = false;
}

void TGridGridDropDown::BeforeEscape()
{
    if (GetDroppedDown())
        HideDropDown(true);
}

bool TGridColorDropDown::HandlesKey(Word Key, TShiftState Shift)
{
    // While the list is down, the answer is final here: Tab, Return and Escape are claimed, and
    // for other keys the shared rule is not asked. Closed, Home is claimed on top of what the base
    // class claims.
    if (GetDroppedDown())
        return Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE;
    return Key == VK_HOME || TGridDropDownEditor::HandlesKey(Key, Shift);
}

// --- the grid's side -----------------------------------------------------------------------

namespace {

// This is a range test, so it relies on the enum order: the drop-down kinds must stay contiguous
// between these two. ForEachDropDownEditor walks the same range, and a kind added inside it also
// needs a case in DropDownEditorOf, which otherwise gives null.
bool IsDropDownKind(TEditorType e) { return e >= edTrackbarDropDown && e <= edControlDropDown; }


TAdvGridDropDownHookWithRebuild& AdvGridDropDownHook()
{
    // A function-local static is built on first use, so a library may register its hook from its
    // own static initialisation, whatever order the units are initialised in.
    static TAdvGridDropDownHookWithRebuild hook;
    return hook;
}

} // namespace

// The hook is shared by the grids of the process. A grid that has already made its editor keeps
// it: a later registration changes the Load and Rebuild that are called, not the editor.
void SetAdvGridDropDownHook(const TAdvGridDropDownHookWithRebuild& Hook) { AdvGridDropDownHook() = Hook; }

void TAdvStringGrid::SetAdvGridDropDownHook(const TAdvGridDropDownHook& Hook)
{
    // The caller's hook has just the base part. Copying it into a fresh object resets Rebuild to
    // its default, so a Rebuild registered earlier does not stay paired with the new Make and
    // Load.
    TAdvGridDropDownHookWithRebuild whole;
    static_cast<TAdvGridDropDownHook&>(whole) = Hook;
    AdvGridDropDownHook() = whole;
}

// Common setup, run once for an editor when it is made. It is hidden before it gets its parent, so
// that it does not show in the grid until ShowDropDownEditor has placed and loaded it.
void TAdvStringGrid::PrepareDropDownEditor(TAdvCustomDropDown* Editor)
{
    Editor->SetVisible(false);
    Editor->SetParent(this);
    Editor->SetComponentStyle(FStyle);
    if (FTonesSet)
        Editor->SetColorTones(FTones);
    // The grid's event is looked up at the click, so a handler assigned after the editor was made
    // still runs. The cell reported is the current one at that moment.
    Editor->OnDropDownHeaderButtonClick = [this](TObject*, int ButtonIndex) {
        if (OnDropDownHeaderButtonClick)
            OnDropDownHeaderButtonClick(this, GetCol(), GetRow(), ButtonIndex);
    };
    Editor->OnDropDownFooterButtonClick = [this](TObject*, int ButtonIndex) {
        if (OnDropDownFooterButtonClick)
            OnDropDownFooterButtonClick(this, GetCol(), GetRow(), ButtonIndex);
    };
}

// The field comes in by reference: the new editor is stored in the grid's own member, and later
// calls return that same object without preparing it again.
template <class T>
T* TAdvStringGrid::EnsureDropDownEditor(T*& Field)
{
    if (!Field) {
        Field = New<T>(this);
        PrepareDropDownEditor(Field);
    }
    return Field;
}

// Gives null while no hook with both Make and Load is registered. Nothing is stored in that case,
// so a call after a later registration can still make the editor.
TAdvCustomDropDown* TAdvStringGrid::MakeAdvGridDropDown()
{
    if (!FAdvGridDropDown && AdvGridDropDownHook().Make && AdvGridDropDownHook().Load) {
        FAdvGridDropDown = AdvGridDropDownHook().Make(this);
        PrepareDropDownEditor(FAdvGridDropDown);
    }
    return FAdvGridDropDown;
}

TGridTrackbarDropDown* TAdvStringGrid::GetTrackbarDropDown()
{
    // Must be read before EnsureDropDownEditor, which fills the field; afterwards a first call
    // looks like any other. The other getters with first-time setup depend on the same order.
    const bool made = !FTrackbarDropDown;
    EnsureDropDownEditor(FTrackbarDropDown);
    if (made)
        FTrackbarDropDown->SetEditorEnabled(true);
    return FTrackbarDropDown;
}

TGridMemoDropDown* TAdvStringGrid::GetMemoDropDown()
{
    const bool made = !FMemoDropDown;
    EnsureDropDownEditor(FMemoDropDown);
    if (made)
        FMemoDropDown->OnChange = [this](TObject*) {
            // Passes typing on to the cell while the memo is the active editor. The test keeps a
            // change of its text outside such an edit from reaching whatever cell is current.
            if (EditMode && EditControl == edMemoDropDown)
                SetEditText(GetCol(), GetRow(), FMemoDropDown->GetText());
        };
    return FMemoDropDown;
}

TGridCalculatorDropDown* TAdvStringGrid::GetCalculatorDropDown()
{
    const bool made = !FCalculatorDropDown;
    EnsureDropDownEditor(FCalculatorDropDown);
    if (made)
        FCalculatorDropDown->SetEditorEnabled(true);
    return FCalculatorDropDown;
}

TGridTimepickerDropDown* TAdvStringGrid::GetTimePickerDropDown() { return EnsureDropDownEditor(FTimePickerDropDown); }

TGridDetailPickerDropDown* TAdvStringGrid::GetDetailPickerDropDown()
{
    return EnsureDropDownEditor(FDetailPickerDropDown);
}

TGridGridDropDown* TAdvStringGrid::GetGridDropDown() { return EnsureDropDownEditor(FGridDropDown); }

TGridColorDropDown* TAdvStringGrid::GetColorPickerDropDown()
{
    const bool made = !FColorPickerDropDown;
    EnsureDropDownEditor(FColorPickerDropDown);
    if (made) {
        // The palette is filled once, at creation, so colours the host adds or removes later are
        // not reset when the editor is shown again.
        static constexpr TColor standard[16] = {clBlack, clMaroon, clGreen, clOlive, clNavy,   clPurple,
                                                clTeal,  clGray,   clSilver, clRed,  clLime,   clYellow,
                                                clBlue,  clFuchsia, clAqua, clWhite};
        FColorPickerDropDown->BeginUpdate();
        for (TColor c : standard)
            FColorPickerDropDown->GetColors()->Add()->SetColor(c);
        FColorPickerDropDown->EndUpdate();
        FColorPickerDropDown->OnSelect = [this](TObject*) { DoColorSelect(); };
    }
    return FColorPickerDropDown;
}

TGridImageDropDown* TAdvStringGrid::GetImagePickerDropDown()
{
    const bool made = !FImagePickerDropDown;
    EnsureDropDownEditor(FImagePickerDropDown);
    if (made)
        FImagePickerDropDown->OnSelect = [this](TObject*) { DoImageSelect(); };
    return FImagePickerDropDown;
}

// Reports a pick while the editor is still open. The cell is not changed here; HideDropDownEditor
// stores the colour and raises OnColorSelected.
void TAdvStringGrid::DoColorSelect()
{
    if (OnColorSelect && FColorPickerDropDown)
        OnColorSelect(this, GetCol(), GetRow(), FColorPickerDropDown->GetSelectedColor(),
                      FColorPickerDropDown->GetColorValueText());
}

void TAdvStringGrid::DoImageSelect()
{
    if (OnImageSelect && FImagePickerDropDown)
        OnImageSelect(this, GetCol(), GetRow(), FImagePickerDropDown->GetItemIndex());
}

TGridControlDropDown* TAdvStringGrid::GetControlDropDown() { return EnsureDropDownEditor(FControlDropDown); }

// With Make false this is a plain lookup that creates nothing and gives null for an editor not yet
// used. With Make true the result can still be null: for a kind outside the list, or for
// edAdvGridDropDown without a hook.
TAdvCustomDropDown* TAdvStringGrid::DropDownEditorOf(TEditorType Kind, bool Make)
{
    switch (Kind) {
    case edTrackbarDropDown: return Make ? GetTrackbarDropDown() : FTrackbarDropDown;
    case edMemoDropDown: return Make ? GetMemoDropDown() : FMemoDropDown;
    case edCalculatorDropDown: return Make ? GetCalculatorDropDown() : FCalculatorDropDown;
    case edTimePickerDropDown: return Make ? GetTimePickerDropDown() : FTimePickerDropDown;
    case edDetailDropDown: return Make ? GetDetailPickerDropDown() : FDetailPickerDropDown;
    case edGridDropDown: return Make ? GetGridDropDown() : FGridDropDown;
    case edAdvGridDropDown: return Make ? MakeAdvGridDropDown() : FAdvGridDropDown;
    case edColorPickerDropDown: return Make ? GetColorPickerDropDown() : FColorPickerDropDown;
    case edImagePickerDropDown: return Make ? GetImagePickerDropDown() : FImagePickerDropDown;
    case edControlDropDown: return Make ? GetControlDropDown() : FControlDropDown;
    default: return nullptr;
    }
}

// Visits editors that already exist, so applying a change to them does not create the unused ones.
void TAdvStringGrid::ForEachDropDownEditor(const std::function<void(TAdvCustomDropDown*)>& Action)
{
    for (int k = edTrackbarDropDown; k <= edControlDropDown; ++k)
        if (TAdvCustomDropDown* editor = DropDownEditorOf(static_cast<TEditorType>(k), false))
            Action(editor);
}

// False means the kind is not a drop-down and the caller must look elsewhere; true means it was
// dealt with here, even if no editor could be shown. The displayed column serves for the edit
// text, the real column RC for properties, graphics and colours.
bool TAdvStringGrid::ShowDropDownEditor(int ACol, int ARow, const TRect& R, TColor EditorColor)
{
    if (!IsDropDownKind(EditControl))
        return false;
    // One pixel less than the cell each way: a cell from left 10 to right 110 gives an editor 99
    // wide.
    const int W = R.right - R.left - 1;
    const int H = R.bottom - R.top - 1;
    const int RC = RealColIndex(ACol);
    const String text = GetEditText(ACol, ARow);
    TAdvCustomDropDown* editor = DropDownEditorOf(EditControl, true);
    // No grid drop-down library registered: the kind has no editor.
    if (!editor)
        return true;
    EditMode = true;
    editor->GetDropDownHeader()->Assign(FControlLook->GetDropDownHeader());
    editor->GetDropDownFooter()->Assign(FControlLook->GetDropDownFooter());
    editor->SetComponentStyle(FStyle);
    // These three kinds get their properties after they are loaded and visible; the others get
    // them before, so that their values are loaded into an editor already set up.
    const bool propLate = EditControl == edGridDropDown || EditControl == edAdvGridDropDown ||
                          EditControl == edControlDropDown;
    const bool pickers = EditControl == edColorPickerDropDown || EditControl == edImagePickerDropDown;
    if (!propLate)
        DoGetEditorProp(RC, ARow, FEditLink);
    editor->SetBounds(R.left, R.top, 0, 0);
    editor->SetEnabled(true);
    editor->SetBorderStyle(bsNone);
    editor->SetBounds(R.left, R.top, W, H);

    switch (EditControl) {
    case edTrackbarDropDown:
        // Text that is not a whole number counts as 0: " 12 " gives 12, "abc" gives 0.
        FTrackbarDropDown->SetPosition(StrToIntDef(Trim(text), 0));
        break;
    case edMemoDropDown:
        FMemoDropDown->SetText(text);
        break;
    case edTimePickerDropDown:
    case edDetailDropDown:
    case edControlDropDown:
        editor->SetText(text);
        editor->SetEditorEnabled(true);
        break;
    case edGridDropDown: {
        TAdvMultiColumnDropDown* drop = FGridDropDown;
        // An empty cell starts on the first item. The text is set after the index, so the cell's
        // own text has the last word over what choosing an item may have put there.
        drop->SetItemIndex(text.empty() ? 0 : drop->GetItemIndex(text));
        drop->SetText(text);
        drop->SetEditorEnabled(true);
        break;
    }
    case edAdvGridDropDown:
        AdvGridDropDownHook().Load(editor, text);
        break;
    case edColorPickerDropDown: {
        TGridColorDropDown* drop = FColorPickerDropDown;
        drop->BeginUpdate();
        drop->EndUpdate();
        // The starting colour is the shape's for a shape cell, else the cell's brush colour if it
        // has one, else the grid's colour.
        TColor colour = GetColor();
        if (TCellGraphic* graphic = GetCellGraphic(RC, ARow); graphic && graphic->GetCellType() == ctShape)
            colour = GetShapeColor(RC, ARow);
        else if (GetCellBrushColor(RC, ARow) != clNone)
            colour = GetCellBrushColor(RC, ARow);
        drop->SetSelectedColor(colour);
        break;
    }
    case edImagePickerDropDown: {
        TGridImageDropDown* drop = FImagePickerDropDown;
        TCellGraphic* graphic = GetCellGraphic(RC, ARow);
        if (graphic && (graphic->GetCellType() == ctImageList || graphic->GetCellType() == ctDataImage)) {
            drop->SetImages(FGridImages);
            // Filled from the grid's images just when the list is empty, so items the host
            // supplied are kept and a second edit adds no duplicates.
            if (drop->GetItems()->Count() == 0 && FGridImages)
                for (int i = 0; i < FGridImages->Count(); ++i)
                    drop->GetItems()->Add()->SetImageIndex(i);
            // An image-list cell keeps its index in the graphic, a data-image cell in its text:
            // "3" gives 3, while empty or non-numeric text gives -1.
            const int index =
                graphic->GetCellType() == ctImageList ? graphic->GetCellIndex() : StrToIntDef(Trim(text), -1);
            drop->SetImageIndex(index);
        }
        break;
    }
    default:
        editor->SetText(text);
        break;
    }
    if (!pickers)
        editor->SetColor(EditorColor);
    editor->SetVisible(true);
    if (propLate) {
        DoGetEditorProp(RC, ARow, FEditLink);
        if (EditControl == edGridDropDown) {
            FGridDropDown->BeginUpdate();
            FGridDropDown->EndUpdate();
        } else if (EditControl == edAdvGridDropDown && AdvGridDropDownHook().Rebuild) {
            AdvGridDropDownHook().Rebuild(editor);
        }
    }
    if (editor->CanFocus())
        editor->SetFocus();
    // The character that opened the edit is posted, not sent, so the editor receives it from the
    // message queue after this method has finished loading and focusing it. Zero means there is
    // none to pass on.
    if (FStartEditChar != 0 && editor->HandleAllocated())
        PostMessageW(editor->GetHandle(), WM_CHAR, FStartEditChar, 0);
    EditCtrl = editor;
    if (EditControl == edDetailDropDown) {
        TAdvDetailDropDown* drop = FDetailPickerDropDown;
        // The comparison is exact, and the first of several equal captions wins. Without a match
        // the item index is left alone.
        for (int i = 0; i < drop->GetItems()->Count(); ++i)
            if (drop->GetItems()->GetItem(i)->GetCaption() == text) {
                drop->SetItemIndex(i);
                break;
            }
    }
    if (FMouseActions->GetDirectComboDrop())
        editor->ShowDropDown();
    if (EditControl == edMemoDropDown) {
        FMemoDropDown->SetSelStart(0);
        FMemoDropDown->SetSelLength(0);
    }
    return true;
}

// Stores the editor's value and hides it. False means another kind of editor; true with nothing
// stored means no edit was running.
bool TAdvStringGrid::HideDropDownEditor(int ACol, int ARow)
{
    if (!IsDropDownKind(EditControl))
        return false;
    TAdvCustomDropDown* editor = DropDownEditorOf(EditControl, false);
    if (!editor || !EditMode)
        return true;
    // Cleared before anything is stored or hidden, so that a nested call, for instance from the
    // focus change below, returns at the test above and does not store twice.
    EditMode = false;
    if (EditControl == edColorPickerDropDown) {
        TColor colour = FColorPickerDropDown->GetSelectedColor();
        String value = FColorPickerDropDown->GetColorValueText();
        if (OnColorSelected)
            OnColorSelected(this, ACol, ARow, colour, value);
        // The cell gets both the value's text and the colour, the latter in its shape if it has
        // one, else in its brush.
        StoreEditText(ACol, ARow, value);
        if (TCellGraphic* graphic = GetCellGraphic(ACol, ARow); graphic && graphic->GetCellType() == ctShape)
            SetShapeColor(ACol, ARow, colour);
        else
            SetCellBrushColor(ACol, ARow, colour);
    } else if (EditControl == edImagePickerDropDown) {
        int index = FImagePickerDropDown->GetImageIndex();
        if (OnImageSelected)
            OnImageSelected(this, ACol, ARow, index);
        // The index goes back to where ShowDropDownEditor read it from. A cell without a graphic
        // stores nothing.
        if (TCellGraphic* graphic = GetCellGraphic(ACol, ARow)) {
            if (graphic->GetCellType() == ctImageList)
                graphic->SetCellIndex(index);
            else if (graphic->GetCellType() == ctDataImage)
                StoreEditText(ACol, ARow, IntToStr(index));
        }
    } else {
        StoreEditText(ACol, ARow, editor->GetText());
    }
    // Focus must be examined before the editor is hidden, as hiding takes it away. IsChild covers
    // an inner window of the editor holding it. The grid takes focus back just in that case, so a
    // user who has moved to another control stays there.
    const HWND focus = GetFocus();
    const bool hadFocus = editor->HandleAllocated() && focus &&
                          (focus == editor->GetHandle() || IsChild(editor->GetHandle(), focus));
    editor->SetVisible(false);
    editor->SetEnabled(false);
    if (hadFocus && CanFocus())
        SetFocus();
    return true;
}
