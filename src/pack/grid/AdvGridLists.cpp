// The grid's bookkeeping lists and the picture kept by file name.
#include "AdvGridLists.h"
#include "PixelLimit.h"
#include "UniqueHandle.h"
#include <vector>

namespace {

constexpr Cardinal DescendingBit = 0x80000000u;

void* ToItem(Integer Value)
{
    // The pointer holds the number itself and must not be dereferenced. Going through intptr_t
    // sign-extends where pointers are 64 bits wide, and FromItem drops the upper half again, so -1
    // comes back as -1.
    return reinterpret_cast<void*>(static_cast<intptr_t>(Value));
}

Integer FromItem(void* Item)
{
    return static_cast<Integer>(reinterpret_cast<intptr_t>(Item));
}

} // namespace

// ---------------------------------------------------------------------------
// TIntList

Integer TIntList::GetItem(int Index) const
{
    return FromItem(Get(Index));
}

void TIntList::SetItem(int Index, Integer Value)
{
    Put(Index, ToItem(Value));
    Changed();
}

int TIntList::Add(Integer Value)
{
    int index = TList::Add(ToItem(Value));
    Changed();
    return index;
}

void TIntList::Delete(int Index)
{
    // Qualified, because a plain Delete would call this method again without end.
    TList::Delete(Index);
    Changed();
}

void TIntList::Insert(int Index, Integer Value)
{
    TList::Insert(Index, ToItem(Value));
}

void TIntList::Insert(Integer Value)
{
    // With 10 and 30 in the list, 20 gets position 1 and 30 moves up.
    if (Count() == 0)
        Add(Value);
    else
        TList::Insert(SortedPosOf(Value), ToItem(Value));
}

void TIntList::DeleteValue(Integer Value)
{
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i) == Value) {
            // Leaves at once, so later duplicates stay: deleting 5 from 5,7,5 leaves 7,5 and
            // reports one change.
            Delete(i);
            return;
        }
    }
}

bool TIntList::HasValue(Integer Value) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i) == Value)
            return true;
    return false;
}

int TIntList::Search(Integer Value, int& LastProbe) const
{
    int lo = 0, hi = Count() - 1;
    LastProbe = 0;
    while (lo <= hi) {
        // Halving the distance instead of the sum keeps the midpoint from overflowing int.
        LastProbe = lo + (hi - lo) / 2;
        Integer item = GetItem(LastProbe);
        if (item == Value)
            return LastProbe;
        if (item < Value)
            lo = LastProbe + 1;
        else
            hi = LastProbe - 1;
    }
    return -1;
}

int TIntList::SortedIndexOf(Integer Value) const
{
    int probe = 0;
    return Search(Value, probe);
}

int TIntList::SortedPosOf(Integer Value) const
{
    if (Count() == 0)
        return 0;
    int probe = 0;
    int found = Search(Value, probe);
    if (found >= 0)
        return found;
    // A failed search ends beside the gap, on either side of it. In 10,20,30 the value 25 is last
    // compared with 30 and gets 2, while 35 is last compared with 30 too and gets 3.
    return GetItem(probe) < Value ? probe + 1 : probe;
}

String TIntList::GetStrValue() const
{
    String text;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            text += L',';
        text += IntToStr(GetItem(i));
    }
    return text;
}

void TIntList::SetStrValue(const String& Value)
{
    TOwned<TStringList> parts(New<TStringList>());
    parts->SetCommaText(Value);
    // Every item is converted before the list changes, so a bad one loses nothing.
    std::vector<Integer> values;
    values.reserve(static_cast<std::size_t>(parts->Count()));
    for (int i = 0; i < parts->Count(); ++i)
        values.push_back(StrToInt(parts->Get(i)));
    TList::Clear();
    // Add reports each item, so a handler set for "4,7" runs twice and first sees a list holding
    // just 4.
    for (Integer v : values)
        Add(v);
}

void TIntList::Changed()
{
    if (OnChange)
        OnChange(this, col_, row_);
}

// ---------------------------------------------------------------------------
// TSortIndexList

void TSortIndexList::AddIndex(int ColumnIndex, bool Ascending)
{
    // The flag goes in as unsigned: column 5 descending is 0x80000005, which as an Integer is
    // negative. Read items back through GetColumn and GetAscending, not GetItem.
    Cardinal item = static_cast<Cardinal>(ColumnIndex);
    if (!Ascending)
        item |= DescendingBit;
    Add(static_cast<Integer>(item));
}

int TSortIndexList::FindIndex(int ColumnIndex) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetColumn(i) == ColumnIndex)
            return i;
    return -1;
}

int TSortIndexList::GetColumn(int Index) const
{
    return static_cast<int>(static_cast<Cardinal>(GetItem(Index)) & ~DescendingBit);
}

bool TSortIndexList::GetAscending(int Index) const
{
    return (static_cast<Cardinal>(GetItem(Index)) & DescendingBit) == 0;
}

void TSortIndexList::ToggleIndex(int ColumnIndex)
{
    int i = FindIndex(ColumnIndex);
    // XOR changes bit 31 alone, so the column and its place in the precedence stay; SetItem
    // reports the change. An absent column does nothing.
    if (i >= 0)
        SetItem(i, static_cast<Integer>(static_cast<Cardinal>(GetItem(i)) ^ DescendingBit));
}

String TSortIndexList::SaveToString() const
{
    String text;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            text += L';';
        Cardinal item = static_cast<Cardinal>(GetItem(i));
        text += (item & DescendingBit) ? L'd' : L'u';
        // The mask drops the direction bit as well, so 0x80000005 is written as d5.
        text += IntToStr(static_cast<Integer>(item & 0xFFFFu));
    }
    return text;
}

void TSortIndexList::LoadFromString(const String& s)
{
    TList::Clear();
    std::size_t start = 0;
    // For "u2;d5" the items start at 0 and 3, and the next start, 6, ends the loop. An empty text
    // or a trailing separator yields one empty item, which the length test skips.
    while (start <= s.size()) {
        std::size_t end = s.find(L';', start);
        if (end == String::npos)
            end = s.size();
        String item = s.substr(start, end - start);
        if (item.size() >= 2)
            AddIndex(StrToIntDef(item.substr(1), 0), item[0] == L'u');
        start = end + 1;
    }
}

// ---------------------------------------------------------------------------
// TControlList

TControlList::~TControlList()
{
    while (Count() > 0)
        RemoveControl(0);
}

void TControlList::AddControl(int X, int Y, TControl* AObject)
{
    Add(New<TControlItem>(X, Y, AObject));
}

int TControlList::ControlIndex(int X, int Y) const
{
    for (int i = 0; i < Count(); ++i) {
        TControlItem* item = GetItem(i);
        if (item->GetX() == X && item->GetY() == Y)
            return i;
    }
    return -1;
}

bool TControlList::HasHandle(HWND Handle) const
{
    for (int i = 0; i < Count(); ++i) {
        // The cast gives null for a control without a window of its own, which is passed over.
        auto* control = dynamic_cast<TWinControl*>(GetItem(i)->GetControl());
        if (control && control->HandleAllocated() && control->GetHandle() == Handle)
            return true;
    }
    return false;
}

void TControlList::RemoveControl(int i)
{
    // Fetched before Delete, after which index i names the next item or nothing. Free releases the
    // item, while the control it points to is left alone.
    TControlItem* item = GetItem(i);
    Delete(i);
    item->Free();
}

// ---------------------------------------------------------------------------
// TFileStringList

void TFileStringList::Reset()
{
    fp_ = 0;
    cache_.clear();
}

void TFileStringList::ReadLn(String& s)
{
    // Get raises past the last line before fp_ moves, so a failed read leaves the position as it
    // was.
    s = Get(fp_);
    ++fp_;
}

void TFileStringList::Write(const String& s)
{
    cache_ += s;
}

void TFileStringList::WriteLn(const String& s)
{
    // Write("a"), Write("b") and WriteLn("c") add the single line abc.
    Add(cache_ + s);
    cache_.clear();
}

// ---------------------------------------------------------------------------
// TFilePicture

void TFilePicture::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TFilePicture*>(Source);
    if (!source || source == this)
        return;
    filename_ = source->filename_;
    width_ = source->width_;
    height_ = source->height_;
    fromOutside_ = source->fromOutside_;
    // The copy loads nothing itself: with the read state blank, the next Picture call looks at the
    // file under the copied name and the copied outside flag.
    picture_.reset();
    readState_ = {};
}

void TFilePicture::SetFilename(const String& Value)
{
    // Another name is another file, whatever its size and times.
    if (Value != filename_) {
        picture_.reset();
        readState_ = {};
    }
    filename_ = Value;
    if (TPicture* picture = Picture()) {
        width_ = picture->GetWidth();
        height_ = picture->GetHeight();
    }
}

TPicture* TFilePicture::Picture()
{
    // The flag is tested at each call, ahead of the attribute query below, so a refused name gets
    // no further.
    if (filename_.empty() || (fromOutside_ && !IsLocalFileName(filename_)))
        return nullptr;
    TFileState state;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(filename_.c_str(), GetFileExInfoStandard, &data) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        state.Exists = true;
        state.Size = ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
        FILETIME changed = data.ftLastWriteTime;
        // The time of its last change, which a move over the name sets too
        // and no program can: a file moved over it keeping the old one's
        // size and time of writing is seen. A file that will not open even
        // for its attributes counts by its time of writing.
        const TKernelHandle file(CreateFileW(filename_.c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, 0, nullptr));
        FILE_BASIC_INFO basic{};
        if (file && GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic))
            changed = {basic.ChangeTime.LowPart, static_cast<DWORD>(basic.ChangeTime.HighPart)};
        state.Written = ULONGLONG(changed.dwHighDateTime) << 32 | changed.dwLowDateTime;
    }
    // A missing file leaves the state blank, which equals a fresh readState_, and picture_ is then
    // null as well.
    if (state == readState_)
        return picture_.get();
    // Read once for this state of the file, whether it reads or not.
    picture_.reset();
    // Stored ahead of the load, so a load that throws is not tried again until the file changes.
    readState_ = state;
    if (!state.Exists)
        return nullptr;
    try {
        TOwned<TPicture> picture(New<TPicture>());
        // The object lives to the end of the try block and so spans the load. The limit is
        // 16,777,216 pixels; 5000 by 4000 would be over it.
        TPixelLimitScope limit(fromOutside_ ? MaxCellPicturePixels : 0);
        picture->LoadFromFile(filename_);
        picture_ = std::move(picture);
    } catch (const std::exception&) {
        // An unreadable file gives no picture.
    }
    return picture_.get();
}

void TFilePicture::DrawPicture(TCanvas* Canvas, const TRect& r)
{
    if (TPicture* picture = Picture()) {
        try {
            Canvas->StretchDraw(r, picture->GetGraphic());
        } catch (const std::exception&) {
            // A picture that cannot be drawn draws nothing.
        }
    }
}
