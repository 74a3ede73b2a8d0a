// When the grid's editors complete typed text from the lookup items.
#pragma once

// Completion follows typing: it runs on the release of a key whose press
// changed the text. A key that types nothing (a caret key, a modifier) would
// otherwise complete the text before the caret and drop what follows it.
class TLookupTyping {
public:
    void KeyWentDown() { FChanged = false; }
    void TextChanged() { FChanged = true; }
    // Whether the key now released changed the text; asked once per release.
    bool KeyTyped()
    {
        const bool changed = FChanged;
        FChanged = false;
        return changed;
    }

private:
    bool FChanged = false;
};
