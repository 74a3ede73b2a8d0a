/*
 * Wraps the Windows shell namespace for folder controls: item-identifier lists, attribute, name
 * and icon queries, a folder node class, and a worker thread that watches a directory. Each node
 * keeps an identifier relative to its parent and an absolute one; attribute and name queries pair
 * the relative one with the parent's interface, while path, icon and execute calls use the
 * absolute one. The watcher takes its settings under a lock and reports changes through
 * Synchronize. Initialize and Finalize are counted and bracket the shared root node, OLE and the
 * system image list, so the root exists only between them.
 */
#include "acShellCtrls.h"
#include "Forms.h"
#include "PlatformProbe.h"
#include "SysUtils.h"
#include "acAlphaImageList.h"
#include "acntUtils.h"
#include <algorithm>
#include <cstring>

TacShellFolder* RootShellFolder = nullptr;
// A slot goes null when its thread is destroyed and is reused by the next one, so indexes stay
// stable and readers must skip nulls.
std::vector<TacShellChangeThread*> ShellChangeThreads;
// Guards the watch settings handed from SetDirectoryOptions to the worker. The thread list above
// is changed without it.
std::mutex ShellThreadLock;

namespace {

constexpr int RootSpecialFolder = CSIDL_DESKTOP;
// The headers declare the interface without binding its identifier.
constexpr IID ShellDetailsIID = {0x000214EC, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
int initCount = 0;
bool oleStarted = false;
TsAlphaImageList* systemImages = nullptr;
// Set on the first real attempt, so a failed request for the system list is not repeated until
// Finalize clears it.
bool systemImagesAsked = false;

IMalloc* ShellMalloc()
{
    IMalloc* malloc = nullptr;
    OleCheck(SHGetMalloc(&malloc));
    // The shell allocator is the process's task allocator: a reference that
    // is never dropped costs nothing.
    return malloc;
}

// The mask goes in as the question and comes back as the answer. A missing folder or a failed call
// gives 0, so callers read a failure as "attribute not set".
ULONG Attributes(IShellFolder* Folder, PItemIDList ID, ULONG Mask)
{
    if (!Folder)
        return 0;
    PCUITEMID_CHILD item = ID;
    ULONG flags = Mask;
    if (FAILED(Folder->GetAttributesOf(1, &item, &flags)))
        return 0;
    return flags;
}

// Pairs one shell attribute bit with the set member it turns into, so the queries below can be
// plain loops over tables.
struct TFlagMap {
    ULONG Flag;
    int Member;
};

constexpr TFlagMap capabilityFlags[] = {
    {SFGAO_CANCOPY, fcCanCopy},         {SFGAO_CANMOVE, fcCanMove},     {SFGAO_CANLINK, fcCanLink},
    {SFGAO_CANRENAME, fcCanRename},     {SFGAO_CANDELETE, fcCanDelete}, {SFGAO_HASPROPSHEET, fcHasPropSheet},
    {SFGAO_DROPTARGET, fcDropTarget},
};
constexpr TFlagMap askedProperties[] = {
    {SFGAO_GHOSTED, fpCut}, {SFGAO_LINK, fpIsLink}, {SFGAO_READONLY, fpReadOnly}, {SFGAO_SHARE, fpShared},
};
constexpr TFlagMap answeredProperties[] = {
    {SFGAO_FILESYSTEM, fpFileSystem},
    {SFGAO_FILESYSANCESTOR, fpFileSystemAncestor},
    {SFGAO_REMOVABLE, fpRemovable},
    {SFGAO_VALIDATE, fpValidate},
};

bool IsZipName(const String& Name) { return LowerCase(ExtractFileExt(Name)) == L".zip"; }

// Converts text in the system's ANSI code page. The length is passed explicitly, so the input
// needs no terminator and none is counted in the result; the first call only measures.
String AnsiText(const char* Chars, int Length)
{
    if (Length <= 0)
        return String();
    String text(MultiByteToWideChar(CP_ACP, 0, Chars, Length, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, Chars, Length, text.data(), static_cast<int>(text.size()));
    return text;
}

// Takes the handle by reference and resets it, so a second call does nothing. Null and
// INVALID_HANDLE_VALUE both count as "no handle".
void CloseNotification(HANDLE& Handle)
{
    if (Handle != INVALID_HANDLE_VALUE && Handle)
        FindCloseChangeNotification(Handle);
    Handle = INVALID_HANDLE_VALUE;
}

} // namespace

// ---------------------------------------------------------------------------
PItemIDList PidlAlloc(int Size)
{
    auto* id = static_cast<PItemIDList>(ShellMalloc()->Alloc(Size));
    if (id)
        std::memset(id, 0, Size);
    return id;
}

void PidlFree(PItemIDList ID)
{
    if (ID)
        ShellMalloc()->Free(ID);
}

// Steps over one item by its byte count. The argument must not be null, and on the terminator,
// whose count is 0, it returns the same address, so loops must test cb first.
PItemIDList PidlNext(PItemIDList ID)
{
    return reinterpret_cast<PItemIDList>(reinterpret_cast<BYTE*>(ID) + ID->mkid.cb);
}

int PidlSize(PItemIDList ID)
{
    if (!ID)
        return 0;
    // Starts at 2 for the zero count that ends every list: items of 20 and 30 bytes give 52, and
    // an empty list gives 2.
    int size = 2;
    for (; ID->mkid.cb; ID = PidlNext(ID))
        size += ID->mkid.cb;
    return size;
}

PItemIDList PidlCopy(PItemIDList ID)
{
    const int size = PidlSize(ID);
    PItemIDList copy = PidlAlloc(size);
    if (copy && ID)
        std::memcpy(copy, ID, size);
    return copy;
}

PItemIDList PidlConcat(PItemIDList A, PItemIDList B)
{
    // Drops the terminator of A so that B follows its last item directly; B brings the final one.
    // With A of 52 bytes and B of 22, 50 + 22 = 72 bytes are allocated. The caller owns the
    // result.
    const int sizeA = A ? PidlSize(A) - 2 : 0;
    const int sizeB = PidlSize(B);
    PItemIDList joined = PidlAlloc(sizeA + sizeB);
    if (!joined)
        return nullptr;
    if (A)
        std::memcpy(joined, A, sizeA);
    if (B)
        std::memcpy(reinterpret_cast<BYTE*>(joined) + sizeA, B, sizeB);
    return joined;
}

TComPtr<IShellFolder> GetDesktopShellFolder()
{
    TComPtr<IShellFolder> desktop;
    OleCheck(SHGetDesktopFolder(desktop.ReleaseAndGetAddressOf()));
    return desktop;
}

// The caller owns the returned list. A failure raises through OleCheck instead of returning null.
PItemIDList GetRootPidl()
{
    PItemIDList id = nullptr;
    OleCheck(SHGetSpecialFolderLocation(nullptr, RootSpecialFolder, &id));
    return id;
}

// ---------------------------------------------------------------------------
TacShellFolderCapabilities GetShellCapabilities(IShellFolder* Folder, PItemIDList ID)
{
    TacShellFolderCapabilities result;
    // 0x177 is the sum of the seven bits in capabilityFlags: copy 1, move 2, link 4, rename 0x10,
    // delete 0x20, property sheet 0x40 and drop target 0x100. A new table row needs its bit added
    // here.
    const ULONG flags = Attributes(Folder, ID, 0x177);
    for (const TFlagMap& map : capabilityFlags)
        if (flags & map.Flag)
            result.Include(static_cast<TacShellFolderCapability>(map.Member));
    return result;
}

TacShellFolderProperties GetShellProperties(IShellFolder* Folder, PItemIDList ID)
{
    TacShellFolderProperties result;
    if (!Folder)
        return result;
    // This mask covers the bits of askedProperties, among them link 0x10000, share 0x20000 and
    // read-only 0x40000.
    ULONG flags = Attributes(Folder, ID, 0xFC000);
    for (const TFlagMap& map : askedProperties)
        if (flags & map.Flag)
            result.Include(static_cast<TacShellFolderProperty>(map.Member));
    flags = Attributes(Folder, ID, 0);
    for (const TFlagMap& map : answeredProperties)
        if (flags & map.Flag)
            result.Include(static_cast<TacShellFolderProperty>(map.Member));
    return result;
}

bool ShellItemIsFolder(IShellFolder* Folder, PItemIDList ID) { return Attributes(Folder, ID, SFGAO_FOLDER) & SFGAO_FOLDER; }
bool ShellItemIsLink(IShellFolder* Folder, PItemIDList ID) { return Attributes(Folder, ID, SFGAO_LINK) & SFGAO_LINK; }
bool ShellItemIsReadOnly(IShellFolder* Folder, PItemIDList ID)
{
    return Attributes(Folder, ID, SFGAO_READONLY) & SFGAO_READONLY;
}
bool ShellItemHasSubFolders(IShellFolder* Folder, PItemIDList ID)
{
    return Attributes(Folder, ID, SFGAO_HASSUBFOLDER) & SFGAO_HASSUBFOLDER;
}

// A real directory on disk: virtual folders lack the file system bit, and shortcuts are ruled out
// even when they also report the folder bit.
bool ShellItemIsFileFolder(IShellFolder* Folder, PItemIDList ID)
{
    const ULONG flags = Attributes(Folder, ID, SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_LINK);
    return (flags & SFGAO_FILESYSTEM) && (flags & SFGAO_FOLDER) && !(flags & SFGAO_LINK);
}

bool ShellItemIsPlainFile(IShellFolder* Folder, PItemIDList ID)
{
    const ULONG flags = Attributes(Folder, ID, SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_LINK);
    return (flags & SFGAO_FILESYSTEM) && !(flags & SFGAO_FOLDER) && !(flags & SFGAO_LINK);
}

int GetShellImageIndex(PItemIDList AbsoluteID, bool LargeIcon, bool Open)
{
    auto getFileInfo = KernelBindings().SHGetFileInfoW;
    if (!getFileInfo)
        return 0;
    UINT flags = SHGFI_SYSICONINDEX | SHGFI_PIDL;
    if (!LargeIcon)
        flags |= SHGFI_SMALLICON;
    if (Open)
        flags |= SHGFI_OPENICON;
    // Zeroed so that a failed query yields index 0, the same answer as when the function is not
    // available.
    SHFILEINFOW info{};
    getFileInfo(reinterpret_cast<LPCWSTR>(AbsoluteID), 0, &info, sizeof(info), flags);
    return info.iIcon;
}

// ---------------------------------------------------------------------------
void StrRetToText(PItemIDList ID, STRRET& StrRet, String& Text)
{
    switch (StrRet.uType) {
    case STRRET_WSTR:
        Text = StrRet.pOleStr ? String(StrRet.pOleStr) : String();
        CoTaskMemFree(StrRet.pOleStr);
        StrRet.pOleStr = nullptr;
        break;
    case STRRET_OFFSET: {
        // The characters lie inside the first item; an offset past its end
        // names nothing of it.
        const int cb = ID ? ID->mkid.cb : 0;
        const int offset = static_cast<int>(StrRet.uOffset);
        if (offset < 0 || offset >= cb) {
            Text.clear();
            break;
        }
        const auto* chars = reinterpret_cast<const char*>(ID) + offset;
        int length = 0;
        // Bounded by the item's own size as well as by a zero character, since the text need not
        // be terminated within the item.
        while (offset + length < cb && chars[length])
            ++length;
        Text = AnsiText(chars, length);
        break;
    }
    case STRRET_CSTR:
        Text = AnsiText(StrRet.cStr, static_cast<int>(strnlen(StrRet.cStr, MAX_PATH)));
        break;
    default:
        return;
    }
    // A leading question mark followed by a digit marks text with placeholder characters mixed in,
    // and all of them are removed: "?12?34" becomes "1234". Other names keep their question marks.
    if (Text.size() > 1 && Text[0] == L'?' && Text[1] >= L'0' && Text[1] <= L'9')
        Text.erase(std::remove(Text.begin(), Text.end(), L'?'), Text.end());
}

// Fetches the name, then adjusts its extension unless ShowExt is seSystem. A failed fetch leaves
// Name untouched, so callers should pass in an empty string or a usable default.
void GetShellDisplayName(IShellFolder* Folder, PItemIDList ID, DWORD Flags, String& Name, TacShowExtension ShowExt)
{
    if (!Folder) {
        Name = L"parentfolder = nil";
        return;
    }
    auto fetch = [&](DWORD flags, String& text) {
        STRRET answer{};
        if (SUCCEEDED(Folder->GetDisplayNameOf(ID, flags, &answer)))
            StrRetToText(ID, answer, text);
    };
    fetch(Flags, Name);
    if (ShowExt != seSystem) {
        String parsing;
        fetch(SHGDN_FORPARSING, parsing);
        // The extension is judged against an existing file, so dots in the names of virtual items
        // are left alone. For a file ending in .txt, seShow turns "report" into "report.txt", and
        // seHide cuts "report.txt" from 10 characters to 6.
        if (!parsing.empty() && FileExists(parsing)) {
            const String fileExt = ExtractFileExt(parsing);
            const String ownExt = ExtractFileExt(Name);
            if (ShowExt == seShow && !SameText(ownExt, fileExt))
                Name += fileExt;
            else if (ShowExt == seHide && !ownExt.empty())
                Name.resize(Name.size() - ownExt.size());
        }
    }
    // A virtual folder's parsing name is a class identifier in this form; the normal display name
    // is fetched in its place.
    if (Name.rfind(L"::{", 0) == 0)
        fetch(0, Name);
}

// Tries four sources in turn: binding through the folder, its UI object, its view object, and
// finally the desktop. The last needs ID to be absolute. The result is null when none offers the
// interface.
TComPtr<IShellDetails> GetShellDetailsOf(IShellFolder* Folder, PItemIDList ID, HWND Owner)
{
    TComPtr<IShellDetails> details;
    if (!Folder)
        return details;
    if (FAILED(Folder->BindToObject(ID, nullptr, ShellDetailsIID,
                                    reinterpret_cast<void**>(details.ReleaseAndGetAddressOf())))) {
        PCUITEMID_CHILD item = ID;
        if (FAILED(Folder->GetUIObjectOf(Owner, 1, &item, ShellDetailsIID, nullptr,
                                         reinterpret_cast<void**>(details.ReleaseAndGetAddressOf()))))
            Folder->CreateViewObject(Owner, ShellDetailsIID,
                                     reinterpret_cast<void**>(details.ReleaseAndGetAddressOf()));
    }
    if (!details)
        GetDesktopShellFolder()->BindToObject(ID, nullptr, ShellDetailsIID,
                                              reinterpret_cast<void**>(details.ReleaseAndGetAddressOf()));
    return details;
}

TComPtr<IShellFolder2> GetShellFolder2Of(IShellFolder* Folder, PItemIDList ID, HWND Owner)
{
    TComPtr<IShellFolder2> folder2;
    if (PlatformProbe().WindowsMajor < 5)
        return folder2;
    // The desktop comes first here, unlike in GetShellDetailsOf, so an absolute ID is resolved
    // before the given folder is tried.
    if (SUCCEEDED(GetDesktopShellFolder()->BindToObject(ID, nullptr, __uuidof(IShellFolder2),
                                                         reinterpret_cast<void**>(folder2.ReleaseAndGetAddressOf()))))
        return folder2;
    if (Folder) {
        PCUITEMID_CHILD item = ID;
        if (FAILED(Folder->GetUIObjectOf(Owner, 1, &item, __uuidof(IShellFolder2), nullptr,
                                         reinterpret_cast<void**>(folder2.ReleaseAndGetAddressOf()))))
            Folder->BindToObject(ID, nullptr, __uuidof(IShellFolder2),
                                 reinterpret_cast<void**>(folder2.ReleaseAndGetAddressOf()));
    }
    return folder2;
}

// ---------------------------------------------------------------------------
TacShellFolder::TacShellFolder(TacShellFolder* AParent, PItemIDList ID, IShellFolder* SF)
    : FDetails(New<TStringList>()), FParent(AParent), FIShellFolder(SF)
{
    // Both lists stay in TPidl holders until the end: the calls below can raise, and the
    // destructor does not run for a half-built object.
    TPidl relative(PidlCopy(ID));
    TPidl full;
    if (AParent) {
        full.Reset(PidlConcat(AParent->FFullPIDL, ID));
    } else {
        TPidl root(GetRootPidl());
        full.Reset(PidlConcat(root.Get(), ID));
        // While the root itself is being built RootShellFolder is still null, so the root ends up
        // without a parent and the upward walks stop there.
        FParent = RootShellFolder;
    }
    // Counting starts above the parent, so a direct child of the root adds nothing and a
    // grandchild adds 1.
    for (TacShellFolder* above = AParent ? AParent->FParent : nullptr; above; above = above->FParent)
        ++FLevel;
    FPIDL = relative.Release();
    FFullPIDL = full.Release();
}

TacShellFolder::~TacShellFolder()
{
    PidlFree(FPIDL);
    PidlFree(FFullPIDL);
}

// The interface FPIDL is relative to. Nodes without a usable parent, the root among them, fall
// back to the desktop.
TComPtr<IShellFolder> TacShellFolder::ParenTacShellFolder() const
{
    if (FParent && FParent->FIShellFolder)
        return FParent->FIShellFolder;
    return GetDesktopShellFolder();
}

void TacShellFolder::LoadDetailInterface()
{
    if (detailsLoaded_ || !FIShellFolder)
        return;
    // Set before the queries, so a folder that offers no details is asked once. A node still
    // lacking its own interface returns above and can try again later.
    detailsLoaded_ = true;
    FIShellDetails = GetShellDetailsOf(ParenTacShellFolder().Get(), FFullPIDL, ViewHandle);
    // IShellFolder2 is looked for only when IShellDetails was not found, so at most one of the two
    // is set and callers must be ready for either accessor to return null.
    if (!FIShellDetails && PlatformProbe().WindowsMajor > 4) {
        FIShellFolder2 = GetShellFolder2Of(ParenTacShellFolder().Get(), FFullPIDL, ViewHandle);
        if (!FIShellFolder2)
            FIShellFolder2 = FIShellFolder.As<IShellFolder2>();
    }
    if (FIShellFolder2)
        FDetailInterface = FIShellFolder2.As<IUnknown>();
    else if (FIShellDetails)
        FDetailInterface = FIShellDetails.As<IUnknown>();
}

// Loads on first use. The pointer is borrowed: the node keeps the reference, so it must not
// outlive the node.
IShellFolder2* TacShellFolder::ShellFolder2()
{
    if (!FDetailInterface)
        LoadDetailInterface();
    return FIShellFolder2.Get();
}

IShellDetails* TacShellFolder::ShellDetails()
{
    if (!FDetailInterface)
        LoadDetailInterface();
    return FIShellDetails.Get();
}

TacShellFolderProperties TacShellFolder::Properties() const
{
    return GetShellProperties(ParenTacShellFolder().Get(), FPIDL);
}
TacShellFolderCapabilities TacShellFolder::Capabilities() const
{
    return GetShellCapabilities(ParenTacShellFolder().Get(), FPIDL);
}
bool TacShellFolder::SubFolders() const { return ShellItemHasSubFolders(ParenTacShellFolder().Get(), FPIDL); }
bool TacShellFolder::IsReadOnly() const { return ShellItemIsReadOnly(ParenTacShellFolder().Get(), FPIDL); }
bool TacShellFolder::IsFileFolder() const { return ShellItemIsFileFolder(ParenTacShellFolder().Get(), FPIDL); }

bool TacShellFolder::IsFolder(const String& Name, bool OpenZipFiles) const
{
    // With zip opening off, the name alone decides, because the shell may present an archive as a
    // folder. IsFile gives the matching answer.
    if (!OpenZipFiles && IsZipName(Name))
        return false;
    return ShellItemIsFolder(ParenTacShellFolder().Get(), FPIDL);
}

bool TacShellFolder::IsFile(const String& Name, bool OpenZipFiles) const
{
    if (!OpenZipFiles && IsZipName(Name))
        return true;
    return ShellItemIsPlainFile(ParenTacShellFolder().Get(), FPIDL);
}

String TacShellFolder::PathName() const
{
    String name;
    // The full list is relative to the desktop, hence the desktop interface. For a virtual folder
    // GetShellDisplayName replaces the class identifier, so the result can be a display name and
    // not a usable path.
    GetShellDisplayName(GetDesktopShellFolder().Get(), FFullPIDL, SHGDN_FORPARSING, name, seSystem);
    return name;
}

String TacShellFolder::DisplayName(TacShowExtension ShowExt) const
{
    TComPtr<IShellFolder> folder = ParenTacShellFolder();
    if (!folder)
        return L"?";
    String name;
    GetShellDisplayName(folder.Get(), FPIDL, SHGDN_INFOLDER, name, ShowExt);
    return name;
}

int TacShellFolder::ImageIndex(bool LargeIcon) const { return GetShellImageIndex(FFullPIDL, LargeIcon, false); }

bool TacShellFolder::ExecuteDefault()
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = Application ? Application->GetHandle() : nullptr;
    // Makes the shell work from the identifier list and not from a file name, so virtual items can
    // be opened too. No verb is given, which selects the default one.
    info.fMask = SEE_MASK_INVOKEIDLIST;
    info.lpIDList = FFullPIDL;
    info.nShow = SW_SHOW;
    return ShellExecuteExW(&info);
}

// Returns false when the shell does not allow renaming and raises when the rename itself fails; in
// both cases the node is unchanged.
bool TacShellFolder::Rename(const String& NewName)
{
    if (!Capabilities().Contains(fcCanRename))
        return false;
    TComPtr<IShellFolder> folder = ParenTacShellFolder();
    PItemIDList answered = nullptr;
    if (FAILED(folder->SetNameOf(nullptr, FPIDL, NewName.c_str(), SHGDN_NORMAL, &answered)))
        throw Exception(Format(L"Rename to %s failed", {NewName}));
    TPidl relative(answered);
    if (!relative) {
        // Some folders rename without answering the new identifier: ask for
        // it by the new name, and keep the old one when even that fails.
        ULONG eaten = 0;
        String name = NewName;
        folder->ParseDisplayName(nullptr, nullptr, name.data(), &eaten, relative.Put(), nullptr);
        if (!relative)
            return true;
    }
    // Both new lists are built before the old ones are freed. A node without a parent uses the
    // relative list as its full one.
    TPidl full(FParent ? PidlConcat(FParent->FFullPIDL, relative.Get()) : PidlCopy(relative.Get()));
    PidlFree(FPIDL);
    PidlFree(FFullPIDL);
    FPIDL = relative.Release();
    FFullPIDL = full.Release();
    return true;
}

// ---------------------------------------------------------------------------
TacShellChangeThread::TacShellChangeThread(TThreadMethod AChangeEvent)
    : TThread(true), ChangeEvent(std::move(AChangeEvent)), FWakeEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    if (!FWakeEvent)
        RaiseLastOSError();
    for (auto& slot : ShellChangeThreads)
        if (!slot) {
            slot = this;
            return;
        }
    ShellChangeThreads.push_back(this);
}

void TacShellChangeThread::BeforeDestruction()
{
    for (auto& slot : ShellChangeThreads)
        if (slot == this)
            slot = nullptr;
    // The worker must be out of its wait before its handles go.
    Terminate();
    WakeUp();
    TThread::BeforeDestruction();
}

TacShellChangeThread::~TacShellChangeThread() { CloseNotification(FWaitHandle); }

void TacShellChangeThread::SetDirectoryOptions(const String& Directory, bool WatchSubTree, DWORD NotifyOptionFlags)
{
    {
        std::lock_guard<std::mutex> guard(ShellThreadLock);
        FDirectory = Directory;
        FWatchSubTree = WatchSubTree;
        FNotifyOptionFlags = NotifyOptionFlags;
        // Several calls before the worker gets round to it collapse into one re-arm with the
        // latest settings.
        FWaitChanged = true;
    }
    // The worker closes its own notification: closing a handle another
    // thread waits on would leave it waiting on whatever reuses the value.
    WakeUp();
}

void TacShellChangeThread::WakeUp() { SetEvent(FWakeEvent.Get()); }

// Call it with ShellThreadLock held and on the worker, which owns the handle. If the directory
// cannot be watched the handle is left as INVALID_HANDLE_VALUE.
void TacShellChangeThread::Rearm()
{
    CloseNotification(FWaitHandle);
    FWaitHandle = FindFirstChangeNotificationW(FDirectory.c_str(), FWatchSubTree, FNotifyOptionFlags);
    FWaitChanged = false;
}

void TacShellChangeThread::Execute()
{
    {
        std::lock_guard<std::mutex> guard(ShellThreadLock);
        Rearm();
    }
    // A directory that cannot be watched at the start ends the worker. A failure on a later re-arm
    // does not: the loop then waits on the wake event alone until new settings arrive.
    if (FWaitHandle == INVALID_HANDLE_VALUE)
        return;
    while (!Terminated()) {
        const bool watching = FWaitHandle != INVALID_HANDLE_VALUE;
        HANDLE handles[] = {FWakeEvent.Get(), FWaitHandle};
        // The wake event sits at index 0, so a directory change shows up as WAIT_OBJECT_0 + 1, and
        // the invalid handle is left out of the wait by passing a count of 1.
        const DWORD result = WaitForMultipleObjects(watching ? 2 : 1, handles, FALSE, INFINITE);
        if (result == WAIT_FAILED)
            break;
        if (result == WAIT_OBJECT_0 + 1 && !Terminated()) {
            if (ChangeEvent && !(Application && Application->Terminated()))
                Synchronize([this] {
                    // A destruction waiting for the worker runs this too:
                    // the event's owner may be going by then.
                    if (!Terminated() && ChangeEvent)
                        ChangeEvent();
                });
            // Re-arms the same handle; without this it would stay signalled and the loop would
            // spin.
            FindNextChangeNotification(FWaitHandle);
        }
        std::lock_guard<std::mutex> guard(ShellThreadLock);
        if (FWaitChanged)
            Rearm();
    }
}

// ---------------------------------------------------------------------------
void acShellCtrls_Initialize()
{
    // Only the first call does the work; later ones just raise the count that Finalize lowers.
    if (initCount++)
        return;
    LoadShellFileInfo();
    {
        // The temporary list can go at the end of this block because the node makes its own
        // copies.
        TPidl desktop(GetRootPidl());
        TComPtr<IShellFolder> folder = GetDesktopShellFolder();
        RootShellFolder = New<TacShellFolder>(nullptr, desktop.Get(), folder.Get());
    }
    // SUCCEEDED also accepts the answer that OLE was already initialized on this thread, which
    // still has to be balanced by OleUninitialize.
    oleStarted = SUCCEEDED(OleInitialize(nullptr));
}

// Created on first use and owned here. Returns null before Initialize, or when the shell gives no
// list.
TsAlphaImageList* SystemImageList()
{
    auto getFileInfo = KernelBindings().SHGetFileInfoW;
    if (systemImagesAsked || !initCount || !getFileInfo)
        return systemImages;
    systemImagesAsked = true;
    SHFILEINFOW info{};
    auto list = reinterpret_cast<HIMAGELIST>(
        getFileInfo(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (!list)
        return nullptr;
    systemImages = New<TsAlphaImageList>(nullptr);
    systemImages->AllowScale = false;
    // The handle belongs to the system and is shared by the whole process, so the list is marked
    // as sharing before it receives it.
    systemImages->SetShareImages(true);
    systemImages->AcBeginUpdate();
    systemImages->SetHandle(list);
    systemImages->AcEndUpdate(false);
    ImageList_SetBkColor(list, CLR_NONE);
    return systemImages;
}

void acShellCtrls_Finalize()
{
    // An unmatched call is ignored, and only the last matching one proceeds: after two Initialize
    // calls the first Finalize takes the count from 2 to 1 and returns.
    if (initCount == 0 || --initCount)
        return;
    // Each thread clears its own slot as it goes.
    for (std::size_t i = 0; i < ShellChangeThreads.size(); ++i)
        if (TacShellChangeThread* thread = ShellChangeThreads[i])
            thread->Free();
    // The node holds COM interfaces, so it is released before OLE is shut down.
    FreeAndNil(RootShellFolder);
    if (oleStarted)
        OleUninitialize();
    oleStarted = false;
    FreeAndNil(systemImages);
    systemImagesAsked = false;
    ShellChangeThreads.clear();
}
