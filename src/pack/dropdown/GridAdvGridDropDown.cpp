/*
 * Registers three callbacks through which the string grid creates, loads and rebuilds its grid
 * drop-down editor. The initializer must run before such an editor is requested, and the downcasts
 * rely on MakeEditor having created it.
 */
#include "GridAdvGridDropDown.h"
#include "AdvGridDropDownProtocol.h"

template class TGridDropDownEditor<TCustomAdvGridDropDown>;

namespace {

TAdvCustomDropDown* MakeEditor(TAdvStringGrid* Grid) { return New<TGridAdvGridDropDown>(Grid); }

void LoadEditor(TAdvCustomDropDown* Editor, const String& Text)
{
    auto* drop = static_cast<TGridAdvGridDropDown*>(Editor);
    if (TAdvStringGrid* popup = drop->GetGrid())
        popup->SetFixedRowAlways(true);
    if (drop->GetUseItems()) {
        // Empty text gives row 0; a failed search gives -1, whatever it left in row.
        int row = -1;
        String found;
        if (Text.empty())
            row = 0;
        else if (!drop->FindPrefixMatch(Text, found, row))
            row = -1;
        drop->SetItemIndex(row);
    }
    // Follows the row selection, so the cell's own text is applied last, matched or not.
    drop->SetText(Text);
    drop->SetEditorEnabled(true);
}

void RebuildEditor(TAdvCustomDropDown* Editor)
{
    auto* drop = static_cast<TGridAdvGridDropDown*>(Editor);
    drop->BeginUpdate();
    drop->EndUpdate();
}

} // namespace

void GridAdvGridDropDown_Initialize()
{
    TAdvGridDropDownHookWithRebuild hook;
    hook.Make = MakeEditor;
    hook.Load = LoadEditor;
    hook.Rebuild = RebuildEditor;
    SetAdvGridDropDownHook(hook);
}

TGridAdvGridDropDown* TAdvStringGrid::GetAdvGridDropDown()
{
    return static_cast<TGridAdvGridDropDown*>(DropDownEditorOf(edAdvGridDropDown, true));
}
