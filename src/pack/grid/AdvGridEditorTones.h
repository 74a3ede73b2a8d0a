// The grid's colour tones on the buttons of its in-place editors. The
// editors are made on first use, so the grid tones those it has when the
// tones are set and each later one when it is made.
#pragma once

#include "AdvStyleIF.h"

class TGridEditBtn;
class TGridSpin;
class TGridCombo;
class TGridDatePicker;

void ApplyEditorTones(TGridEditBtn* Editor, const TColorTones& Tones);
void ApplyEditorTones(TGridSpin* Editor, const TColorTones& Tones);
// The combo's border takes the grid's own colour.
void ApplyEditorTones(TGridCombo* Editor, const TColorTones& Tones, TColor GridColor);
void ApplyEditorTones(TGridDatePicker* Editor, const TColorTones& Tones);

// The platform flags the grid hands its in-place editors when it makes
// them: the system's version, not whether a visual style is active now
// (the editors ask that themselves when they paint).
bool EditorIsWinXP();
// Windows Vista or later with common controls 6.
bool EditorIsVista();
