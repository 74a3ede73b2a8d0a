// Filter conditions and filter levels: the condition items, the row test,
// applying, narrowing and removing filters, and the filter file.
//
// Rows are tested only while shown, so every application narrows what the
// levels before it left; removing a level shows its rows again.
#include "AdvGrid.h"
#include "AdvUtil.h"
#include "HTMLUtils.h"
#include "IniFiles.h"
#include <algorithm>
#include <cmath>
#include <set>

using enum AdvGrid::TFilterType;

// --- the condition items ---------------------------------------------------------------

void TFilterData::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TFilterData*>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    // The fields are written directly. The cached upper-case text need not come along, as
    // UpperCondition compares the condition before it uses its cache.
    column_ = s->column_;
    condition_ = s->condition_;
    caseSensitive_ = s->caseSensitive_;
    data_ = s->data_;
    prefix_ = s->prefix_;
    suffix_ = s->suffix_;
    operation_ = s->operation_;
    removeAccented_ = s->removeAccented_;
    exactValues_ = s->exactValues_;
}

// Only the text itself is quoted; operator and wildcards stay outside. With ftNotContains, New
// York becomes !*"New York"* and Paris becomes !*Paris*. An empty text under ftEqual gives an
// empty condition, which MatchFilterRow lets through when there are no exact values.
void TFilterData::BuildCondition(const String& s)
{
    const String text = s.find(L' ') != String::npos ? L"\"" + s + L"\"" : s;
    switch (filterType_) {
    case ftStartsWith:
        condition_ = text + L"*";
        break;
    case ftEndsWith:
        condition_ = L"*" + text;
        break;
    case ftContains:
        condition_ = L"*" + text + L"*";
        break;
    case ftNotContains:
        condition_ = L"!*" + text + L"*";
        break;
    case ftEqual:
        condition_ = text;
        break;
    case ftNotEqual:
        condition_ = L"!" + text;
        break;
    case ftLargerThan:
        condition_ = L">" + text;
        break;
    case ftSmallerThan:
        condition_ = L"<" + text;
        break;
    case ftClear:
    case ftNone:
        break;
    }
}

TFilter::TFilter(TAdvStringGrid* AOwner) : TCollection(ItemClass<TFilterData>(), AOwner), grid_(AOwner) {}

TFilterData* TFilter::Add()
{
    auto* item = static_cast<TFilterData*>(TCollection::Add());
    // Count already includes the new item, so 1 means it is the first. The first outcome replaces
    // the starting value, and later ones must hold as well.
    item->SetOperation(Count() == 1 ? foNONE : foAND);
    return item;
}

TFilterData* TFilter::Insert(int)
{
    return static_cast<TFilterData*>(TCollection::Add());
}

TFilterData* TFilter::ColumnItem(int Col)
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->GetColumn() == Col)
            return Item(i);
    TFilterData* item = Add();
    item->SetColumn(Col);
    return item;
}

void TFilter::RemoveColumnFilter(int Col)
{
    // Runs backwards because Delete moves the later items down by one; counting up would step over
    // the item after a deleted one.
    for (int i = Count() - 1; i >= 0; --i)
        if (Item(i)->GetColumn() == Col)
            Delete(i);
    // The column may lie outside the grid, for example the -1 NarrowDown stores for a whole-row
    // search. It is clamped to a real header cell, which needs at least one column to be a valid
    // range.
    if (grid_ && grid_->GetColCount() > 0 && grid_->GetRowCount() > 0)
        grid_->RepaintCell(std::clamp(Col, 0, grid_->GetColCount() - 1), 0);
}

bool TFilter::HasFilter(int Col) const
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->GetColumn() == Col)
            return true;
    return false;
}

bool TFilter::HasOtherFilter(int Col) const
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->GetColumn() != Col)
            return true;
    return false;
}

TFilterType TFilter::HasFilterType(int Col) const
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->GetColumn() == Col)
            return Item(i)->GetFilterType();
    return ftContains;
}

void TFilter::Update(TCollectionItem* Item)
{
    // TFilterData's setters only store their value and do not come through here, so the header is
    // repainted for changes to the collection, not for an edited condition. A grid being destroyed
    // must not be asked to paint.
    TCollection::Update(Item);
    if (grid_ && grid_->GetRowCount() > 0 && !grid_->ComponentState().Contains(csDestroying))
        grid_->RepaintRow(0);
}

// --- the look of the drop-down and the filter-edit row ---------------------------------

TFilterDropDown::TFilterDropDown() : font_(New<TFont>()), glyph_(New<TBitmap>()), glyphActive_(New<TBitmap>())
{
    // One handler serves all three objects. It captures this, which holds because the drop-down
    // owns the font and both glyphs.
    auto changed = [this](TObject*) { FireEvent(OnChange, this); };
    font_->OnChange = changed;
    glyph_->OnChange = changed;
    glyphActive_->OnChange = changed;
}

void TFilterDropDown::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TFilterDropDown*>(Source);
    if (!s)
        return;
    // The plain fields are written past Store, so in this method only the font and glyph copies
    // can fire OnChange.
    caseSensitive_ = s->caseSensitive_;
    color_ = s->color_;
    columnWidth_ = s->columnWidth_;
    font_->Assign(s->font_.get());
    height_ = s->height_;
    width_ = s->width_;
    glyph_->Assign(s->glyph_.get());
    glyphActive_->Assign(s->glyphActive_.get());
    textChecked_ = s->textChecked_;
    textUnChecked_ = s->textUnChecked_;
}

TFilterEdit::TFilterEdit(TAdvStringGrid* AOwner) : grid_(AOwner), typeNames_(New<TStringList>())
{
    // A caption's index is the enumerator's value, for example 4 for both "Equal" and ftEqual, so
    // a new type has to be added at the same place in both lists. ftNone comes last and has no
    // caption.
    for (const wchar_t* name : {L"Starts with", L"Ends with", L"Contains", L"Not contains", L"Equal", L"Not equal",
                                L"Larger than", L"Smaller than", L"Clear"})
        typeNames_->Add(name);
}

void TFilterEdit::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TFilterEdit*>(Source);
    if (!s)
        return;
    // Stores the switch without going through SetEnabled: the grid's filter, its conditions and
    // the row's cells stay as they are, and nothing is repainted.
    enabled_ = s->enabled_;
    row_ = s->row_;
    color_ = s->color_;
    columns_ = s->columns_;
    typeNames_->Assign(s->typeNames_.get());
    caseSensitive_ = s->caseSensitive_;
}

void TFilterEdit::Invalidate()
{
    if (grid_)
        grid_->Invalidate();
}

void TFilterEdit::SetEnabled(bool Value)
{
    // StoreChanged comes first in the test so that the value is stored even without a grid.
    // Setting the same value again must not wipe the conditions.
    if (!StoreChanged(enabled_, Value) || !grid_)
        return;
    grid_->Invalidate();
    grid_->SetFilterActive(false);
    grid_->GetFilter()->Clear();
    if (row_ >= 0 && row_ < grid_->GetRowCount())
        for (int c = 0; c < grid_->TotalColCount(); ++c)
            grid_->SetCells(c, row_, {});
}

void TFilterEdit::SetRow(int Value)
{
    if (StoreChanged(row_, Value))
        Invalidate();
}

void TFilterEdit::SetColor(TColor Value)
{
    if (StoreChanged(color_, Value))
        Invalidate();
}

void TFilterEdit::SetColumns(TFilterDropDownColumns Value)
{
    if (StoreChanged(columns_, Value))
        Invalidate();
}

// --- the row test ----------------------------------------------------------------------

namespace {

// Changes a to z only and needs no locale call; a letter such as é keeps its case. Works on its
// own copy, so the caller's text is untouched.
String UpperAscii(String s)
{
    for (wchar_t& ch : s)
        if (ch >= L'a' && ch <= L'z')
            ch = static_cast<wchar_t>(ch - L'a' + L'A');
    return s;
}

bool SameExact(const String& a, const String& b, bool CaseSensitive)
{
    return CaseSensitive ? a == b : AnsiUpperCase(a) == AnsiUpperCase(b);
}

// Trim without the two copies Trim makes: this runs once a row.
void TrimInPlace(String& s)
{
    // The end is cut first so that erasing the front moves fewer characters. Everything up to the
    // blank counts, tabs and line ends included. A text of blanks is already empty after the first
    // cut, and the second loop does not run.
    size_t end = s.size();
    while (end > 0 && s[end - 1] <= L' ')
        --end;
    s.erase(end);
    size_t start = 0;
    while (start < s.size() && s[start] <= L' ')
        ++start;
    s.erase(0, start);
}

// Upper case in the text's own storage with one locale call, as a filter run
// does it once a row; the mapping keeps a text's length.
void UpperInPlace(String& s)
{
    // Texts of up to 256 characters are mapped through the stack without an allocation. Longer
    // ones, and a call that does not return exactly n, go to AnsiUpperCase. Empty texts leave
    // early because LCMapStringW rejects a length of zero.
    wchar_t mapped[256];
    const int n = static_cast<int>(s.size());
    if (n == 0)
        return;
    if (n <= 256 && LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, s.c_str(), n, mapped, n) == n)
        s.assign(mapped, static_cast<size_t>(n));
    else
        s = AnsiUpperCase(s);
}

} // namespace

const String& TFilterData::UpperCondition(const String& Condition) const
{
    // The condition is passed in because the caller may test an accent-free form of it instead of
    // the stored one. The returned reference shows the new text once a different condition is
    // passed, so it should be used up at once.
    if (upperFrom_ != Condition) {
        upperCondition_ = AnsiUpperCase(Condition);
        upperFrom_ = Condition;
    }
    return upperCondition_;
}

String TAdvStringGrid::FilterCellText(const TFilterData* Data, int ARow)
{
    const int col = Data->GetColumn();
    switch (Data->GetData()) {
    case fcVirtual: {
        String t = GetCellText(col, ARow);
        // A closing tag is what marks a text as HTML here; a text without one is tested as it
        // stands.
        if (t.find(L"</") != String::npos)
            t = GridHTMLToText(t);
        // An image column has no text of its own, so the image index stands in for it and a
        // condition can name an image by number. A cell without an image reads as -1.
        if (t.empty()) {
            TSortStyle style = ssAutomatic;
            String prefix, suffix;
            DoGetFormat(col, style, prefix, suffix);
            if (style == ssImages) {
                int idx = -1;
                t = GetImageIdx(col, ARow, idx) ? IntToStr(idx) : String(L"-1");
            }
        }
        return t;
    }
    case fcNormal:
        return GetRawCell(col, ARow);
    case fcStripHTML:
        return GetStrippedCellText(col, ARow);
    case fcCalculated: {
        String t;
        GetCellTextForSave(col, ARow, t);
        return t;
    }
    case fcRow: {
        String t;
        // Joins the row's cells into one text with a separator, so a search does not run from one
        // cell into the next. Cells a and b give a and b each followed by a line break, or ",a,b"
        // once some columns are ignored.
        for (int c = 0; c < TotalColCount(); ++c) {
            if (FIgnoreColumns->Count() == 0)
                t += GetRawCell(c, ARow) + L"\r\n";
            else if (!IsIgnoredColumn(c))
                t += L"," + GetRawCell(c, ARow);
        }
        return t;
    }
    }
    return {};
}

bool TAdvStringGrid::MatchFilterRow(int ARow)
{
    // Starts as true so that a row passes when no condition is enabled. Outcomes are joined
    // strictly from first to last, without precedence: true (foNONE), false (foAND), true (foOR)
    // goes true, false, true.
    bool result = true;
    for (int i = 0; i < FFilter->Count(); ++i) {
        const TFilterData* data = FFilter->Item(i);
        if (!data->GetEnabled())
            continue;
        bool outcome = false;
        try {
            String t = FilterCellText(data, ARow);
            // Trimming comes before the prefix is cut, and the text is not trimmed again: "$ 5"
            // with the prefix "$" is tested as " 5", with its blank.
            TrimInPlace(t);
            // Declared outside the block because c may refer to it until the end of the test.
            String accentFree;
            if (data->GetRemoveAccented()) {
                t = RemoveDiacritics(t);
                accentFree = RemoveDiacritics(data->GetCondition());
            }
            const String& c = data->GetRemoveAccented() ? accentFree : data->GetCondition();
            if (t.find(L"|\\") != String::npos)
                t = UnpackWideText(t);
            if (data->GetData() == fcRow) {
                // A whole-row search is a plain substring test. Wildcards have no meaning in it,
                // and method, case switch, prefix, suffix and exact values are not consulted. An
                // empty condition fails the row here, unlike in the branch below.
                outcome = !c.empty() && UpperAscii(t).find(UpperAscii(c)) != String::npos;
            } else {
                const String& prefix = data->GetPrefix();
                const String& suffix = data->GetSuffix();
                if (!prefix.empty() && t.starts_with(prefix))
                    t.erase(0, prefix.size());
                if (const size_t at = suffix.empty() ? String::npos : t.find(suffix);
                    at != String::npos && at + suffix.size() == t.size())
                    t.erase(at);
                const std::vector<String>& exact = data->GetExactValues();
                const bool exactHit = std::any_of(exact.begin(), exact.end(), [&](const String& v) {
                    return SameExact(v, t, data->GetCaseSensitive());
                });
                // A picked value passes before the condition is looked at. With an empty condition
                // the list decides alone: given only "a*", the cell "a*" passes and "ab" fails;
                // without a list each cell passes. A literal condition is compared character by
                // character whatever the case switch says, and two quotes stand for an empty cell.
                if (exactHit)
                    outcome = true;
                else if (c.empty())
                    outcome = exact.empty();
                else if (data->GetMethod() == fmLiteral)
                    outcome = c == L"\"\"" ? t.empty() : c == t;
                else if (data->GetCaseSensitive())
                    outcome = MatchFilterExpression(c, t, true);
                else {
                    // Both sides in upper case once, as the case-blind test
                    // would map them for each part of the condition.
                    UpperInPlace(t);
                    outcome = MatchFilterExpression(data->UpperCondition(c), t, true);
                }
            }
        } catch (const Exception&) {
            // An error fails this condition only; the outcome is still joined by its operation, so
            // a later foOR can let the row pass.
            outcome = false;
        }
        // A break inside the switch leaves only the switch, hence the flag. Two foSHORT conditions
        // act like an "and": if the first fails the second is not tested, and if it passes the
        // second one's outcome is the result.
        bool stop = false;
        switch (data->GetOperation()) {
        case foSHORT:
            result = outcome;
            stop = !outcome;
            break;
        case foNONE:
            result = outcome;
            break;
        case foAND:
            result = result && outcome;
            break;
        case foXOR:
            result = result != outcome;
            break;
        case foOR:
            result = result || outcome;
            break;
        }
        if (stop)
            break;
    }
    // The handler is asked for each tested row, also after an early stop or without conditions,
    // and has the last word.
    if (OnCustomFilter) {
        bool accept = result;
        OnCustomFilter(this, ARow, accept);
        result = accept;
    }
    return result;
}

// --- applying and removing ----------------------------------------------------------------

void TAdvStringGrid::ApplyFilter()
{
    if (GroupPumping())
        return;
    // Remembered for SetFilterActive and RemoveLastFilter, which pass it to RestoreFixedRows after
    // showing the rows again.
    FFilterFixedRows = FFixedRowsMin;
    // Also the divisor of the progress below, so an empty range has to leave here.
    const int total = GetRowCount() - FFixedFooters - FFilterFixedRows;
    if (total <= 0)
        return;
    // Failing rows are collected and hidden in one call after the loop, so the row indexes do not
    // shift while rows are still being tested.
    TOwned<TIntList> failing(New<TIntList>(0, 0));
    int tested = 0;
    short progress = 0;
    for (int r = GetFixedRows(), end = GetRowCount() - FFixedFooters; r < end; ++r) {
        // Skipped rows are neither hidden nor counted as tested, so the progress can end below
        // 100.
        if (FFilterNormalCellsOnly && (IsNode(r) || IsSummary(r)))
            continue;
        if (!MatchFilterRow(r))
            failing->Add(r);
        ++tested;
        // With a total of 8, one tested row gives 12.5 and reports 12; three give 37.5 and report
        // 38.
        if (OnFilterProgress) {
            // Halves go to the even neighbour, as the default rounding does.
            progress = static_cast<short>(std::nearbyint(static_cast<double>(tested) / total * 100));
            OnFilterProgress(this, progress);
        }
    }
    HideRowList(failing.get());
    if (OnFilterProgress)
        OnFilterProgress(this, progress);
}

void TAdvStringGrid::FilterRow(int ARow)
{
    // Only hides: a row that passes is left as it is. The test takes the row's present index,
    // while HideRow is given the real one.
    if (!MatchFilterRow(ARow))
        HideRow(RealRowIndex(ARow));
}

void TAdvStringGrid::SetFilterActive(bool Value)
{
    if (GroupPumping())
        return;
    if (LoadingNow())
        return;
    // Setting true while the filter is already on does not test the rows again; only the footer is
    // recalculated. Changed conditions need ApplyFilter, or switching off and on.
    if (Value != FFilterActive) {
        FFilterActive = Value;
        if (Value) {
            // True when the focused cell lies outside the grid in either direction; the focus is
            // put on a normal cell before rows are hidden.
            if ((GetRow() < GetRowCount() && GetCol() >= GetColCount()) || GetRow() >= GetRowCount())
                FocusCell(FirstNormalCol(), GetFixedRows());
            {
                const auto lock = UpdateLock();
                ApplyFilter();
            }
            FSelHidden = false;
        } else {
            UnHideRowList();
            if (FFilterFixedRows >= 0)
                RestoreFixedRows(FFilterFixedRows);
            if (IsSelectionHidden())
                UnHideSelection();
        }
        if (GetFixedRows() < GetRowCount())
            SetTopRowEx(GetFixedRows());
    }
    CalcFooter(-1);
}

bool TAdvStringGrid::RemoveLastFilter()
{
    if (GroupPumping())
        return false;
    FNarrowDownActive = false;
    if (FFilterLevel <= 0)
        return false;
    UnHideRowList();
    if (FFilterFixedRows >= 0)
        RestoreFixedRows(FFilterFixedRows);
    if (IsSelectionHidden())
        UnHideSelection();
    CalcFooter(-1);
    --FFilterLevel;
    // There can be fewer conditions than levels, since NarrowDown keeps a single condition while
    // its levels pile up.
    if (FFilter->Count() > 0)
        FFilter->Delete(FFilter->Count() - 1);
    // Tells whether at least two levels are left: from three levels the result is true, from two
    // it is false.
    return FFilterLevel > 1;
}

void TAdvStringGrid::RemoveAllFilters()
{
    if (GroupPumping())
        return;
    // The loop ends because each call lowers the level by one. The GroupPumping test above is
    // needed for that, as RemoveLastFilter would otherwise return without lowering it. Without any
    // level, only conditions not yet applied can remain.
    if (FFilterLevel > 0) {
        while (FFilterLevel > 0)
            RemoveLastFilter();
    } else {
        FFilter->Clear();
    }
    FNarrowDownActive = false;
}

void TAdvStringGrid::NarrowDown(const String& ACondition, int AColumn)
{
    NarrowDown(ACondition, false, AColumn);
}

// Follows a text as it is typed. From "ab", "abc" adds a level, "a" takes one off, and anything
// else, such as "abcd" or "xb", removes all levels and starts over.
void TAdvStringGrid::NarrowDown(const String& ACondition, bool DoRemoveAccented, int AColumn)
{
    if (GroupPumping())
        return;
    FNarrowDownActive = !ACondition.empty();
    SetFixedRowAlways(true);
    auto addItem = [&] {
        // One condition is enough, as rows hidden by the shorter texts stay hidden, and a row that
        // contains the longer text contains the shorter ones too.
        FFilter->Clear();
        TFilterData* item = FFilter->Add();
        // A whole-row search is a substring test already and takes the text bare. A column needs
        // the wildcards, and with a blank in it the whole pattern is quoted: new york becomes
        // "*new york*".
        if (AColumn == -1) {
            item->SetData(fcRow);
            item->SetCondition(ACondition);
        } else {
            String c = L"*" + ACondition + L"*";
            if (c.find(L' ') != String::npos)
                c = L"\"" + c + L"\"";
            item->SetData(fcNormal);
            item->SetCondition(c);
        }
        item->SetRemoveAccented(DoRemoveAccented);
        item->SetCaseSensitive(false);
        item->SetColumn(AColumn);
        ApplyFilter();
    };
    const String& previous = FNarrowDownText;
    if (!previous.empty() && ACondition.size() == previous.size() + 1 && ACondition.starts_with(previous)) {
        addItem();
    } else if (!ACondition.empty() && ACondition.size() + 1 == previous.size() && previous.starts_with(ACondition)) {
        // The last level's rows come back without a single row being tested. Deleting the last
        // remaining character does not come here, as an empty text removes all levels below.
        RemoveLastFilter();
    } else {
        RemoveAllFilters();
        if (!ACondition.empty())
            addItem();
    }
    FNarrowDownText = ACondition;
    // Undoing the earlier levels ends any narrow-down; the one just applied is active.
    FNarrowDownActive = !ACondition.empty();
}

// --- the filter file ----------------------------------------------------------------------

namespace {

// The profile functions drop the blanks around a value unless it is quoted.
String ProfileText(const String& Value)
{
    if (!Value.empty() && (Value.front() == L' ' || Value.back() == L' '))
        return L"\"" + Value + L"\"";
    return Value;
}

} // namespace

void TAdvStringGrid::SaveFilter(const String& FileName)
{
    try {
        TOwned<TIniFile> ini(New<TIniFile>(FileName));
        // Saving over a longer file can leave old ITEM sections behind; LoadFilter ignores those
        // with an index at or above this count.
        ini->WriteInteger(L"FILTER", L"COUNT", FFilter->Count());
        for (int i = 0; i < FFilter->Count(); ++i) {
            const TFilterData* data = FFilter->Item(i);
            const String section = L"ITEM" + IntToStr(i);
            ini->WriteString(section, L"CONDITION", ProfileText(data->GetCondition()));
            ini->WriteInteger(section, L"COLUMN", data->GetColumn());
            // Operation and method are stored as numbers, so the order of their enumerators is
            // part of the file format. Data and FilterType are not stored; a loaded condition has
            // their defaults.
            ini->WriteInteger(section, L"OPERATION", data->GetOperation());
            ini->WriteInteger(section, L"METHOD", data->GetMethod());
            ini->WriteBool(section, L"CASE", data->GetCaseSensitive());
            ini->WriteBool(section, L"ENABLED", data->GetEnabled());
            ini->WriteBool(section, L"REMOVEACCENTED", data->GetRemoveAccented());
            ini->WriteString(section, L"PREFIX", ProfileText(data->GetPrefix()));
            ini->WriteString(section, L"SUFFIX", ProfileText(data->GetSuffix()));
            ini->WriteString(section, L"FRIENDLYNAME", ProfileText(data->GetFriendlyName()));
        }
    } catch (const Exception&) {
    }
}

void TAdvStringGrid::LoadFilter(const String& FileName)
{
    try {
        TOwned<TIniFile> ini(New<TIniFile>(FileName));
        const int count = ini->ReadInteger(L"FILTER", L"COUNT", -1);
        // A missing file or a count of zero leaves the present conditions untouched. Loading only
        // replaces the conditions and does not apply them.
        if (count <= 0)
            return;
        // The count is only as good as the file: read no further than the
        // last ITEM section it holds.
        TOwned<TStringList> sections(New<TStringList>());
        ini->ReadSections(sections.get());
        int present = 0;
        for (int i = 0; i < sections->Count(); ++i) {
            const String name = UpperCase(sections->Get(i));
            Integer index = 0;
            // With COUNT 1000 and sections ITEM0 to ITEM2, three conditions are read. A gap is
            // kept: COUNT 5 with only ITEM0 and ITEM3 gives four, the two between them filled with
            // the defaults below.
            if (name.starts_with(L"ITEM") && TryStrToInt(name.substr(4), index) && index >= 0 && index < count)
                present = std::max(present, static_cast<int>(index) + 1);
        }
        FFilter->Clear();
        for (int i = 0; i < present; ++i) {
            const String section = L"ITEM" + IntToStr(i);
            TFilterData* data = FFilter->Add();
            data->SetCondition(ini->ReadString(section, L"CONDITION", L""));
            data->SetColumn(ini->ReadInteger(section, L"COLUMN", 0));
            const int operation = ini->ReadInteger(section, L"OPERATION", 0);
            // Replaces the operation Add has chosen. A number outside the enumeration is not cast
            // but becomes foSHORT, as does a missing one.
            data->SetOperation(operation >= foSHORT && operation <= foOR ? static_cast<TFilterOperation>(operation)
                                                                         : foSHORT);
            data->SetMethod(ini->ReadInteger(section, L"METHOD", 0) == fmLiteral ? fmLiteral : fmExpression);
            // A missing entry means case-blind, although a newly made condition is case-sensitive.
            data->SetCaseSensitive(ini->ReadBool(section, L"CASE", false));
            data->SetEnabled(ini->ReadBool(section, L"ENABLED", true));
            data->SetRemoveAccented(ini->ReadBool(section, L"REMOVEACCENTED", false));
            data->SetPrefix(ini->ReadString(section, L"PREFIX", L""));
            data->SetSuffix(ini->ReadString(section, L"SUFFIX", L""));
            data->SetFriendlyName(ini->ReadString(section, L"FRIENDLYNAME", L""));
        }
    } catch (const Exception&) {
    }
}
