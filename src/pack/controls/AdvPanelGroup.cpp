// The panel group: arranging its child panels, its scroll bar, and making,
// moving and removing panels.
//
// The group's own list (FPanels) may hold panels that others own; a freed
// panel leaves the list through its free notification, so that nothing
// touches it again.
#include "AdvPanel.h"
#include "ScopeExit.h"
#include <algorithm>

// FDefaultPanel holds the settings that NewPanel applies to each panel it makes.
TAdvPanelGroup::TAdvPanelGroup(TComponent* AOwner) : TAdvPanel(AOwner), FDefaultPanel(New<TAdvPanelSettings>())
{
    ControlStyle << csAcceptsControls;
    // Without csSetCaption the caption does not follow the component's name when that is set.
    ControlStyle >> csSetCaption;
    // Composition makes double buffering unnecessary from Vista on.
    SetDoubleBuffered(!IsWindowsVistaOrLater());
    FScrollBar = New<TScrollBar>(nullptr);
    FScrollBar->SetKind(sbVertical);
    // Hidden until UpdateScrollBar finds more content than room.
    FScrollBar->SetVisible(false);
    FScrollBar->SetAlign(alRight);
    FScrollBar->SetPosition(0);
    FScrollBar->SetLargeChange(20);
    FScrollBar->SetSmallChange(2);
    FScrollBar->SetTabStop(false);
    FScrollBar->OnScroll = [this](TObject*, TScrollCode code, int& pos) { ScrollBarScroll(code, pos); };
    // The parent comes last, so the bar's kind, alignment and steps are in place before it joins
    // the group.
    FScrollBar->SetParent(this);
}

TAdvPanelGroup::~TAdvPanelGroup() = default;

// Runs the fitting at design time only; at run time the group's layout passes size the panel.
void TCustomAdvPanel::CreateWnd()
{
    TCustomPanel::CreateWnd();
    auto* group = dynamic_cast<TAdvPanelGroup*>(GetParent());
    if (!group || !ComponentState().Contains(csDesigning))
        return;
    // A panel dropped into a group spans it across the stacking direction;
    // through the size setters, so that the expanded extent follows.
    if (group->GetGroupStyle() == gsVertical) {
        SetWidth(group->GetWidth() - 2 * group->GetHorzPadding());
        SetLeft(group->GetHorzPadding());
        if (GetTop() < group->GetVertPadding())
            SetTop(group->GetVertPadding());
    } else {
        SetHeight(group->GetHeight() - 2 * group->GetVertPadding());
        SetTop(group->GetVertPadding());
        if (GetLeft() < group->GetHorzPadding())
            SetLeft(group->GetHorzPadding());
    }
}

void TAdvPanelGroup::BeforeDestruction()
{
    // The group's panels go first, while the free notifications that keep
    // the list right still reach it (the inherited teardown drops them).
    std::vector<TCustomAdvPanel*> panels = std::move(FPanels);
    // Freeing a panel calls back into Notification, which erases from FPanels. The loop walks the
    // moved-out local list instead, so its iterators stay valid, and clear() puts the member in a
    // known empty state.
    FPanels.clear();
    for (TCustomAdvPanel* panel : panels)
        panel->Free();
    TAdvPanel::BeforeDestruction();
}

// Tested by the scroll, bar and arrange routines, which can still be called while the group is
// being torn down.
bool TAdvPanelGroup::Gone() const
{
    return ComponentState().Contains(csDestroying);
}

// Matches by address alone, so a component that is not in the list simply removes nothing. The
// remaining panels keep their indices; RemovePanel renumbers for itself.
void TAdvPanelGroup::Notification(TComponent* AComponent, TOperation Operation)
{
    TAdvPanel::Notification(AComponent, Operation);
    if (Operation == opRemove)
        FPanels.erase(std::remove(FPanels.begin(), FPanels.end(), AComponent), FPanels.end());
}

void TAdvPanelGroup::SetColumns(int Value)
{
    // FColumns is a divisor in ArrangeVertical and ContentExtent, so zero must not get in.
    if (Value <= 0)
        return;
    FColumns = Value;
    // The bar comes first because the column width depends on whether it is visible; the second
    // update fits it to the panels as arranged.
    UpdateScrollBar();
    Arrange();
    UpdateScrollBar();
}

void TAdvPanelGroup::SetGroupStyle(TGroupStyle Value)
{
    if (!StoreChanged(FGroupStyle, Value))
        return;
    // Turns the bar to the new direction before the layout reads its width or height.
    UpdateScrollBar();
    Arrange();
}

void TAdvPanelGroup::SetHorzPadding(int Value)
{
    if (StoreChanged(FHorzPadding, Value))
        Arrange();
}

void TAdvPanelGroup::SetVertPadding(int Value)
{
    if (StoreChanged(FVertPadding, Value))
        Arrange();
}

// The value becomes the bar's small change, and Wheel moves by twice that: a delta of 10 scrolls
// 20 pixels per wheel step.
void TAdvPanelGroup::SetMouseWheelDelta(int Value)
{
    if (StoreChanged(FMouseWheelDelta, Value))
        FScrollBar->SetSmallChange(Value);
}

void TAdvPanelGroup::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TAdvPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Compares the size that the inherited call really set, so a mere move does not rearrange. The
    // new size is stored before Arrange, so a nested call with the same size stops here.
    if (GetWidth() != FOldWidth || GetHeight() != FOldHeight) {
        FOldWidth = GetWidth();
        FOldHeight = GetHeight();
        Arrange();
    }
}

// The inherited call has to come first: Arrange does nothing while csLoading is set.
void TAdvPanelGroup::Loaded()
{
    TAdvPanel::Loaded();
    // One pixel out and back forces a resize and leaves the width as it was. Naming TControl
    // bypasses the panel's own width setter.
    TControl::SetWidth(GetWidth() + 1);
    TControl::SetWidth(GetWidth() - 1);
    UpdateScrollBar();
    Arrange();
    // Panels read from the stream have not gone through AddPanel, so they are listed and numbered
    // here.
    InitPanels();
}

void TAdvPanelGroup::AlignControls(TControl* AControl, RECT& Rect)
{
    TAdvPanel::AlignControls(AControl, Rect);
    UpdateScrollBar();
}

void TAdvPanelGroup::Dispatch(TMessage& Message)
{
    TAdvPanel::Dispatch(Message);
    // Acts after the inherited handling, when the new size is already in effect.
    if (Message.Msg == WM_SIZE)
        UpdateScrollBar();
}

void TAdvPanelGroup::PanelStateChanged()
{
    // Panel sizes have changed, so the bar is measured once the panels are in their new places.
    Arrange();
    UpdateScrollBar();
}

void TAdvPanelGroup::DoArrangedControls()
{
    if (OnArrangedControls)
        OnArrangedControls(this);
}

// Arranges by panel index instead of by current position: FCode switches the sort key in
// ArrangeVertical for this one pass, and the scope exit resets it even if the pass throws.
void TAdvPanelGroup::ArrangePanels()
{
    FCode = true;
    const TScopeExit byPosition([this] { FCode = false; });
    Arrange();
}

void TAdvPanelGroup::UpdateGroup()
{
    Arrange();
    UpdateScrollBar();
    TControl::SetHeight(GetHeight() + 1);
    TControl::SetHeight(GetHeight() - 1);
}

void TAdvPanelGroup::ChildPanelChanged(TCustomAdvPanel*)
{
    UpdateScrollBar();
    Arrange();
}

// Calls nest: while the count is above zero, Arrange and UpdateScrollBar return at once. Each call
// needs its own EndUpdate.
void TAdvPanelGroup::BeginUpdate()
{
    if (HandleAllocated())
        SendMessageW(GetHandle(), WM_SETREDRAW, FALSE, 0);
    ++FUpdateCount;
}

void TAdvPanelGroup::EndUpdate()
{
    // A surplus EndUpdate is ignored, so the count cannot go negative.
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount > 0)
        return;
    // Drawing is switched back on before the layout, so that the repaint requested there takes
    // effect.
    if (HandleAllocated())
        SendMessageW(GetHandle(), WM_SETREDRAW, TRUE, 0);
    UpdateScrollBar();
    Arrange();
    UpdateScrollBar();
}

void TAdvPanelGroup::CollapseAll(bool Collapsed)
{
    // An animated collapse lets messages run, and a panel closed meanwhile
    // may be freed: each panel is looked up again before it is used.
    const std::vector<TCustomAdvPanel*> panels = ChildPanels();
    for (TCustomAdvPanel* panel : panels) {
        const std::vector<TCustomAdvPanel*> current = ChildPanels();
        if (std::find(current.begin(), current.end(), panel) != current.end())
            panel->SetCollaps(Collapsed);
    }
}

void TAdvPanelGroup::OpenAllPanels()
{
    // Holds the layout back while the panels change, so that EndUpdate does it in one go.
    BeginUpdate();
    CollapseAll(false);
    EndUpdate();
}

void TAdvPanelGroup::CloseAllPanels()
{
    BeginUpdate();
    CollapseAll(true);
    EndUpdate();
    Invalidate();
}

// Frees the panels parented here, whoever owns them. ChildPanels returns a copy, so the loop is
// not disturbed as children vanish; a listed panel that now sits elsewhere is dropped from the
// list but not freed.
void TAdvPanelGroup::Clear()
{
    for (TCustomAdvPanel* panel : ChildPanels())
        panel->Free();
    FPanels.clear();
    UpdateScrollBar();
}

void TAdvPanelGroup::InitPanels()
{
    // Rebuilds the list from the child controls, in child order, and numbers it from 0.
    FPanels = ChildPanels();
    for (TCustomAdvPanel* panel : FPanels)
        panel->FreeNotification(this);
    Renumber(false);
}

// Forward numbering gives three panels 0, 1, 2; reversed gives 3, 2, 1, so that a sort by index
// puts the last list entry first.
void TAdvPanelGroup::Renumber(bool Reversed)
{
    const int count = PanelCount();
    for (int i = 0; i < count; ++i)
        FPanels[i]->SetIndex(Reversed ? count - i : i);
}

// Makes a panel owned by and parented to the group but leaves FPanels alone; the caller sets its
// index and lists it.
TCustomAdvPanel* TAdvPanelGroup::NewPanel()
{
    auto* panel = New<TCustomAdvPanel>(this);
    // Owned panels freed with the group are not otherwise reported to it.
    panel->FreeNotification(this);
    panel->SetParent(this);
    panel->AssignSettings(FDefaultPanel.get());
    TPanelCaption* caption = FDefaultPanel->GetCaption();
    panel->GetCaption()->SetVisible(caption->GetVisible());
    panel->GetCaption()->SetMinMaxButton(caption->GetMinMaxButton());
    panel->GetCaption()->SetCloseButton(caption->GetCloseButton());
    return panel;
}

TCustomAdvPanel* TAdvPanelGroup::AddPanel()
{
    TCustomAdvPanel* panel = NewPanel();
    // Taken before the push, so the index equals the panel's place in the list.
    panel->SetIndex(PanelCount());
    FPanels.push_back(panel);
    UpdateScrollBar();
    Arrange();
    UpdateScrollBar();
    return panel;
}

// Places the new panel last by index. With a, b listed and c added, the list becomes c, a, b with
// indices 3, 2, 1, and the layout by index runs b, a, c.
TCustomAdvPanel* TAdvPanelGroup::AppendPanel()
{
    TCustomAdvPanel* panel = AddPanel();
    if (PanelCount() > 1) {
        FPanels.pop_back();
        FPanels.insert(FPanels.begin(), panel);
        Renumber(true);
        ArrangePanels();
    }
    return panel;
}

TCustomAdvPanel* TAdvPanelGroup::InsertPanel(int Index)
{
    // Checked before a panel exists, so that a bad index leaves nothing behind.
    if (Index < 0 || Index > PanelCount())
        return nullptr;
    TCustomAdvPanel* panel = NewPanel();
    panel->SetIndex(Index);
    FPanels.insert(FPanels.begin() + Index, panel);
    Renumber(false);
    UpdateScrollBar();
    Arrange();
    UpdateScrollBar();
    return panel;
}

void TAdvPanelGroup::RemovePanel(int Index)
{
    if (Index < 0 || Index >= PanelCount())
        return;
    TCustomAdvPanel* panel = FPanels[Index];
    // Unlisted before it is freed, so the notification from Free finds nothing left to erase. The
    // panel is destroyed, not just detached.
    FPanels.erase(FPanels.begin() + Index);
    panel->Free();
    Renumber(false);
    Arrange();
}

// Indices count from the end of the list, matching the reversed numbering. With a, b, c, d, moving
// 0 to 2 gives from 3 and to 1: the list becomes a, d, b, c, and by index the order is c, b, d, a,
// with d at place 2.
void TAdvPanelGroup::MovePanel(int FromIndex, int ToIndex)
{
    const int count = PanelCount();
    const int from = count - FromIndex - 1;
    const int to = count - ToIndex - 1;
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    TCustomAdvPanel* panel = FPanels[from];
    FPanels.erase(FPanels.begin() + from);
    FPanels.insert(FPanels.begin() + to, panel);
    Renumber(true);
    const int saved = FUpdateCount;
    // Lifts any update lock for this one pass, so the move shows even between BeginUpdate and
    // EndUpdate; the scope exit puts the count back.
    FUpdateCount = 0;
    const TScopeExit restore([this, saved] { FUpdateCount = saved; });
    ArrangePanels();
}

// Each panel borrows the group's key and location, with its own name as the section, just for the
// load. Its own settings come back at the end of each turn, even after an exception.
void TAdvPanelGroup::LoadPanelPositions()
{
    for (TCustomAdvPanel* panel : ChildPanels()) {
        TOwned<TPanelPosition> own(New<TPanelPosition>(panel));
        own->Assign(panel->GetPosition());
        // Declared after own, so it runs before own is destroyed.
        const TScopeExit restore([&] { panel->GetPosition()->Assign(own.get()); });
        panel->GetPosition()->SetKey(FPosition->GetKey());
        panel->GetPosition()->SetLocation(FPosition->GetLocation());
        panel->GetPosition()->SetSection(panel->GetName());
        panel->LoadPosition();
    }
}

// Uses the same key, location and section scheme as LoadPanelPositions; the two must stay in step,
// or saved positions are not found again.
void TAdvPanelGroup::SavePanelPositions()
{
    for (TCustomAdvPanel* panel : ChildPanels()) {
        TOwned<TPanelPosition> own(New<TPanelPosition>(panel));
        own->Assign(panel->GetPosition());
        const TScopeExit restore([&] { panel->GetPosition()->Assign(own.get()); });
        panel->GetPosition()->SetKey(FPosition->GetKey());
        panel->GetPosition()->SetLocation(FPosition->GetLocation());
        panel->GetPosition()->SetSection(panel->GetName());
        panel->SavePosition();
    }
}

void TAdvPanelGroup::SetScrollPosition(int Value)
{
    FScrollBar->SetPosition(Value);
    // Reads the value back, since the bar may have limited it, then runs the same path as the end
    // of a user's scroll.
    int pos = FScrollBar->GetPosition();
    ScrollBarScroll(scEndScroll, pos);
}

void TAdvPanelGroup::ScrollBarScroll(TScrollCode ScrollCode, int&)
{
    // The bar reports its end of scrolling also while it is being freed with the group.
    if (ScrollCode != scEndScroll || Gone())
        return;
    // The furthest useful position shows the last page: content of 500 in a room of 200 gives 300.
    // Other scroll codes were turned away above, so the panels move when scrolling ends, not
    // during a drag.
    const int limit = FScrollBar->GetMax() - FScrollBar->GetPageSize();
    if (FScrollBar->GetPosition() > limit)
        FScrollBar->SetPosition(limit);
    Arrange();
}

// Returns false when the bar is hidden, which passes the wheel on to the inherited handler.
// Calling the layout directly also means OnArrangedControls is not raised.
bool TAdvPanelGroup::Wheel(int Direction)
{
    if (!FScrollBar->GetVisible())
        return false;
    FScrollBar->SetPosition(FScrollBar->GetPosition() + Direction * 2 * FScrollBar->GetSmallChange());
    // The layout pass runs at once, past the arrangement guard.
    if (FGroupStyle == gsVertical)
        ArrangeVertical();
    else
        ArrangeHorizontal();
    return true;
}

bool TAdvPanelGroup::DoMouseWheelDown(TShiftState Shift, POINT MousePos)
{
    return Wheel(1) || TAdvPanel::DoMouseWheelDown(Shift, MousePos);
}

bool TAdvPanelGroup::DoMouseWheelUp(TShiftState Shift, POINT MousePos)
{
    return Wheel(-1) || TAdvPanel::DoMouseWheelUp(Shift, MousePos);
}

// Returns a fresh list in child order, leaving out other controls such as the scroll bar. Callers
// may free panels while looping over it.
std::vector<TCustomAdvPanel*> TAdvPanelGroup::ChildPanels() const
{
    std::vector<TCustomAdvPanel*> panels;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* panel = dynamic_cast<TCustomAdvPanel*>(Controls(i)))
            panels.push_back(panel);
    return panels;
}

int TAdvPanelGroup::ContentExtent() const
{
    const std::vector<TCustomAdvPanel*> panels = ChildPanels();
    if (FGroupStyle == gsVertical) {
        int extent = FVertPadding;
        // Only the panel that ends a row adds height, as in ArrangeVertical. Two columns, padding
        // 5 and heights 40, 60, 30, 50 give 5 + 65 + 55 = 125.
        for (std::size_t i = 0; i < panels.size(); ++i)
            if (panels[i]->GetVisible() && (i + 1) % FColumns == 0)
                extent += panels[i]->GetHeight() + FVertPadding;
        return extent;
    }
    int extent = FHorzPadding;
    for (TCustomAdvPanel* panel : panels)
        if (panel->GetVisible())
            extent += panel->GetWidth() + FHorzPadding;
    return extent;
}

void TAdvPanelGroup::UpdateScrollBar()
{
    if (FUpdateCount > 0 || Gone() || !FScrollBar)
        return;
    const int e = ContentExtent();
    const bool vertical = FGroupStyle == gsVertical;
    // The bar's thickness is the group's to keep, whatever was set on it since.
    if (vertical) {
        if (FScrollBar->GetKind() != sbVertical) {
            FScrollBar->SetKind(sbVertical);
            FScrollBar->SetAlign(alRight);
        }
        FScrollBar->SetWidth(16);
    } else {
        if (FScrollBar->GetKind() != sbHorizontal) {
            FScrollBar->SetKind(sbHorizontal);
            FScrollBar->SetAlign(alBottom);
        }
        FScrollBar->SetHeight(16);
    }
    const int room = vertical ? GetHeight() : GetWidth();
    // If the content fits, the range stays as it was: the bar is hidden below, and the layouts
    // ignore the position of a hidden bar. The position is lowered before the maximum, so it does
    // not exceed the new range.
    if (room < e && e > 0) {
        if (FScrollBar->GetPosition() > e)
            FScrollBar->SetPosition(e);
        FScrollBar->SetMax(e);
        FScrollBar->SetPageSize(room);
        FScrollBar->SetLargeChange(room / 3);
    }
    FScrollBar->SetVisible(room < e);
    FScrollBar->Invalidate();
}

void TAdvPanelGroup::Arrange()
{
    if (ComponentState().Contains(csLoading) || FIsArranging || FUpdateCount > 0 || Gone())
        return;
    {
        // Moving panels can lead back here through their size changes; the flag stops such nested
        // passes. The inner block clears it before the event, so a handler may arrange again.
        FIsArranging = true;
        const TScopeExit arranged([this] { FIsArranging = false; });
        if (FGroupStyle == gsVertical)
            ArrangeVertical();
        else
            ArrangeHorizontal();
    }
    DoArrangedControls();
}

void TAdvPanelGroup::ArrangeVertical()
{
    if (FUpdateCount > 0)
        return;
    // Keeps Arrange and UpdateScrollBar quiet while panels move, which matters when Wheel calls
    // this without going through Arrange.
    ++FUpdateCount;
    const TScopeExit done([this] { --FUpdateCount; });
    std::vector<TCustomAdvPanel*> panels = ChildPanels();
    // Stable, so that equal keys keep the child order.
    std::stable_sort(panels.begin(), panels.end(), [this](TCustomAdvPanel* a, TCustomAdvPanel* b) {
        // Sorting by top lets a panel moved by hand take the place where it was dropped.
        return FCode ? a->GetIndex() < b->GetIndex() : a->GetTop() < b->GetTop();
    });
    const bool scrolling = FScrollBar && FScrollBar->GetVisible();
    // Scrolling shifts the start upwards: padding 5, position 30 and a caption of 20 start the
    // first row at -5.
    int y = FVertPadding - (scrolling ? FScrollBar->GetPosition() : 0) +
            (FCaption->GetVisible() ? FCaption->GetHeight() : 0);
    if (FScrollSmooth)
        for (TCustomAdvPanel* p : panels)
            if (p->GetVisible() && p->HandleAllocated())
                SendMessageW(p->GetHandle(), WM_SETREDRAW, FALSE, 0);
    const int s = scrolling ? FScrollBar->GetWidth() : 0;
    // The column step includes one padding, the width does not. A group 316 wide with a 16 bar,
    // padding 10 and two columns gives a step of 145 and a width of 135: panels at 10 and 155,
    // with 10 left before the bar.
    const int column = (GetWidth() - s - FHorzPadding) / FColumns;
    const int width = (GetWidth() - (FColumns + 1) * FHorzPadding - s) / FColumns;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        TCustomAdvPanel* p = panels[i];
        p->SetBounds(column * static_cast<int>(i % FColumns) + FHorzPadding, y, width, p->GetHeight());
        // A row is as high as the panel that ends it; a hidden panel keeps its slot.
        if (p->GetVisible() && (i + 1) % FColumns == 0)
            y += p->GetHeight() + FVertPadding;
    }
    for (TCustomAdvPanel* p : panels) {
        if (FScrollSmooth && p->GetVisible() && p->HandleAllocated()) {
            // Undoes the redraw lock set before the move; Repaint then draws the panel once in its
            // final place.
            SendMessageW(p->GetHandle(), WM_SETREDRAW, TRUE, 0);
            p->Repaint();
        }
        p->Invalidate();
        for (int c = 0; c < p->ControlCount(); ++c) {
            TControl* child = p->Controls(c);
            auto* windowed = dynamic_cast<TWinControl*>(child);
            if (windowed && windowed->GetVisible() && windowed->ControlCount() == 0 && windowed->HandleAllocated()) {
                SendMessageW(windowed->GetHandle(), WM_SETREDRAW, FALSE, 0);
                SendMessageW(windowed->GetHandle(), WM_SETREDRAW, TRUE, 0);
            }
            // Makes the child lay itself out and repaint.
            child->SetWidth(child->GetWidth() + 1);
            child->SetWidth(child->GetWidth() - 1);
        }
    }
    Invalidate();
}

// Lays out a single row ordered by left edge. Panels keep their width and fill the height: 200
// with padding 5 and a 16 bar leaves 174.
void TAdvPanelGroup::ArrangeHorizontal()
{
    std::vector<TCustomAdvPanel*> panels = ChildPanels();
    std::stable_sort(panels.begin(), panels.end(),
                     [](TCustomAdvPanel* a, TCustomAdvPanel* b) { return a->GetLeft() < b->GetLeft(); });
    const bool scrolling = FScrollBar && FScrollBar->GetVisible();
    int x = FHorzPadding - (scrolling ? FScrollBar->GetPosition() : 0);
    const int barHeight = scrolling ? FScrollBar->GetHeight() : 0;
    for (TCustomAdvPanel* p : panels) {
        p->SetBounds(x, FVertPadding, p->GetWidth(), GetHeight() - 2 * FVertPadding - barHeight);
        // A hidden panel is positioned too but takes no room, so the next one gets the same left
        // edge.
        if (p->GetVisible())
            x += p->GetWidth() + FHorzPadding;
    }
}
