// Value controls painted from the skin: track bars (channel, ticks and
// thumb from the skin's track-bar section and its images) and up-down
// controls (two buttons from the up-down button sections, with the skin's
// arrow glyphs or drawn arrows). The up-down handler also serves as the
// scroller of skinned tab controls.
#pragma once

#include <vector>
#include "acHandlerHooks.h"
#include "acSBUtils.h"

enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };

class TacTrackWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;

    void AC_WMPaint(TMessage& Message);
    bool IsVertical() const;
    void PrepareCache();
    void PaintBody();
    void PaintBar();
    void PaintThumb();
    TRect ChannelRect() const;
    TRect ThumbRect() const;
    TTickMark TickMarks() const;
    TTickStyle TickStyle() const;
    // The thumb's image state: 1 while the mouse button is down over the control.
    int Mode() const { return bMousePressed ? 1 : 0; }
    // The tick positions along the channel (x for horizontal bars, y for
    // vertical ones), from the channel and thumb as the control has them.
    std::vector<int> TicksArray();
    int TickCount() const;
    int TickPos(int Index) const;
    void PaintTicksHor();
    void PaintTicksVer();
    void PaintTick(TPoint P, bool Horz);

    int TickHeight = 4;
    bool bMousePressed = false;
    double iStep = 0;
};

class TacSpinWnd : public TacMainWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;

    void AC_WMPaint(TMessage& Message);
    void PrepareCache();
    bool IsVertical() const;

    int lOffset = 0;
    int Btn1State = 0;
    int Btn2State = 0;
    bool bMousePressed = false;
};

// The tick positions of Count ticks on a channel: the distance between them
// (channel length less thumb length) / (Count - 1), each rounded to the
// nearest pixel (ties to even) from the channel start plus half the thumb.
// Fewer than two ticks: one at the channel start.
std::vector<int> TrackTickPositions(int Count, int ChannelStart, int ChannelLength, int ThumbLength, double& Step);
