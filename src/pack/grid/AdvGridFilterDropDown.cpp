// The header filter drop-down and the filter-edit row: a column's values
// offered in a list, a choice or a set of checks turned into the column's
// condition, a typed text and a filter type turned into another.
//
// A value picked from a list must select exactly the cells that read it.
// Characters the condition language takes as operators ("&", "|", ";",
// "^", "(", ")", a leading "=", double quotes, blanks) are protected by
// quoting; "*", "?", "!", "<" and ">" act even inside quotes, so values
// holding them are matched as exact texts instead.
#include "AdvGrid.h"
#include "HTMLUtils.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

using enum AdvGrid::TFilterType;

namespace {

const String Tab = L"\t";

String ShownPart(const String& Entry)
{
    const size_t tab = Entry.find(L'\t');
    return tab == String::npos ? Entry : Entry.substr(0, tab);
}

bool HasAnyOf(std::wstring_view s, const wchar_t* Chars)
{
    return s.find_first_of(Chars) != std::wstring_view::npos;
}

// The value in double quotes, its own double quotes doubled.
String Quoted(const String& Value)
{
    String out = L"\"";
    for (wchar_t ch : Value) {
        out += ch;
        if (ch == L'"')
            out += L'"';
    }
    return out + L"\"";
}

bool NeedsExactMatch(std::wstring_view Value)
{
    return HasAnyOf(Value, L"*?!<>");
}

bool NeedsQuotes(const String& Value)
{
    return HasAnyOf(Value, L" &()|;^\"") || Value.starts_with(L"=");
}

// A drop-down entry for a cell text (already trimmed).
String EntryFor(String Text)
{
    if (Text.empty())
        return Tab + L"\"\"";
    // Exact values keep their plain text: the pick matches them as they are.
    if (NeedsExactMatch(Text))
        return Text;
    if (Text.find(L' ') != String::npos)
        return Text + Tab + Quoted(Text);
    return Text;
}

// Sort keys compared as unsigned bytes, eight at a time: the platform's
// memcmp goes byte by byte, and the sort compares every key many times.
int CompareKeys(std::string_view A, std::string_view B)
{
    const std::size_t common = std::min(A.size(), B.size());
    std::size_t i = 0;
    for (; i + 8 <= common; i += 8) {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, A.data() + i, 8);
        std::memcpy(&b, B.data() + i, 8);
        if (a != b)
            return __builtin_bswap64(a) < __builtin_bswap64(b) ? -1 : 1;
    }
    for (; i < common; ++i)
        if (A[i] != B[i])
            return static_cast<unsigned char>(A[i]) < static_cast<unsigned char>(B[i]) ? -1 : 1;
    return A.size() < B.size() ? -1 : A.size() > B.size() ? 1 : 0;
}

} // namespace

// Entries in the order found, each value once (as the list compares). The
// list's own comparison is the locale's, which the system's sort key gives
// as bytes compared in order: each entry is mapped once instead of once per
// comparison. Keys share one buffer and duplicates are found by one sort at
// the end, since under this platform's heap an allocation per value costs
// more than the mapping. An entry that is a cell's text as stored is read
// where it is and copied only when it goes into the list. The store is kept
// from one build to the next and only emptied.
class TFilterEntries {
public:
    void Start(bool CaseSensitive, int Expected)
    {
        flags_ = LCMAP_SORTKEY | (CaseSensitive ? 0 : NORM_IGNORECASE);
        keys_.clear();
        entries_.clear();
        made_.clear();
        const std::size_t expected = static_cast<std::size_t>(std::max(Expected, 0));
        if (entries_.capacity() < expected)
            entries_.reserve(expected);
        if (keys_.capacity() < expected * 32)
            keys_.reserve(expected * 32);
    }
    // An entry that stays where it is (a cell's stored text) until MoveTo.
    void AddStored(std::wstring_view Entry) { AddEntry(Entry, -1); }
    void Add(String Entry)
    {
        made_.push_back(std::move(Entry));
        AddEntry(made_.back(), static_cast<int>(made_.size()) - 1);
    }
    bool Empty() const { return entries_.empty(); }
    // Empties the list from its end, so that it keeps its room, and keeps
    // its texts for the next entries: under this platform's heap a fresh
    // block the size of a long list, or a fresh text per value, costs more
    // than the rest of a build. Only the entries read in place take one
    // back, and a list filled by the column-filter event alone takes none:
    // only the last list's texts are kept, and MoveTo frees those its build
    // did not take.
    void Recycle(TStringList* List)
    {
        spare_.clear();
        if (List->Count() == 0)
            return;
        List->BeginUpdate();
        const TScopeExit endUpdate([List] { List->EndUpdate(); });
        for (int i = List->Count() - 1; i >= 0; --i) {
            spare_.push_back(List->TakeString(i));
            List->Delete(i);
        }
    }
    void MoveTo(TStringList* List, bool Sorted)
    {
        // Equal keys end up side by side, the first found first; the later
        // ones are the duplicates a list that ignores them would refuse.
        // The values of a column often share a long beginning: each key's
        // next eight bytes after it, as a number, settle most comparisons
        // without reaching into the keys.
        std::size_t shared = entries_.empty() ? 0 : entries_[0].keyLength;
        for (std::uint32_t i = 1; i < entries_.size() && shared > 0; ++i) {
            const std::string_view a = KeyOf(0), b = KeyOf(i);
            const std::size_t n = std::min({shared, a.size(), b.size()});
            shared = static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + n, b.begin()).first - a.begin());
        }
        byKey_.resize(entries_.size());
        for (std::uint32_t i = 0; i < byKey_.size(); ++i) {
            const std::string_view key = KeyOf(i);
            unsigned char head[8] = {};
            if (key.size() > shared)
                std::memcpy(head, key.data() + shared, std::min<std::size_t>(8, key.size() - shared));
            std::uint64_t value = 0;
            for (unsigned char byte : head)
                value = value << 8 | byte;
            byKey_[i] = {value, i};
        }
        std::sort(byKey_.begin(), byKey_.end(), [this](const TSortItem& a, const TSortItem& b) {
            if (a.head != b.head)
                return a.head < b.head;
            const int order = CompareKeys(KeyOf(a.index), KeyOf(b.index));
            return order < 0 || (order == 0 && a.index < b.index);
        });
        duplicate_.assign(entries_.size(), false);
        for (std::size_t i = 1; i < byKey_.size(); ++i)
            if (byKey_[i].head == byKey_[i - 1].head && KeyOf(byKey_[i].index) == KeyOf(byKey_[i - 1].index))
                duplicate_[byKey_[i].index] = true;
        List->Reserve(static_cast<int>(entries_.size()) + 1);
        auto take = [&](std::uint32_t i) {
            if (duplicate_[i])
                return;
            const TEntry& entry = entries_[i];
            if (entry.made >= 0) {
                List->AddObjectTaking(std::move(made_[static_cast<std::size_t>(entry.made)]), nullptr);
                return;
            }
            String text;
            if (!spare_.empty()) {
                text = std::move(spare_.back());
                spare_.pop_back();
            }
            text.assign(entry.text.data(), entry.text.size());
            List->AddObjectTaking(std::move(text), nullptr);
        };
        if (Sorted)
            for (const TSortItem& item : byKey_)
                take(item.index);
        else
            for (std::uint32_t i = 0; i < entries_.size(); ++i)
                take(i);
        // Nothing points into the cells once the list has its texts.
        entries_.clear();
        made_.clear();
        spare_.clear();
    }

private:
    struct TEntry {
        std::size_t keyStart;
        std::size_t keyLength;
        std::wstring_view text;
        int made;  // its place among the made texts, -1 for a stored one
    };
    struct TSortItem {
        std::uint64_t head;
        std::uint32_t index;
    };
    void AddEntry(std::wstring_view Entry, int Made)
    {
        const std::size_t start = keys_.size();
        AppendKey(Entry);
        entries_.push_back({start, keys_.size() - start, Entry, Made});
    }
    std::string_view KeyOf(std::uint32_t Index) const
    {
        return {keys_.data() + entries_[Index].keyStart, entries_[Index].keyLength};
    }
    void AppendKey(std::wstring_view Text)
    {
        if (Text.empty())
            return;
        const int length = static_cast<int>(Text.size());
        // Most keys fit a small buffer: one call instead of two.
        char key[512];
        int n = LCMapStringW(LOCALE_USER_DEFAULT, flags_, Text.data(), length, reinterpret_cast<LPWSTR>(key),
                             static_cast<int>(sizeof key));
        const char* bytes = key;
        std::string large;
        if (n == 0) {
            large.resize(static_cast<std::size_t>(
                std::max(LCMapStringW(LOCALE_USER_DEFAULT, flags_, Text.data(), length, nullptr, 0), 0)));
            n = large.empty() ? 0
                              : LCMapStringW(LOCALE_USER_DEFAULT, flags_, Text.data(), length,
                                             reinterpret_cast<LPWSTR>(large.data()), static_cast<int>(large.size()));
            bytes = large.data();
        }
        // Without its terminating zero: a shorter key orders first either way.
        while (n > 0 && bytes[n - 1] == '\0')
            --n;
        keys_.append(bytes, static_cast<std::size_t>(n));
    }

    DWORD flags_ = 0;
    std::string keys_;
    std::vector<TEntry> entries_;
    // Texts made for entries; a deque, so that the views of earlier ones
    // stay valid as it grows.
    std::deque<String> made_;
    std::vector<TSortItem> byKey_;
    std::vector<bool> duplicate_;
    std::vector<String> spare_;  // texts of earlier lists, for the next entries
};

void TFilterEntriesDeleter::operator()(TFilterEntries* Entries) const
{
    delete Entries;
}

String TAdvStringGrid::PickedCondition(const String& Value, bool& Exact)
{
    Exact = false;
    if (Value.empty() || Value == L" ")
        return L"\"\"";
    if (NeedsExactMatch(Value)) {
        Exact = true;
        return {};
    }
    if (NeedsQuotes(Value))
        return Quoted(Value);
    return Value;
}

void TAdvStringGrid::SetFilterDropDownAuto(bool Value)
{
    if (!StoreChanged(FFilterDropDownAuto, Value))
        return;
    Invalidate();
    if (Value)
        SetFixedRowAlways(true);
}

void TAdvStringGrid::SetFilterDropDownRow(int Value)
{
    if (Value < 0 || Value >= GetFixedRows())
        return;
    FFilterDropDownRow = Value;
    Invalidate();
}

// --- the value list --------------------------------------------------------------------

bool TAdvStringGrid::BuildFilterList(int ACol, bool FirstOnly)
{
    TStringList* list = FFilterList.get();
    if (!FFilterEntries)
        FFilterEntries.reset(new TFilterEntries);
    TFilterEntries& entries = *FFilterEntries;
    entries.Recycle(list);
    list->SetCaseSensitive(FFilterDropDown->GetCaseSensitive());
    list->SetSorted(false);
    if (FFilterDropDownAuto && (ACol >= GetFixedCols() || FFilterDropDownColumns == fdAll)) {
        // Gathered first and ordered once: a column of many distinct values
        // must not cost a locale comparison per entry and step.
        entries.Start(FFilterDropDown->GetCaseSensitive(), FirstOnly ? 1 : GetRowCount() + FGridItems->Count());
        auto add = [&entries](String Entry) { entries.Add(std::move(Entry)); };
        if (IsDataCheckBoxColumn(ACol) && !FFilterDropDown->GetTextChecked().empty() &&
            !FFilterDropDown->GetTextUnChecked().empty()) {
            add(FFilterDropDown->GetTextChecked());
            add(FFilterDropDown->GetTextUnChecked());
        } else {
            // Without a hook that changes what a cell shows, a cell's text
            // is its stored one, read in place.
            const bool storedShown = !OnGetDisplText && !OnGetDisplWideText && !FURLShowInText &&
                                     !(ACol == 1 && FGrouping->GetShowGroupCount());
            for (int r = GetFixedRows(), end = GetRowCount() - FFixedFooters; r < end; ++r) {
                if (IsNode(r))
                    continue;
                if (storedShown && !PropertiesOf(ACol, r)) {
                    std::wstring_view t = StoredText(ACol, r);
                    while (!t.empty() && t.back() <= L' ')
                        t.remove_suffix(1);
                    while (!t.empty() && t.front() <= L' ')
                        t.remove_prefix(1);
                    // Markup, and texts whose entry differs from them, are made below.
                    if (!t.empty() && t.find(L"</") == std::wstring_view::npos &&
                        (t.find(L' ') == std::wstring_view::npos || NeedsExactMatch(t))) {
                        entries.AddStored(t);
                        if (FirstOnly)
                            break;
                        continue;
                    }
                }
                // The text the row test reads: markup only where a closing tag
                // shows there is some, so that "<none>" stays a value.
                String t = GetCellText(ACol, r);
                if (t.find(L"</") != String::npos)
                    t = GridHTMLToText(t);
                // Trim copies even when there is nothing to take off.
                if (!t.empty() && (t.front() <= L' ' || t.back() <= L' '))
                    t = Trim(t);
                add(EntryFor(std::move(t)));
                if (FirstOnly && !entries.Empty())
                    break;
            }
            const bool hiddenToo = !FFilterIncremental && (!FFilterDropDownMultiCol || FFilter->HasFilter(ACol));
            if (hiddenToo && !(FirstOnly && !entries.Empty())) {
                for (int i = 0; i < FGridItems->Count(); ++i) {
                    TGridItem* item = FGridItems->Item(i);
                    String t;
                    if (const THiddenRowCells* cells = item->OwnCells())
                        t = ACol >= 0 && ACol < cells->Count ? Trim(cells->Text(ACol)) : String();
                    else if (TStrings* texts = item->GetItems(); texts && ACol >= 0 && ACol < texts->Count())
                        t = Trim(texts->Get(ACol));
                    if (OnGetDisplText)
                        OnGetDisplText(this, ACol, item->GetIdx(), t);
                    add(EntryFor(std::move(t)));
                    if (FirstOnly && !entries.Empty())
                        break;
                }
            }
        }
        entries.MoveTo(list, FFilterDropDown->GetSorted());
        if (!FFilterDropDownClear.empty() && !FFilterDropDownCheck)
            list->Insert(0, FFilterDropDownClear);
        if (!FFilterDropDownCheckUnCheckAll.empty() && FFilterDropDownCheck)
            list->Insert(0, FFilterDropDownCheckUnCheckAll);
    }
    if (OnGetColumnFilter)
        OnGetColumnFilter(this, ACol, list);
    return list->Count() > 0;
}

bool TAdvStringGrid::FilterValueChosen(int ACol, const String& Text)
{
    for (int i = 0; i < FFilter->Count(); ++i) {
        const TFilterData* data = FFilter->Item(i);
        if (data->GetColumn() != ACol)
            continue;
        const std::vector<String>& exact = data->GetExactValues();
        if (std::find(exact.begin(), exact.end(), Text) != exact.end())
            return true;
        bool isExact = false;
        const String wanted = PickedCondition(Text, isExact);
        if (isExact)
            continue;
        // The condition's values, split at "|" outside double quotes.
        const String& c = data->GetCondition();
        String part;
        int quotes = 0;
        for (size_t k = 0; k <= c.size(); ++k) {
            if (k == c.size() || (c[k] == L'|' && quotes % 2 == 0)) {
                if (part == wanted || part == Text)
                    return true;
                part.clear();
                continue;
            }
            if (c[k] == L'"')
                ++quotes;
            part += c[k];
        }
    }
    return false;
}

// --- a choice in the single list -------------------------------------------------------

void TAdvStringGrid::FilterListSelect(int ItemIndex)
{
    if (HandleAllocated() && CanFocus())
        SetFocus();
    const int column = FFilterColumn;
    const TScopeExit closed([this] { FFilterColumn = -1; });
    if (column < 0 || column >= TotalColCount() || ItemIndex < 0 || ItemIndex >= FDropList->Count())
        return;
    BuildFilterList(column, false);
    // The list may have changed since it was shown.
    if (ItemIndex >= FFilterList->Count())
        return;
    String entry = FFilterList->Get(ItemIndex);
    const String shown = ShownPart(entry);
    if (IsDataCheckBoxColumn(column)) {
        if (entry == FFilterDropDown->GetTextChecked())
            GetCheckedFilterValue(column, entry);
        else if (entry == FFilterDropDown->GetTextUnChecked())
            GetUncheckedFilterValue(column, entry);
    }
    if (FAutoFilterUpdate)
        SetFilterActive(false);

    const size_t tab = entry.find(L'\t');
    String c = tab == String::npos ? entry : entry.substr(tab + 1);
    bool exact = false;
    if (!FFilterDropDownClear.empty() && c == FFilterDropDownClear && tab == String::npos && ItemIndex == 0)
        c.clear();
    else if (tab == String::npos)
        c = PickedCondition(c, exact);
    if (OnFilterSelect)
        OnFilterSelect(this, column, ItemIndex, shown, c);
    if (!FFilterDropDownMultiCol)
        FFilter->Clear();
    if (exact) {
        TFilterData* data = FFilter->ColumnItem(column);
        data->SetFriendlyName(shown);
        data->SetCondition(c);
        data->SetExactValues({entry});
    } else if (!c.empty()) {
        TFilterData* data = FFilter->ColumnItem(column);
        data->SetFriendlyName(shown);
        data->SetCondition(c);
        data->SetExactValues({});
    } else {
        FFilter->RemoveColumnFilter(column);
    }
    if (FAutoFilterUpdate) {
        SetFixedRowAlways(true);
        SetFilterActive(true);
        if (GetRowCount() != GetFixedRows() && GetRowCount() != 1)
            SetRow(GetFixedRows());
        DoFilterDone();
    }
}

// --- a click on a check of the check list ----------------------------------------------

void TAdvStringGrid::FilterCheckListClick(int ItemIndex)
{
    const int column = FFilterColumn;
    TDropCheckList* checks = FDropCheckList;
    if (ItemIndex < 0 || ItemIndex >= checks->Count() || column < 0 || column >= TotalColCount())
        return;
    BuildFilterList(column, false);
    if (FAutoFilterUpdate)
        SetFilterActive(false);
    if (FFilterDropDownMultiCol)
        FFilter->RemoveColumnFilter(column);
    else
        FFilter->Clear();

    const bool allEntry = !FFilterDropDownCheckUnCheckAll.empty();
    bool allChecked = false;
    if (FFilterDropDownAuto) {
        if (allEntry && ItemIndex > 0 && !checks->GetChecked(ItemIndex))
            checks->SetChecked(0, false);
        allChecked = true;
        for (int i = allEntry ? 1 : 0; i < checks->Count(); ++i)
            allChecked = allChecked && checks->GetChecked(i);
    }
    if (allEntry && checks->GetItemIndex() == 0 && ItemIndex < FFilterList->Count() &&
        FFilterList->Get(ItemIndex) == FFilterDropDownCheckUnCheckAll) {
        for (int i = 1; i < checks->Count(); ++i)
            checks->SetChecked(i, checks->GetChecked(0));
        allChecked = checks->GetChecked(0);
    }
    if (OnFilterCheckClick)
        OnFilterCheckClick(this, column, ItemIndex, checks->GetChecked(ItemIndex), checks);

    if (!allChecked) {
        String conditions, names;
        std::vector<String> exactValues;
        const int entries = std::min(checks->Count(), FFilterList->Count());
        for (int i = 0; i < entries; ++i) {
            if (!checks->GetChecked(i))
                continue;
            String entry = FFilterList->Get(i);
            const String shown = ShownPart(entry);
            if (allEntry && i == 0 && entry == FFilterDropDownCheckUnCheckAll)
                continue;
            // A checked data check-box entry stands for the cells' own texts.
            if (IsDataCheckBoxColumn(column)) {
                if (entry == FFilterDropDown->GetTextChecked())
                    GetCheckedFilterValue(column, entry);
                else if (entry == FFilterDropDown->GetTextUnChecked())
                    GetUncheckedFilterValue(column, entry);
            }
            String c;
            bool exact = false;
            if (const size_t tab = entry.find(L'\t'); tab != String::npos)
                c = entry.substr(tab + 1);
            else
                c = PickedCondition(entry, exact);
            if (exact)
                exactValues.push_back(entry);
            if (OnFilterCheck)
                OnFilterCheck(this, column, i, shown, c, checks);
            if (!c.empty())
                conditions += conditions.empty() ? c : L"|" + c;
            names += names.empty() ? shown : L"|" + shown;
        }
        if (!conditions.empty() || !exactValues.empty()) {
            TFilterData* data = FFilter->Add();
            data->SetFriendlyName(names);
            data->SetCondition(conditions);
            data->SetExactValues(exactValues);
            data->SetColumn(column);
            data->SetCaseSensitive(FFilterDropDown->GetCaseSensitive());
            if (conditions.find(L"</") != String::npos)
                data->SetMethod(fmLiteral);
        }
    }
    // Every value checked takes off only this column's condition: the other
    // columns' conditions must go on hiding their rows.
    SetFilterActive(FFilter->Count() > 0);
    DoFilterDone();
    checks->Invalidate();
}

// --- the filter-edit row ---------------------------------------------------------------

void TAdvStringGrid::ApplyFilterEditColumn(int ACol, TFilterType AType)
{
    SetFilterActive(false);
    const int row = FFilterEdit->GetRow();
    if (AType == ftClear) {
        if (row >= 0 && row < GetRowCount() && ACol >= 0 && ACol < TotalColCount())
            SetCells(ACol, row, {});
        AType = ftContains;
    }
    TFilterData* data = nullptr;
    if (FFilter->HasFilter(ACol)) {
        data = FFilter->ColumnItem(ACol);
    } else {
        data = FFilter->Add();
        data->SetFilterType(ftContains);
    }
    data->SetCaseSensitive(FFilterEdit->GetCaseSensitive());
    data->SetColumn(ACol);
    if (AType != ftNone)
        data->SetFilterType(AType);
    const String t = row >= 0 && row < GetRowCount() ? GetCellText(ACol, row) : String();
    data->BuildCondition(t);
    data->SetEnabled(!t.empty());
    DoFilterEditUpdate(ACol, t, data->GetFilterType());
    SetFilterActive(true);
    if (GetRowCount() > 0)
        RepaintRow(0);
    DoFilterDone();
}

void TAdvStringGrid::FilterTypeMenuClick(TObject* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item)
        return;
    const int type = item->GetTag();
    if (type < ftStartsWith || type > ftNone)
        return;
    ApplyFilterEditColumn(static_cast<int>(FFltrPopup->GetTag()), static_cast<TFilterType>(type));
}

// --- the list controls -----------------------------------------------------------------

namespace {

// A cancelled mode with the mouse outside Area (client coordinates) closes
// the list.
bool CancelledOutside(TWinControl* List, const TRect& Area)
{
    POINT p{};
    GetCursorPos(&p);
    p = List->ScreenToClient(p);
    return !(p.x >= Area.left && p.x < Area.right && p.y >= Area.top && p.y < Area.bottom);
}

void CloseList(TWinControl* List)
{
    if (auto* grid = dynamic_cast<TAdvStringGrid*>(List->GetParent())) {
        grid->DoFilterClose(grid->GetFilterColumn());
        grid->SetFilterColumn(-1);
    }
    List->SetVisible(false);
}

} // namespace

void TDropList::WndProc(TMessage& Message)
{
    // The 20 pixels above the list are the header button that opened it.
    if (Message.Msg == CM_CANCELMODE && CancelledOutside(this, TRect(0, -20, GetWidth(), GetHeight())))
        CloseList(this);
    TListBox::WndProc(Message);
}

void TDropList::KeyPress(wchar_t& Key)
{
    TListBox::KeyPress(Key);
    if (Key == L'\r') {
        SetVisible(false);
        if (OnSelect)
            OnSelect(this, GetItemIndex());
    }
}

void TDropList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TListBox::MouseUp(Button, Shift, X, Y);
    SetVisible(false);
    if (OnSelect)
        OnSelect(this, GetItemIndex());
}

void TDropCheckList::WndProc(TMessage& Message)
{
    // As for the single list: a press on the header button above closes the
    // list at its release, not now.
    if (Message.Msg == CM_CANCELMODE && CancelledOutside(this, TRect(0, -20, GetWidth(), GetHeight())))
        CloseList(this);
    TCheckListBox::WndProc(Message);
}

void TDropCheckList::ClickCheck()
{
    TCheckListBox::ClickCheck();
    if (OnSelect)
        OnSelect(this, GetItemIndex());
}
