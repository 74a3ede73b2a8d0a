// Tree nodes: a node row covers a span of rows below it; contracting hides
// them with the hidden-row machinery, expanding shows them again.
//
// A span is stored as a count of real rows, and a cell file or SetNodeSpan
// can make it anything: every walk here stops at the last normal row, so a
// span past the end never reaches footer rows or rows that do not exist.
#include "AdvGrid.h"
#include <algorithm>

// Marks a row as a tree node through a graphic in column 0 and hides or shows the rows below it.
// The graphic holds the contracted flag, the span and the sub-node count; the nesting level sits
// in the column 0 cell properties. Editing calls take real row numbers, which count hidden rows,
// and convert them with DisplRowIndex; the queries take display rows. Hiding or showing renumbers
// the display rows, so code that must find a row again afterwards keeps its real number.
// Contracted sub-nodes are folded into the parent's hidden block, so expanding works on one
// continuous range.
TCellGraphic* TAdvStringGrid::NodeGraphic(int ARow)
{
    if (ARow < 0 || ARow >= GetRowCount() || !IsStorageCell(0, ARow))
        return nullptr;
    auto* graphic = dynamic_cast<TCellGraphic*>(GetCellGraphicObject(0, ARow));
    return graphic && graphic->GetCellType() == ctNode ? graphic : nullptr;
}

int TAdvStringGrid::NodeEnd(int ARow, int Span)
{
    // The result is an exclusive display row, and the span counts the node row itself: row 2 with
    // span 4 ends at 6 and covers rows 3 to 5. The lower bound of ARow + 1 gives a node without
    // children an empty range, never a backward one.
    const int normalEnd = GetRowCount() - FFixedFooters;
    if (Span > 0)
        return std::clamp(ARow + Span, ARow + 1, std::max(normalEnd, ARow + 1));
    // Without a positive span the node reaches to the next node row or to the end of the normal
    // rows.
    int r = ARow + 1;
    while (r < normalEnd && !NodeGraphic(r))
        ++r;
    return std::max(r, ARow + 1);
}

void TAdvStringGrid::FlagNode(int ARow, bool Contracted)
{
    // The contracted state is kept twice, in the node graphic and as a merge flag on the cells of
    // the row. Changing it here keeps the two in step. ARow is a display row, so a node must be
    // flagged while it is still shown.
    if (TCellGraphic* node = NodeGraphic(ARow))
        node->SetCellBoolean(Contracted);
    for (int c = 0; c < TotalColCount(); ++c)
        if (TCellProperties* props = PropertiesOf(c, ARow))
            props->SetMergeCollaps(Contracted);
}

// --- adding and removing ---------------------------------------------------------------

void TAdvStringGrid::AddNode(int ARow, int Span)
{
    if (Span <= 0)
        return;
    // A negative display index, as for a row that is not shown, adds nothing; neither does a
    // footer row.
    const int d = DisplRowIndex(ARow);
    if (d < 0 || d >= GetRowCount() - FFixedFooters)
        return;
    TCellGraphic* node = CreateCellGraphic(0, d);
    node->SetCellType(ctNode);
    node->SetCellBoolean(false);
    // From here on the cell index is the span and the cell boolean is the contracted flag; the
    // other methods read them back under those meanings.
    node->SetCellIndex(Span);
    node->SetCellAngle(d);
    node->SetCellErrFrom(0);
    node->SetCellHAlign(haBeforeText);
    node->SetCellVAlign(vaCenter);
    node->CellVar = -1;
    // Levels add up over nested spans, node row included. Span 5 at row 1 gives rows 1 to 5 level
    // 1; span 2 at row 2 then lifts rows 2 and 3 to level 2. LowerNodeLevels undoes this step.
    const int end = std::min(d + Span, GetRowCount() - FFixedFooters);
    for (int r = d; r < end; ++r) {
        TCellProperties* props = GetCellProperties(0, r);
        props->SetNodeLevel(props->GetNodeLevel() + 1);
    }
    if (FNumNodes == 0)
        Invalidate();
    ++FNumNodes;
    // Column 0 now carries the node button, so the focus moves off it when there is another column
    // to go to.
    if (GetCol() == 0 && GetColCount() > 1)
        FocusCell(1, GetRow());
}

void TAdvStringGrid::LowerNodeLevels(int ARow, int Span)
{
    // A span of zero or less still lowers the node row itself. Levels stop at 0, because the span
    // may have changed since AddNode raised them.
    const int end = std::min(ARow + std::max(Span, 1), GetRowCount() - FFixedFooters);
    for (int r = ARow; r < end; ++r)
        if (TCellProperties* props = PropertiesOf(0, r); props && props->GetNodeLevel() > 0)
            props->SetNodeLevel(props->GetNodeLevel() - 1);
}

void TAdvStringGrid::RemoveNode(int ARow)
{
    // A contracted node is opened first, since without its graphic no button would be left to
    // bring its rows back. ExpandOne is switched off meanwhile, otherwise ExpandNode would
    // contract the other nodes; the scope exit restores it even after an exception.
    if (TCellGraphic* node = NodeGraphic(DisplRowIndex(ARow)); node && node->GetCellBoolean()) {
        const bool expandOne = FCellNode->GetExpandOne();
        FCellNode->SetExpandOne(false);
        const TScopeExit restore([this, expandOne] { FCellNode->SetExpandOne(expandOne); });
        ExpandNode(ARow);
    }
    // Looked up afresh, because the expansion above may have changed the rows.
    const int d = DisplRowIndex(ARow);
    TCellGraphic* node = NodeGraphic(d);
    if (!node)
        return;
    // The span is read from the graphic, so the levels must be lowered before the graphic is
    // removed.
    LowerNodeLevels(d, node->GetCellIndex());
    RemoveCellGraphicOfType(0, d, ctNode);
    if (FNumNodes > 0)
        --FNumNodes;
}

void TAdvStringGrid::RemoveAllNodes()
{
    bool found = false;
    // The row count is read again on each pass: expanding a node adds display rows below r, and
    // nodes that come into sight there are reached later in the same loop.
    for (int r = 0; r < GetRowCount(); ++r) {
        TCellGraphic* node = NodeGraphic(r);
        if (!node)
            continue;
        found = true;
        if (node->GetCellBoolean()) {
            const bool expandOne = FCellNode->GetExpandOne();
            FCellNode->SetExpandOne(false);
            const TScopeExit restore([this, expandOne] { FCellNode->SetExpandOne(expandOne); });
            ExpandNode(RealRowIndex(r));
            // Fetched again after the rows below were shown, before its span is used.
            node = NodeGraphic(r);
        }
        LowerNodeLevels(r, node->GetCellIndex());
        RemoveCellGraphicOfType(0, r, ctNode);
        if (FNumNodes > 0)
            --FNumNodes;
    }
    // A leftover count without a matching node graphic also repaints and is then reset.
    if (found || FNumNodes > 0)
        Invalidate();
    FNumNodes = 0;
}

// --- expanding and contracting ---------------------------------------------------------

void TAdvStringGrid::ExpandNode(int ARow)
{
    // ExpandOne keeps a single node open by contracting the other expanded ones first. Each
    // contraction shifts display rows, so the node to spare is recognised by its real number, and
    // its display row is looked up only after the loop.
    if (FCellNode->GetExpandOne()) {
        const int self = ARow;
        for (int r = GetFixedRows(); r < GetRowCount(); ++r)
            if (TCellGraphic* other = NodeGraphic(r); other && !other->GetCellBoolean() && RealRowIndex(r) != self)
                ContractNode(RealRowIndex(r));
    }
    const int d = DisplRowIndex(ARow);
    TCellGraphic* node = NodeGraphic(d);
    if (!node || !node->GetCellBoolean())
        return;
    FlagNode(d, false);
    // With a positive span the children are hidden, so the next display row is the first one past
    // them. If real row 3 hides rows 4 to 6, display row d + 1 is real row 7, and the range to
    // unhide is 4 to 6.
    int e = d + 1;
    if (node->GetCellIndex() <= 0)
        e = NodeEnd(d, 0);

    // Row selection modes are suspended while rows are unhidden; the current row and top row are
    // saved to be put back afterwards.
    const int topRow = GetTopRow();
    const int curRow = GetRow();
    const bool disjunct = FMouseActions->GetDisjunctRowSelect();
    FMouseActions->SetDisjunctRowSelect(false);
    const bool rowSelect = GetOptions().Contains(goRowSelect);
    if (rowSelect) {
        TGridOptions options = GetOptions();
        options.Exclude(goRowSelect);
        SetOptions(options);
    }
    // The update lock is taken only while the control list is empty. The flag remembers that, so
    // EndUpdate runs only for a BeginUpdate made here.
    const bool locked = FControlList->Count() == 0;
    if (locked)
        BeginUpdate();
    {
        // Declared after BeginUpdate, so the lock and the selection modes are restored even if
        // unhiding throws. The row and top row are set once goRowSelect is back, and the row only
        // if it still exists.
        const TScopeExit restore([&] {
            if (rowSelect) {
                TGridOptions options = GetOptions();
                options.Include(goRowSelect);
                SetOptions(options);
                if (curRow < GetRowCount())
                    SetRow(curRow);
                SetTopRow(topRow);
            }
            FMouseActions->SetDisjunctRowSelect(disjunct);
            if (locked)
                EndUpdate();
        });
        // Every hidden row between the node row and the next shown row.
        UnHideRows(RealRowIndex(d) + 1, RealRowIndex(e) - 1);
    }
    CalcFooter(-1);
}

void TAdvStringGrid::ContractNode(int ARow)
{
    // The editor is closed before any row can disappear under it.
    HideInplaceEdit();
    const int d = DisplRowIndex(ARow);
    TCellGraphic* node = NodeGraphic(d);
    if (!node || node->GetCellBoolean())
        return;
    FlagNode(d, true);
    const int a = d + 1;
    // The end starts as if each covered real row were shown. Contracted sub-nodes take up fewer
    // display rows than that, which the loop below corrects.
    int e = NodeEnd(d, node->GetCellIndex());
    int r = a;
    while (r < e) {
        TCellGraphic* sub = NodeGraphic(r);
        if (sub && sub->GetCellBoolean()) {
            // A contracted sub-node joins the parent's hidden block, flagged
            // expanded, so that expanding the parent shows the whole subtree.
            FlagNode(r, false);
            if (r + 1 < GetRowCount())
                if (const TCellProperties* props = PropertiesOf(1, r + 1); props && props->GetControl())
                    props->GetControl()->SetVisible(false);
            // The sub-node's span is read before its row is hidden.
            const int subSpan = std::max(sub->GetCellIndex(), 1);
            HideRows(RealRowIndex(a), RealRowIndex(r));
            // Example: a parent at 0 with span 10 has e = 10 and a = 1. A sub-node at row 3 with
            // span 4 already hides real rows 4 to 6. Hiding rows 1 to 3 leaves real rows 7 to 9 as
            // display rows 1 to 3, and 10 - 2 - 4 gives e = 4. The scan restarts at a, where the
            // next remaining row now sits.
            e = std::max(a, e - (r - a) - subSpan);
            r = a;
        } else {
            ++r;
        }
    }
    // Hiding rows shrank the grid, so the end is bounded again to keep footer rows out of the last
    // block.
    e = std::min(e, GetRowCount() - FFixedFooters);
    if (e > a)
        HideRows(RealRowIndex(a), RealRowIndex(e - 1));
    CalcFooter(-1);
}

void TAdvStringGrid::RestoreAllHiddenRows()
{
    // A current row outside the grid is moved to the first normal cell before rows are renumbered.
    // All hidden rows come back here, not just those hidden by nodes.
    if (GetRow() >= GetRowCount())
        FocusCell(FirstNormalCol(), GetFixedRows());
    UnHideRowsAll();
    ClearHiddenRowLookup();
    CellControlsUpdate(false);
}

void TAdvStringGrid::ExpandAll()
{
    // Rows are shown first because the loop walks display rows: a nested node still hidden would
    // keep its contracted flag. ExpandOne plays no part here.
    RestoreAllHiddenRows();
    {
        const auto lock = UpdateLock();
        for (int r = GetFixedRows(); r < GetRowCount(); ++r)
            if (NodeGraphic(r))
                FlagNode(r, false);
    }
    CalcFooter(-1);
}

void TAdvStringGrid::ContractAll()
{
    // Stops at the first expanded node in sight; if there is none, the grid is left as it is.
    bool anyExpanded = false;
    for (int r = GetFixedRows(); r < GetRowCount() && !anyExpanded; ++r)
        if (TCellGraphic* node = NodeGraphic(r); node && !node->GetCellBoolean())
            anyExpanded = true;
    if (!anyExpanded)
        return;
    {
        const auto lock = UpdateLock();
        // Opening everything first makes display and real row numbers agree, so the numbers
        // collected below can be hidden as they are.
        ExpandAll();
        TOwned<TIntList> rows(New<TIntList>(0, 0));
        const int normalEnd = GetRowCount() - FFixedFooters;
        int r = GetFixedRows();
        while (r < normalEnd) {
            TCellGraphic* node = NodeGraphic(r);
            if (!node) {
                ++r;
                continue;
            }
            FlagNode(r, true);
            // Jumping to the end of the span contracts outer nodes only; nested ones are hidden
            // but stay flagged expanded. A node at row 1 with span 5 lists rows 2 to 5, and the
            // walk goes on at row 6.
            const int end = NodeEnd(r, node->GetCellIndex());
            for (int child = r + 1; child < end; ++child)
                rows->Add(child);
            r = end;
        }
        // Hidden in one go after the walk, so the row numbers stay valid while they are collected.
        HideRowList(rows.get());
    }
    CellControlsUpdate(false);
    CalcFooter(-1);
}

// --- queries and settings (display rows) -----------------------------------------------

bool TAdvStringGrid::GetNodeState(int ARow)
{
    const TCellGraphic* node = NodeGraphic(ARow);
    return node && node->GetCellBoolean();
}

void TAdvStringGrid::SetNodeState(int ARow, bool Value)
{
    // Setting the present state, or a row that is not a node, does nothing. The row is converted
    // because the two methods below take real rows.
    const TCellGraphic* node = NodeGraphic(ARow);
    if (!node || node->GetCellBoolean() == Value)
        return;
    if (Value)
        ContractNode(RealRowIndex(ARow));
    else
        ExpandNode(RealRowIndex(ARow));
}

int TAdvStringGrid::GetNodeLevel(int ARow)
{
    // -1 means no node here; 0 is a node whose cell has no properties.
    if (!NodeGraphic(ARow))
        return -1;
    const TCellProperties* props = PropertiesOf(0, ARow);
    return props ? props->GetNodeLevel() : 0;
}

int TAdvStringGrid::GetNodeSpan(int ARow)
{
    const TCellGraphic* node = NodeGraphic(ARow);
    return node ? node->GetCellIndex() : -1;
}

void TAdvStringGrid::SetNodeSpan(int ARow, int Span)
{
    // Only the number is stored. Levels and hidden rows stay as they were, and zero or less makes
    // NodeEnd search for the next node.
    if (TCellGraphic* node = NodeGraphic(ARow))
        node->SetCellIndex(Span);
}

void TAdvStringGrid::UpdateNodeSpan(int ARow, int Delta)
{
    if (TCellGraphic* node = NodeGraphic(ARow))
        node->SetCellIndex(node->GetCellIndex() + Delta);
}

int TAdvStringGrid::GetSubNodeCount(int ARow)
{
    const TCellGraphic* node = NodeGraphic(ARow);
    return node ? node->GetCellErrFrom() : 0;
}

void TAdvStringGrid::UpdateSubNodeCount(int ARow, int Delta)
{
    // InsertChildRow and RemoveChildRow change this by one for each row, so it counts rows added
    // below the node, not just nodes.
    if (TCellGraphic* node = NodeGraphic(ARow))
        node->SetCellErrFrom(node->GetCellErrFrom() + Delta);
}

bool TAdvStringGrid::IsNode(int ARow)
{
    return NodeGraphic(ARow) != nullptr;
}

bool TAdvStringGrid::IsSummary(int ARow)
{
    return ARow >= 0 && ARow < GetRowCount() && IsStorageCell(0, ARow) && GetCellGraphicType(0, ARow) == ctSummary;
}

int TAdvStringGrid::GetParentRow(int ARow)
{
    if (FNumNodes == 0)
        return -1;
    // An ordinary row accepts the nearest node above whose span covers it. A node row needs one of
    // a lower level, and is returned as its own parent if none is found.
    int limit = INT_MAX;
    int fallback = -1;
    if (IsNode(ARow)) {
        limit = GetNodeLevel(ARow);
        fallback = ARow;
    }
    int hiddenInside = 0;
    for (int r = std::min(ARow, GetRowCount() - 1); r >= GetFixedRows(); --r) {
        const TCellGraphic* node = NodeGraphic(r);
        if (!node || GetNodeLevel(r) >= limit)
            continue;
        // Spans count real rows but r and ARow are display rows, so rows hidden in contracted
        // nodes on the way up are taken off. A parent at 1 with span 10 above a contracted node of
        // span 4 reaches 1 + 10 - 3 = 8: row 7 belongs to it, row 8 does not.
        if (node->GetCellBoolean())
            hiddenInside += node->GetCellIndex() - 1;
        if (ARow < r + node->GetCellIndex() - hiddenInside)
            return r;
    }
    return fallback;
}

int TAdvStringGrid::GetNodeSpanType(int ARow)
{
    // Gives 0 for a node row, 2 if the row below is at the same or a deeper level, and 1 where the
    // branch ends: a level 2 row above a level 1 row gives 1, as does the last normal row.
    if (IsNode(ARow))
        return 0;
    if (ARow < 0 || ARow >= GetRowCount() - FFixedFooters - 1)
        return 1;
    const TCellProperties* below = PropertiesOf(0, ARow + 1);
    if (!below)
        return 1;
    const TCellProperties* self = PropertiesOf(0, ARow);
    return below->GetNodeLevel() >= (self ? self->GetNodeLevel() : 0) ? 2 : 1;
}

void TAdvStringGrid::SetSummaryRow(int ARow)
{
    const int d = DisplRowIndex(ARow);
    if (d < 0 || d >= GetRowCount())
        return;
    CreateCellGraphic(0, d)->SetCellType(ctSummary);
}

// --- rows inside the tree ---------------------------------------------------------------

void TAdvStringGrid::InsertNormalRow(int ARow)
{
    // InsertRows moves the hidden rows from there on down with the rows.
    InsertRows(DisplRowIndex(ARow), 1, true);
}

void TAdvStringGrid::RemoveNormalRow(int ARow)
{
    RemoveRows(ARow, 1);
}

void TAdvStringGrid::InsertChildRow(int ARow, int InsertAt)
{
    const int d = DisplRowIndex(ARow);
    if (d < 0 || d > GetRowCount())
        return;
    const int parent = IsNode(d) ? d : GetParentRow(d);
    int level = 1;
    // The node is opened as well as lengthened, so that the new row comes into sight.
    auto grow = [this](int Node) {
        UpdateNodeSpan(Node, 1);
        UpdateSubNodeCount(Node, 1);
        ExpandNode(RealRowIndex(Node));
    };
    if (parent != -1) {
        grow(parent);
        level = PropertiesOf(0, parent) ? PropertiesOf(0, parent)->GetNodeLevel() : 1;
    }
    // The ancestors above the parent grow too. The walk stops before asking
    // for the parent of a row above the grid.
    int ancestor = parent;
    int depth = level;
    while (depth > 1 && ancestor > GetFixedRows()) {
        // Searching from the row above may find a node of the same or a deeper level, which
        // belongs to a neighbouring branch. It is stepped over without growing; only a lower level
        // counts as an ancestor.
        ancestor = GetParentRow(ancestor - 1);
        if (ancestor < GetFixedRows())
            break;
        const int ancestorLevel = GetNodeLevel(ancestor);
        if (ancestorLevel < depth) {
            grow(ancestor);
            depth = ancestorLevel;
        }
    }
    int at = d + InsertAt;
    // Position 0 on a node would put the row above its own node. The row is inserted below instead
    // and takes over the node row's texts and objects, while the node graphic in column 0 stays.
    const bool takeOver = IsNode(d) && InsertAt == 0;
    if (takeOver)
        at = d + 1;
    at = std::min(at, GetRowCount());
    InsertRows(at, 1, true);
    if (takeOver) {
        for (int c = 0; c < TotalColCount(); ++c) {
            SetCells(c, at, GetCells(c, d));
            SetCells(c, d, {});
            if (c > 0 && HasCellProperties(c, d)) {
                SetCellObject(c, at, GetCellObject(c, d));
                SetCellObject(c, d, 0);
            }
        }
        RowCellsMoved(d, at);
    }
    // A child carries the same level as its node, as AddNode would have given it.
    if (parent != -1)
        GetCellProperties(0, at)->SetNodeLevel(level);
}

void TAdvStringGrid::RemoveChildRow(int ARow)
{
    const int d = DisplRowIndex(ARow);
    if (d < 0 || d >= GetRowCount())
        return;
    // The row's removal below moves the controls of the rows after it.
    const int real = RealRowIndex(d);
    // A top-level node row is its own parent: opened below, its children
    // stay in sight once it is gone.
    int parent = GetParentRow(d);
    if (parent != -1) {
        const int level = GetNodeLevel(parent);
        auto shrink = [this](int Node) {
            // A span of 1 is the node row alone, so it is not shortened further.
            if (GetNodeSpan(Node) > 1) {
                UpdateNodeSpan(Node, -1);
                UpdateSubNodeCount(Node, -1);
            }
        };
        shrink(parent);
        while (true) {
            ExpandNode(RealRowIndex(parent));
            if (GetNodeLevel(parent) <= 1)
                break;
            parent = GetParentRow(parent);
            if (parent == -1 || GetNodeLevel(parent) >= level)
                break;
            shrink(parent);
        }
    }
    // Expanding the parents may have moved the row, so its display index is worked out again from
    // the real one.
    RemoveRowRange(DisplRowIndex(real), 1);
    FMaxRowCount = std::max(FMaxRowCount - 1, GetRowCount());
    ClearHiddenRowLookup();
}

int TAdvStringGrid::NodeButtonExtent(int& Margin)
{
    // Extent reaches right from the indent of the node's level and Margin is the gap on the left;
    // IsNodeButtonHit combines them. These first values hold for the flat and XP styles.
    int extent = 4;
    Margin = 4;
    switch (FCellNode->GetNodeType()) {
    case cnFlat:
    case cnXP:
        break;
    case cn3D:
        extent = 6;
        Margin = 0;
        break;
    case cnGlyph: {
        const bool empty = FCellNode->GetExpandGlyph()->GetEmpty();
        extent = empty ? 0 : FCellNode->GetExpandGlyph()->GetWidth() / 2;
        Margin = empty ? 0 : 2;
        break;
    }
    case cnLeaf:
        extent = 8;
        Margin = 2;
        break;
    }
    return extent;
}

bool TAdvStringGrid::IsNodeButtonHit(int ARow, int X)
{
    // Without precise clicking the whole cell counts as the button.
    if (!FMouseActions->GetPreciseNodeClick())
        return true;
    const TCellProperties* props = PropertiesOf(0, ARow);
    const int level = props ? props->GetNodeLevel() : 0;
    const int indent = FCellNode->GetNodeIndent();
    int margin = 0;
    const int extent = NodeButtonExtent(margin);
    if (GetBiDiMode() == bdRightToLeft) {
        // Mirrored from the control's right edge; a vertical scroll bar takes its width there.
        const int width = GetWidth();
        const bool allRowsShown = GetVisibleRowCount() >= GetRowCount() - GetFixedRows() - FFixedFooters;
        const int scrollBar = allRowsShown ? 0 : GetSystemMetrics(SM_CXVSCROLL);
        return width - level * indent - extent - 2 <= X + scrollBar && X + scrollBar < width - (level - 1) * indent;
    }
    // With level 2, indent 10 and the flat style, X must lie between 4 + 10 = 14 and 4 + 20 = 24,
    // both excluded.
    return margin + (level - 1) * indent < X && X < extent + level * indent;
}

// --- the node button under the mouse ---------------------------------------------------

void TAdvStringGrid::ToggleNodeByPress(int ARow, int ACol, int X, int Y, TShiftState Shift)
{
    if (OnMouseDown)
        OnMouseDown(this, mbLeft, Shift, X, Y);
    DoClickCell(ARow, ACol);
    // The real row and the node state are read after the click handlers have run, since those may
    // change the grid.
    const int real = RealRowIndex(ARow);
    // Stays true without a handler; a handler that clears it stops both the toggle and the event
    // that follows it.
    bool allow = true;
    if (GetNodeState(ARow)) {
        if (OnBeforeExpandNode)
            OnBeforeExpandNode(this, ARow, real, allow);
        if (allow) {
            ExpandNode(real);
            if (OnExpandNode)
                OnExpandNode(this, ARow, real);
        }
    } else {
        if (OnBeforeContractNode)
            OnBeforeContractNode(this, ARow, real, allow);
        if (allow) {
            ContractNode(real);
            if (OnContractNode)
                OnContractNode(this, ARow, real);
        }
    }
    // Contracting may have shortened the grid, hence the bound.
    if (FMouseActions->GetMoveRowOnNodeClick() && ARow < GetRowCount())
        SetRow(ARow);
}
