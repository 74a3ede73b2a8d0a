// TScreen: cursors, resolution, the forms and the focus, system fonts and
// monitors.
#include "Forms.h"
#include <algorithm>
#include <mutex>

namespace {

// Pairs a cursor number with the platform cursor GetCursors() loads for it when no other was set
// under that number.
struct StandardCursor {
    TCursor cursor;
    const wchar_t* id;
};
// The platform's cursors stand in for the library's own drag and split cursors.
const StandardCursor standardCursors[] = {
    {crDefault, IDC_ARROW},   {crArrow, IDC_ARROW},       {crCross, IDC_CROSS},
    {crIBeam, IDC_IBEAM},     {crSizeNESW, IDC_SIZENESW}, {crSizeNS, IDC_SIZENS},
    {crSizeNWSE, IDC_SIZENWSE}, {crSizeWE, IDC_SIZEWE},   {crUpArrow, IDC_UPARROW},
    {crHourGlass, IDC_WAIT},  {crDrag, IDC_ARROW},        {crNoDrop, IDC_NO},
    {crHSplit, IDC_SIZEWE},   {crVSplit, IDC_SIZENS},     {crMultiDrag, IDC_ARROW},
    {crSQLWait, IDC_WAIT},    {crNo, IDC_NO},             {crAppStart, IDC_APPSTARTING},
    {crHelp, IDC_HELP},       {crHandPoint, IDC_HAND},    {crSizeAll, IDC_SIZEALL},
};

// Copies face, height, character set and style, but not the colour, which a LOGFONT does not
// carry. The height is passed on with its sign.
void FontFromLogFont(TFont* font, const LOGFONTW& lf)
{
    font->SetName(lf.lfFaceName);
    font->SetHeight(lf.lfHeight);
    font->SetCharset(lf.lfCharSet);
    TFontStyles style;
    // Weights run to 1000 and FW_BOLD is 700, so a semibold face of 600 is not marked bold.
    if (lf.lfWeight >= FW_BOLD)
        style << fsBold;
    if (lf.lfItalic)
        style << fsItalic;
    if (lf.lfUnderline)
        style << fsUnderline;
    if (lf.lfStrikeOut)
        style << fsStrikeOut;
    font->SetStyle(style);
}

// Receives the caller's vector through data. Returning a nonzero value keeps the enumeration
// going.
int CALLBACK CollectFontFamily(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM data)
{
    auto* list = reinterpret_cast<std::vector<String>*>(data);
    // Vertical variants ("@Name") are the same family turned on its side.
    if (lf->lfFaceName[0] != L'@')
        list->push_back(lf->lfFaceName);
    return 1;
}

BOOL CALLBACK CollectMonitor(HMONITOR mon, HDC, LPRECT, LPARAM data)
{
    reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(mon);
    return TRUE;
}

enum class TSystemImage { Cursor, Icon, SmallIcon };

// Shared system images are never destroyed, so a handle stays good for the process.
HANDLE SharedSystemImage(TSystemImage Kind, const wchar_t* Id)
{
    static std::mutex lock;
    static std::map<std::pair<TSystemImage, const wchar_t*>, HANDLE> loaded;
    const std::lock_guard<std::mutex> guard(lock);
    // Inserts a null entry for a new key. If loading fails the entry stays null, so the next
    // request tries again.
    HANDLE& image = loaded[{Kind, Id}];
    if (!image) {
        switch (Kind) {
        case TSystemImage::Cursor: image = LoadCursorW(nullptr, Id); break;
        case TSystemImage::Icon: image = LoadIconW(nullptr, Id); break;
        case TSystemImage::SmallIcon:
            // The size is given because LoadIcon would return the large icon. LR_SHARED leaves the
            // handle to the system, as the other two calls do.
            image = LoadImageW(nullptr, Id, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                               LR_SHARED);
            break;
        }
    }
    return image;
}

} // namespace

HCURSOR SystemCursor(const wchar_t* Id) { return static_cast<HCURSOR>(SharedSystemImage(TSystemImage::Cursor, Id)); }

HICON SystemIcon(const wchar_t* Id) { return static_cast<HICON>(SharedSystemImage(TSystemImage::Icon, Id)); }

HICON SystemSmallIcon(const wchar_t* Id)
{
    return static_cast<HICON>(SharedSystemImage(TSystemImage::SmallIcon, Id));
}

RECT TMonitor::BoundsRect() const
{
    // The platform refuses the call unless cbSize, the first member, is set. The other members
    // start at zero, so a failed query gives an empty rectangle.
    MONITORINFO mi{sizeof(mi)};
    GetMonitorInfoW(handle_, &mi);
    return mi.rcMonitor;
}

RECT TMonitor::WorkareaRect() const
{
    MONITORINFO mi{sizeof(mi)};
    GetMonitorInfoW(handle_, &mi);
    return mi.rcWork;
}

bool TMonitor::Primary() const
{
    MONITORINFO mi{sizeof(mi)};
    GetMonitorInfoW(handle_, &mi);
    return (mi.dwFlags & MONITORINFOF_PRIMARY) != 0;
}

// ---------------------------------------------------------------------------
TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner)
{
    pixelsPerInch_ = ScreenPixelsPerInch();
    menuFont_.reset(New<TFont>());
    hintFont_.reset(New<TFont>());
    iconFont_.reset(New<TFont>());
    ResetFonts();
}

TScreen::~TScreen() = default;

// Reads the system's fonts into the existing objects, so pointers to them stay good. A query that
// fails leaves its fonts as they were.
void TScreen::ResetFonts()
{
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
        FontFromLogFont(menuFont_.get(), ncm.lfMenuFont);
        // Windows has no separate tooltip font; the status font serves for both.
        FontFromLogFont(hintFont_.get(), ncm.lfStatusFont);
    }
    hintFont_->SetColor(clInfoText);
    LOGFONTW lf{};
    if (SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0))
        FontFromLogFont(iconFont_.get(), lf);
}

// Built at the first call and kept, so fonts installed later do not show up.
TStrings* TScreen::Fonts()
{
    if (!fonts_) {
        std::vector<String> names;
        LOGFONTW lf{};
        // With DEFAULT_CHARSET and an empty face name the enumeration covers every family, once
        // for each character set it supports, hence the repeated names.
        lf.lfCharSet = DEFAULT_CHARSET;
        TWindowDC dc;
        EnumFontFamiliesExW(dc.Get(), &lf, CollectFontFamily, reinterpret_cast<LPARAM>(&names), 0);
        fonts_.reset(New<TStringList>());
        // dupIgnore takes effect only in a sorted list, so sorting is switched on before the names
        // are added.
        fonts_->SetSorted(true);
        fonts_->Duplicates = dupIgnore;
        for (const String& n : names)
            fonts_->Add(n);
    }
    return fonts_.get();
}

void TScreen::SetCursor(TCursor value)
{
    cursor_ = value;
    if (value == crDefault) {
        // Let the window under the mouse choose its cursor again.
        POINT p;
        GetCursorPos(&p);
        // WM_SETCURSOR is what a window gets when the mouse moves over it. Sending it now changes
        // the cursor at once, without waiting for the next movement.
        if (HWND wnd = WindowFromPoint(p))
            SendMessageW(wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    } else {
        ::SetCursor(GetCursors(value));
    }
}

// Looks first among the cursors set by SetCursors(), so a standard number can be overridden.
// crNone gives null, which hides the cursor, and an unknown number gives the arrow.
HCURSOR TScreen::GetCursors(int index)
{
    auto it = cursors_.find(index);
    if (it != cursors_.end())
        return it->second;
    if (index == crNone)
        return nullptr;
    for (const StandardCursor& c : standardCursors)
        if (c.cursor == index)
            return SystemCursor(c.id);
    return SystemCursor(IDC_ARROW);
}

// cursors_ maps numbers to handles, while ownedCursors_ holds the ownership. Replacing or removing
// an entry also drops the previous handle's owner; a null value removes the entry, after which
// GetCursors() falls back to the standard one.
void TScreen::SetCursors(int index, HCURSOR value)
{
    // Cursors set here (often loaded from the program's resources) belong
    // to the screen from now on.
    auto it = cursors_.find(index);
    if (it != cursors_.end() && it->second != value) {
        const HCURSOR previous = it->second;
        auto owned = std::find_if(ownedCursors_.begin(), ownedCursors_.end(),
                                  [previous](const TCursorHandle& c) { return c.Get() == previous; });
        if (owned != ownedCursors_.end())
            ownedCursors_.erase(owned);
    }
    if (!value) {
        cursors_.erase(index);
        return;
    }
    cursors_[index] = value;
    // One handle may be set under several numbers but must have a single owner, or it would be
    // destroyed twice.
    if (std::none_of(ownedCursors_.begin(), ownedCursors_.end(),
                     [value](const TCursorHandle& c) { return c.Get() == value; }))
        ownedCursors_.emplace_back(value);
}

// The origin may be negative. With a 1920 pixel wide monitor to the left of an equal primary one,
// left is -1920, the width 3840 and right therefore 1920.
RECT TScreen::DesktopRect() const
{
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

RECT TScreen::WorkAreaRect() const
{
    RECT r{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

void TScreen::AddForm(TCustomForm* form)
{
    forms_.push_back(form);
}

// The form leaves the list before SetFocused() runs, because SetFocused(nullptr, nullptr) clears
// activeForm_ only when that form is no longer listed.
void TScreen::RemoveForm(TCustomForm* form)
{
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    if (focusedForm_ == form)
        focusedForm_ = nullptr;
    if (activeForm_ == form)
        SetFocused(nullptr, nullptr);
}

// focusedForm_ follows every call, but activeForm_ stays when form is null and the active form is
// still listed, as when the focus leaves the program. Both events fire only on a change, after the
// fields are updated, so handlers see the new state.
void TScreen::SetFocused(TCustomForm* form, TWinControl* control)
{
    focusedForm_ = form;
    if (form && activeForm_ != form) {
        activeForm_ = form;
        // The active form goes first in the list, as the z order would have it.
        auto it = std::find(forms_.begin(), forms_.end(), form);
        if (it != forms_.end())
            std::rotate(forms_.begin(), it, it + 1);
        if (OnActiveFormChange)
            OnActiveFormChange(this);
    }
    if (!form && activeForm_ && std::find(forms_.begin(), forms_.end(), activeForm_) == forms_.end())
        activeForm_ = nullptr;
    if (activeControl_ != control) {
        activeControl_ = control;
        if (OnActiveControlChange)
            OnActiveControlChange(this);
    }
}

// --- monitors -----------------------------------------------------------------------
void TScreen::GetMonitors()
{
    std::vector<HMONITOR> handles;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&handles));
    monitors_.clear();
    for (std::size_t i = 0; i < handles.size(); ++i)
        monitors_.push_back(std::make_unique<TMonitor>(handles[i], static_cast<int>(i)));
}

int TScreen::MonitorCount()
{
    if (monitors_.empty())
        GetMonitors();
    return static_cast<int>(monitors_.size());
}

TMonitor* TScreen::Monitors(int index)
{
    // MonitorCount() also fills the list on first use, so the check has to come before the access.
    if (index < 0 || index >= MonitorCount())
        throw EListError(L"Monitor index out of bounds (" + IntToStr(index) + L")");
    return monitors_[static_cast<std::size_t>(index)].get();
}

// The first pass searches the list as it stands, which may still be empty; the second searches it
// after a refresh. A null handle, as mdNull can produce, gives null without a refresh.
TMonitor* TScreen::FindMonitor(HMONITOR h)
{
    if (!h)
        return nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& m : monitors_)
            if (m->GetHandle() == h)
                return m.get();
        // Displays come and go; read them again once.
        GetMonitors();
    }
    return nullptr;
}

static DWORD MonitorFlag(TMonitorDefaultTo def)
{
    switch (def) {
    case mdNull: return MONITOR_DEFAULTTONULL;
    case mdPrimary: return MONITOR_DEFAULTTOPRIMARY;
    default: return MONITOR_DEFAULTTONEAREST;
    }
}

TMonitor* TScreen::MonitorFromPoint(POINT p, TMonitorDefaultTo def)
{
    return FindMonitor(::MonitorFromPoint(p, MonitorFlag(def)));
}

TMonitor* TScreen::MonitorFromWindow(HWND wnd, TMonitorDefaultTo def)
{
    return FindMonitor(::MonitorFromWindow(wnd, MonitorFlag(def)));
}

TMonitor* TScreen::MonitorFromRect(const RECT& r, TMonitorDefaultTo def)
{
    return FindMonitor(::MonitorFromRect(&r, MonitorFlag(def)));
}
