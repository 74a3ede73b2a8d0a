// Grids of any make: the edit handling plus the grid's own colours, found
// by published property name (a path "A.B" is property B of the object in
// property A), saved before the skin, set from the skin's palette and
// written back on removal; and the scrolling fixes a grid's thumb tracking
// needs. TacGridEhWnd adds the colours and options of grids that publish
// an "OptionsEh"-style property set.
#pragma once

#include "TacEditWnd.h"

class TacGridWnd : public TacEditWnd {
public:
    void SaveStdParams() override;
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void acWndProc(TMessage& Message) override;

    TColor IndColor = clNone;
    TColor FixedColor = clNone;
    TColor TitleColor = clNone;
    TColor EvenRowColor = clNone;
    TColor OddRowColor = clNone;
    TColor FooterColor = clNone;
    TColor GridLineColor = clNone;
    TColor TitleFontColor = clNone;
    TColor SelectionColor = clNone;
    TColor FooterCellColor = clNone;
    TColor SelectionTextColor = clNone;
    TColor GridFixedLineColor = clNone;
    TColor FixedGradientMirrorTo = clNone;
    TColor FixedGradientMirrorFrom = clNone;

protected:
    // The grid control the properties are read from, or null.
    TControl* Grid() const;
};

class TacGridEhWnd : public TacGridWnd {
public:
    void SaveStdParams() override;
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void acWndProc(TMessage& Message) override;

    bool Fixed3D = false;
    TColor DarkColor = clNone;
    TColor BrightColor = clNone;
    TColor DataHorzColor = clNone;
    TColor DataVertColor = clNone;
    TColor DataGroupColor = clNone;
    TColor CategoriesColor = clNone;
    TColor CategoriesFontColor = clNone;
    TColor RowDetailColor = clNone;
    Integer IndHorzLines = 0;
    Integer IndVertLines = 0;
    Integer InfFillStyle = 0;
    Integer TitleHorzLines = 0;
    Integer TitleFillStyle = 0;
};

// Published properties by path: "A.B" is property B of the object held in
// property A. Missing steps answer as a missing property.
bool HasPropertyPath(TObject* Instance, const String& Path);
int GetOrdPropPath(TObject* Instance, const String& Path);
void SetOrdPropPath(TObject* Instance, const String& Path, int Value);
TObject* GetObjectPropPath(TObject* Instance, const String& Path);

TacMainWnd* MakeGridHandler();
TacMainWnd* MakeGridEhHandler();
