// When the grid's editors complete typed text from the lookup items.
#pragma once

#include "Controls.h"
#include "Graphics.h"

// Completion follows typing: it runs on the release of a key that put text
// in, a typed character or a paste. Any other change of the text is no
// typing: a caret key or a modifier would complete the text before the
// caret and drop what follows it, and a cut or an undo would have the part
// just taken away put back. Typing completes only the cell it went into: a
// key that moves the edit on (Enter, Tab, a character that fills the cell)
// is released in the next cell's editor, whose text nobody typed.
class TLookupTyping {
public:
    void KeyWentDown() { FState = sIdle; }
    // The key's character goes into the text (a control character, such as
    // Backspace, Ctrl+X or Ctrl+Z, types nothing; Ctrl+V pastes).
    void CharGoesIn(wchar_t Ch, TPoint Cell)
    {
        if ((Ch >= L' ' && Ch != 0x7F) || Ch == 0x16)
            PasteGoesIn(Cell);
    }
    void PasteGoesIn(TPoint Cell)
    {
        FState = sTyping;
        FCell = Cell;
    }
    void TextChanged()
    {
        if (FState == sTyping)
            FState = sTyped;
    }
    // Whether the key now released typed text into the cell now edited;
    // asked once per release.
    bool KeyTyped(TPoint Cell)
    {
        const bool typed = FState == sTyped && FCell == Cell;
        FState = sIdle;
        return typed;
    }

private:
    enum { sIdle, sTyping, sTyped } FState = sIdle;
    TPoint FCell;
};

// Shift+Insert pastes as Ctrl+V does, but the platform's edit works it
// itself, past the editor's own paste (its filter, its events and the
// completion); the editors send themselves the paste instead.
inline bool IsPasteChord(Word Key, TShiftState Shift)
{
    return Key == VK_INSERT && Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
}
