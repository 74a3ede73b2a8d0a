// The three files beside the program: "languages.lng" with the texts of
// each language, "settings.ini" with the language, the window's placement
// and the table's layout, and "pclist.txt" with the computer list.
#include "Unit1.h"
#include "OwnMessages.h"
#include "ListFile.h"
#include "MemoLines.h"
#include "ReplaceFileStream.h"
#include "UniqueHandle.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

const std::array<TLanguageText, 16> FormTexts = {{
    {L"lbl_getcomp", L"Get a list of computers"},
    {L"lbl_objects", L"Number of objects:"},
    {L"btn_fromtxt", L"...from TXT file"},
    {L"btn_fromad", L"...from Active Directory"},
    {L"btn_start", L"Start inventory"},
    {L"btn_stop", L"Cancel"},
    {L"btn_excel", L"Export to Excel"},
    {L"btn_html", L"Export to HTML"},
    {L"cb_servers", L"Servers"},
    {L"cb_workstations", L"Workstations"},
    {L"btn_clear_hint", L"Clear the list"},
    {L"btn_save_hint", L"Save the list"},
    {L"pn_folder", L"Shared folders"},
    {L"pn_admins", L"Local administrators"},
    {L"pn_network", L"Network addresses"},
    {L"pn_hdd", L"Logical disks"},
}};

const std::array<TLanguageText, InventoryColumnCount> ColumnTitles = {{
    {L"col0", L"Computer name"},
    {L"col1", L"Computer model"},
    {L"col2", L"Motherboard"},
    {L"col3", L"CPU socket"},
    {L"col4", L"Processor name"},
    {L"col5", L"CPU frequency"},
    {L"col6", L"CPU count"},
    {L"col7", L"Cores per CPU"},
    {L"col8", L"Memory type"},
    {L"col9", L"RAM installed"},
    {L"col10", L"RAM max"},
    {L"col11", L"Memory slots total"},
    {L"col12", L"Memory slots used"},
    {L"col13", L"HDD count"},
    {L"col14", L"S.M.A.R.T."},
    {L"col15", L"Logical disks (free space, %)"},
    {L"col16", L"Video adapter"},
    {L"col17", L"Video memory size"},
    {L"col18", L"Monitor"},
    {L"col19", L"Operating system"},
    {L"col20", L"Local administrators"},
    {L"col21", L"IP address"},
    {L"col22", L"MAC address"},
    {L"col23", L"Shared folders"},
    {L"col24", L"Logged on user"},
    {L"col25", L"Windows activation status"},
    {L"col26", L"Computer Serial Number"},
    {L"col27", L"Monitor Serial Number"},
}};

const std::array<TLanguageText, MessageTextCount> MessageTexts = {{
    {L"msg_empty", L"There is no data to export."},
    {L"msg_export", L"Export was completed!"},
    {L"msg_no_objects", L"The list of computers is empty!"},
    {L"msg_domain", L"Can't get the list of computers from your domain!"},
    {L"grid_wmi", L"Computer or WMI service is unavailable."},
    {L"grid_inst_kb_2003", L"Install KB932370 on target PC."},
    {L"grid_inst_kb_XP", L"Install KB932370 on target PC."},
    // The spreadsheet export where no spreadsheet application can be had.
    {L"msg_no_excel", L"Excel OLE server not found."},
    // The titles of the program's own boxes.
    {L"msg_warning", L"Warning"},
    {L"msg_error", L"Error"},
    {L"msg_information", L"Information"},
    // The boxes about list files and files written: %1 the file, then the
    // values each names.
    {L"msg_list_left_out", L"The list leaves out the lines of \"%1\" that are longer than a computer name can be "
                           L"(%2 characters): %3. The file keeps them."},
    {L"msg_list_line", L"line %1 (%2 characters)"},
    {L"msg_list_more", L"and %1 more"},
    {L"msg_list_not_text", L"Cannot read \"%1\" as a list of computers: %2"},
    {L"msg_list_too_large", L"it is %1 bytes long, more than can be read at once."},
    {L"msg_list_cannot_read", L"Cannot read \"%1\". %2"},
    {L"msg_list_not_whole", L"The list may not show the names in \"%1\" as they are written: %2"},
    {L"msg_list_not_written_back", L"saved again, the names read from it would not give its bytes back."},
    {L"msg_list_two_ways", L"its bytes read in more than one way, each giving other names."},
    // Lines that are no text in the form of the rest of the file: %2 the
    // form, %3 the lines.
    {L"msg_list_damaged", L"The list leaves out the lines of \"%1\" that cannot be read as %2: %3. The file keeps "
                          L"them."},
    {L"msg_list_damaged_line", L"line %1"},
    {L"msg_list_damaged_lines", L"lines %1 to %2"},
    {L"msg_form_code_page", L"text in the system's code page"},
    {L"msg_save_damaged", L"The file \"%1\" holds lines that cannot be read as %2: %3. Saving the list replaces the "
                          L"file, and these lines are lost. Save the list over it?"},
    {L"msg_save_not_whole", L"The list may not show the names in \"%1\" as they are written: %2 Saving the list "
                            L"replaces the file with the names the list shows. Save the list over it?"},
    {L"msg_save_left_out", L"The file \"%1\" holds lines that the list leaves out, longer than a computer name can "
                           L"be (%2 characters): %3. Saving the list replaces the file, and these lines are lost. "
                           L"Save the list over it?"},
    // Lines a Yes would lose beside what else a question says: %1 the form
    // and %2 the lines, or %1 the longest name and %2 the lines.
    {L"msg_save_lost_damaged", L"It holds lines that cannot be read as %1: %2."},
    {L"msg_save_lost_long", L"It holds lines that the list leaves out, longer than a computer name can be (%1 "
                            L"characters): %2."},
    {L"msg_save_lost", L"The file \"%1\" will lose lines when the list is saved over it. %2 Saving the list "
                       L"replaces the file, and these lines are lost. Save the list over it?"},
    {L"msg_list_lost", L"The list leaves out lines of \"%1\". %2 The file keeps them."},
    {L"msg_list_not_whole_lost", L"The list may not show the names in \"%1\" as they are written: %2 %3 The file "
                                 L"keeps them."},
    {L"msg_save_not_whole_lost", L"The list may not show the names in \"%1\" as they are written: %2 %3 Saving "
                                 L"the list replaces the file with the names the list shows, and these lines are "
                                 L"lost. Save the list over it?"},
    {L"msg_save_unread", L"%1 Saving the list replaces the file, and all it holds (%2 bytes), which the list does "
                         L"not show, is lost. Save the list over it?"},
    {L"msg_save_unread_same", L"%1 The file has the size and the time of last writing it had when this program last "
                              L"read or saved it (%2 bytes), but cannot be read now to check what it holds. Saving "
                              L"the list replaces the file with the list as it is now. Save the list over it?"},
    {L"msg_save_changed_since", L"The file \"%1\" was changed by another program after this program last read or "
                                L"saved it, and the list does not show what it holds now. Saving the list replaces the "
                                L"file, and what the list does not show is lost. Save the list over it?"},
    {L"msg_save_made_since", L"The file \"%1\" was made by another program after this program found none there, and "
                             L"the list does not show what it holds. Saving the list replaces the file, and what the "
                             L"list does not show is lost. Save the list over it?"},
    {L"msg_save_not_read", L"The file \"%1\" could not be read when this program last tried, and the list does not "
                           L"show what it holds. Saving the list replaces the file, and all it holds (%2 bytes) is "
                           L"lost. Save the list over it?"},
    {L"msg_save_unexamined", L"Cannot save the list to \"%1\": the file there cannot be examined. %2 Nothing was "
                             L"written."},
    {L"msg_save_changed", L"The file \"%1\" was changed by another program while the question about it was open. "
                          L"The list was not saved; the file is as that program left it."},
    {L"msg_list_changing", L"The file \"%1\" was changed by another program each time it was read: the list "
                           L"shows what the last reading found, and may lack part of what the file holds."},
    {L"msg_save_changing", L"The file \"%1\" was changed by another program while it was read, and the list may "
                           L"not show all it holds. Saving the list replaces the file, and what the list does not "
                           L"show is lost. Save the list over it?"},
    {L"msg_save_changed_saving", L"The file \"%1\" was changed by another program while the list was being "
                                 L"saved. The list was not saved; the file is as that program left it."},
    {L"msg_create_error", FileFailureTexts[TFileFailure::ffCreate]},
    {L"msg_write_error", FileFailureTexts[TFileFailure::ffWrite]},
    {L"msg_write_in_place", FileFailureTexts[TFileFailure::ffNeither]},
    {L"msg_write_restore", FileFailureTexts[TFileFailure::ffRestore]},
    // The box about names from the directory that the list leaves out: %1
    // their number; the names follow, one a line.
    {L"msg_unlisted_name", L"The directory holds %1 name that is no computer name: control characters, line breaks "
                           L"or bytes that are not text would spoil the list. The list leaves out:"},
    {L"msg_unlisted_names", L"The directory holds %1 names that are no computer name: control characters, line "
                            L"breaks or bytes that are not text would spoil the list. The list leaves out:"},
}};

const wchar_t* const RussianSiteAddress = L"https://tavelin.example/ru/";
const wchar_t* const EnglishSiteAddress = L"https://tavelin.example/en/";
const wchar_t* const MakerPageAddress = L"https://tavelin.example/";
const wchar_t* const RussianCredits = L"Сделано разработчиками Тавелина";
const wchar_t* const EnglishCredits = L"Made by the Tavelin developers";

namespace {

const wchar_t* const LanguageFileName = L"languages.lng";
const wchar_t* const SettingsFileName = L"settings.ini";
const wchar_t* const ComputerListFileName = L"pclist.txt";
const wchar_t* const OptionsSection = L"options";
const wchar_t* const LanguageKey = L"language";

// The window's place when "settings.ini" has none.
constexpr int DefaultLeft = 100;
constexpr int DefaultTop = 100;

template <std::size_t N>
const TLanguageText& FindText(const std::array<TLanguageText, N>& Texts, const String& Key)
{
    auto found = std::find_if(Texts.begin(), Texts.end(), [&](const TLanguageText& t) { return Key == t.Key; });
    if (found == Texts.end())
        throw EListError(L"No language text \"" + Key + L"\"");
    return *found;
}

// The placement record keeps the normal rectangle relative to the work
// area; the settings keep it on the screen, where the next start puts it.
TRect WorkspaceToScreen(const RECT& Rect)
{
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    TRect r(Rect);
    OffsetRect(&r, work.left, work.top);
    return r;
}

} // namespace

namespace {

// A file opened for reading whatever other handles are open on it.
TKernelHandle OpenToRead(const String& FileName)
{
    return TKernelHandle(CreateFileW(FileName.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The bytes of a file; none when it cannot be read or held.
std::optional<std::string> FileBytes(const String& FileName)
{
    const TKernelHandle file = OpenToRead(FileName);
    if (!file)
        return std::nullopt;
    LARGE_INTEGER size{};
    std::string bytes;
    try {
        if (GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0 &&
            static_cast<ULONGLONG>(size.QuadPart) < bytes.max_size())
            bytes.reserve(static_cast<std::size_t>(size.QuadPart));
        // Read to the end: the file may have grown since its size was asked.
        char piece[16384];
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file.Get(), piece, sizeof piece, &got, nullptr))
                return std::nullopt;
            if (got == 0)
                return bytes;
            bytes.append(piece, got);
        }
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Too large to hold: each text is then read through the profile functions alone.
    return std::nullopt;
}

// Whether a file holds exactly Bytes, compared piece by piece: a file that
// did not change costs no copy of it.
bool FileHolds(const String& FileName, const std::string& Bytes)
{
    const TKernelHandle file = OpenToRead(FileName);
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.Get(), &size) || static_cast<ULONGLONG>(size.QuadPart) != Bytes.size())
        return false;
    char piece[16384];
    for (std::size_t at = 0;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), piece, sizeof piece, &got, nullptr) || got > Bytes.size() - at)
            return false;
        if (got == 0)
            return at == Bytes.size();
        if (std::memcmp(piece, Bytes.data() + at, got) != 0)
            return false;
        at += got;
    }
}

} // namespace

String TLanguageFile::ReadString(const String& Section, const String& Ident, const String& Default)
{
    // A section read whole hands these to the file's own key read.
    if (Ident.empty() || Ident[0] == L';')
        return TIniFile::ReadString(Section, Ident, Default);
    const std::lock_guard<std::mutex> hold(lock_);
    std::optional<TIniSection> unheld;
    return CurrentSection(Section, unheld).ReadString(Ident, Default);
}

TIniSection TLanguageFile::ReadWholeSection(const String& Section)
{
    const std::lock_guard<std::mutex> hold(lock_);
    std::optional<TIniSection> unheld;
    return CurrentSection(Section, unheld);
}

const TIniSection& TLanguageFile::CurrentSection(const String& Section, std::optional<TIniSection>& Unheld)
{
    if (!bytes_ || !FileHolds(fileName_, *bytes_)) {
        sections_.clear();
        bytes_ = FileBytes(fileName_);
    }
    if (bytes_)
        if (const auto found = sections_.find(Section); found != sections_.end())
            return found->second;
    Unheld = TIniFile::ReadWholeSection(Section);
    // Held only when the file did not change while the profile functions read it.
    if (bytes_ && FileHolds(fileName_, *bytes_))
        return sections_.emplace(Section, *std::move(Unheld)).first->second;
    sections_.clear();
    bytes_.reset();
    return *Unheld;
}

String LanguageText(const String& Prefix, const TLanguageText& Text)
{
    if (!LanguageFile)
        return Text.Default;
    return LanguageFile->ReadString(Prefix + LanguageCode, Text.Key, Text.Default);
}

TIniSection LanguageSection(const String& Prefix)
{
    return LanguageFile ? LanguageFile->ReadWholeSection(Prefix + LanguageCode) : TIniSection();
}

String LanguageText(const TIniSection& Section, const TLanguageText& Text)
{
    return Section.ReadString(Text.Key, Text.Default);
}

String MessageText(const String& Key)
{
    return LanguageText(L"messages_", FindText(MessageTexts, Key));
}

String MessageText(const String& Key, std::initializer_list<String> Values)
{
    return FillIn(MessageText(Key), Values);
}

String BuiltInMessageText(const String& Key)
{
    return FindText(MessageTexts, Key).Default;
}

namespace {

int ProgramBox(const String& Text, const wchar_t* TitleKey, UINT Flags)
{
    const String caption = MessageText(TitleKey);
    Flags |= MB_TASKMODAL;
    if (Application)
        return Application->MessageBox(Text, caption, Flags);
    const TForeignPostWatch watch;
    return MessageBoxW(nullptr, Text.c_str(), caption.c_str(), Flags);
}

} // namespace

int WarningBox(const String& Text, UINT Buttons)
{
    return ProgramBox(Text, L"msg_warning", Buttons | MB_ICONWARNING);
}

void ErrorBox(const String& Text)
{
    ProgramBox(Text, L"msg_error", MB_OK | MB_ICONERROR);
}

void InformationBox(const String& Text)
{
    ProgramBox(Text, L"msg_information", MB_OK | MB_ICONINFORMATION);
}

namespace {

String FileFailureText(const TFileFailure& Failure)
{
    static const wchar_t* const keys[] = {L"msg_create_error", L"msg_write_error", L"msg_write_in_place",
                                          L"msg_write_restore"};
    return MessageText(keys[Failure.Kind],
                       {Failure.FileName, SysErrorMessage(Failure.Error), SysErrorMessage(Failure.Cause)});
}

// The grid's errors that the program says in the user's language.
const std::pair<const wchar_t*, const wchar_t*> GridErrorKeys[] = {
    {L"Excel OLE server not found", L"msg_no_excel"},
};

} // namespace

// Titled as the program's other errors are, not with the application's
// title, which stays English at a first start in another language.
void TForm1::ShowFailure()
{
    String text;
    try {
        throw;
    } catch (const EAbort&) {
        return;
    } catch (const EListFileError& e) {
        text = ListFileErrorText(e);
    } catch (const Exception& e) {
        text = e.Message();
        if (const auto* failure = dynamic_cast<const TFileFailure*>(&e))
            text = FileFailureText(*failure);
        for (const auto& [message, key] : GridErrorKeys)
            if (text == message)
                text = MessageText(key);
    } catch (const std::exception& e) {
        const char* what = e.what();
        text = String(what, what + std::char_traits<char>::length(what));
    } catch (...) {
        text = L"Unknown exception";
    }
    // The box reads as a sentence.
    if (!text.empty() && text.back() > L'.')
        text += L'.';
    ErrorBox(text);
}

String TForm1::FilePath(const wchar_t* Name) const
{
    return programFolder_ + Name;
}

void TForm1::LoadComputerList()
{
    const String path = FilePath(ComputerListFileName);
    // What "Save the list" later finds there is compared with this.
    listFileKnown_ = TListFileState{};
    if (!MayHoldList(path))
        return;
    listFileKnown_->Exists = true;
    ShowComputerList(path);
}

void TForm1::ShowComputerList(const String& FileName)
{
    // A list of megabytes takes a while to read and decode: the window
    // answers meanwhile.
    TComputerListText list;
    RunAnswering([&] {
        list = ReadComputerList(FileName);
        list.Text = MemoLinesText(list.Text);
    });
    FillComputerList(std::move(list.Text));
    if (SameText(ExpandFileName(FileName), ExpandFileName(FilePath(ComputerListFileName))))
        listFileKnown_ = list.File;
    if (list.Changing)
        WarningBox(ChangingListMessage(FileName), MB_OK);
    if (const String message = ReadListMessage(FileName, list); !message.empty())
        WarningBox(message, MB_OK);
}

// Every line ends in CR LF, the last one too, in the encoding, mark and
// byte order the file had (ComputerListBytes). A file the list does not
// show whole (not read, changing while read, names that may not be its own,
// lines that are no text in its form, lines left out, or changed by another
// program since this program last read or wrote it to hold a name the list
// lacks) is replaced only when the user says so, and only if it is still the
// file the question was about; a file that cannot be looked at is not
// replaced. The list replaces the file only once it is written whole.
void TForm1::SaveComputerList()
{
    const String path = FilePath(ComputerListFileName);
    TReplacedList replaced;
    RunAnswering([&] { replaced = ExamineReplacedList(path); });
    const String list = ComputerListText();
    const String question = ReplaceListQuestion(path, replaced, listFileKnown_ ? &*listFileKnown_ : nullptr, list);
    if (!question.empty() && WarningBox(question, MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    const TBytes bytes = ComputerListBytes(list, replaced.Encoding);
    TOwned<TReplaceFileStream> file(New<TReplaceFileStream>(path));
    file->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    // Another program may have written the file since it was examined, while
    // the question was open or the list was written: what it wrote was
    // neither read nor asked about, and is not replaced unseen.
    TReplacedList now;
    RunAnswering([&] { now = ExamineReplacedList(path); });
    if (!SameReplacedFile(replaced, now)) {
        WarningBox(MessageText(question.empty() ? L"msg_save_changed_saving" : L"msg_save_changed",
                               {ExpandFileName(path)}),
                   MB_OK);
        return;
    }
    file->Commit();
    listFileKnown_ = WrittenListFile(path, bytes);
}

void TForm1::OpenFiles()
{
    FreeAndNil(LanguageFile);
    LanguageFile = New<TLanguageFile>(FilePath(LanguageFileName));
    FreeAndNil(SettingsFile);
    SettingsFile = New<TIniFile>(FilePath(SettingsFileName));
}

// Without a language file the program speaks English and offers no choice.
// Otherwise the setting decides, and no setting at all means Russian; a
// setting that is neither word leaves the language undecided, so that every
// text falls back to its English default.
void TForm1::ChooseLanguage()
{
    struct TLanguage {
        const wchar_t* Code;
        int PickerIndex;
        const wchar_t* Title;  // null: the application keeps its title
        const wchar_t* Site;
        const wchar_t* Credits;
    };
    static const TLanguage russian{L"ru", 0, L"Тавелин", RussianSiteAddress, RussianCredits};
    static const TLanguage russianByDefault{L"ru", 0, nullptr, RussianSiteAddress, RussianCredits};
    static const TLanguage english{L"en", 1, L"Tavelin", EnglishSiteAddress, EnglishCredits};

    LanguageCode.clear();
    const TLanguage* chosen = nullptr;
    if (!FileExists(FilePath(LanguageFileName))) {
        ImagePicker1->SetVisible(false);
        chosen = &english;
    } else {
        const String setting = SettingsFile->ReadString(OptionsSection, LanguageKey, String());
        if (setting.empty())
            chosen = &russianByDefault;
        else if (setting == L"russian")
            chosen = &russian;
        else if (setting == L"english")
            chosen = &english;
    }
    if (!chosen)
        return;
    LanguageCode = chosen->Code;
    ImagePicker1->SetItemIndex(chosen->PickerIndex);
    if (chosen->Title && Application)
        Application->SetTitle(chosen->Title);
    Label18->SetCaption(chosen->Site);
    Label10->SetCaption(chosen->Credits);
}

void TForm1::ApplyFormTexts()
{
    const TIniSection section = LanguageSection(L"form_");
    const auto text = [&](const wchar_t* key) { return LanguageText(section, FindText(FormTexts, key)); };
    const std::pair<TControl*, const wchar_t*> captions[] = {
        {Label4, L"lbl_getcomp"},       {Label1, L"lbl_objects"},     {BtnFromTXT, L"btn_fromtxt"},
        {BtnFromAD, L"btn_fromad"},     {BtnHDD, L"btn_start"},       {BtnStop, L"btn_stop"},
        {BtnExcel, L"btn_excel"},       {BtnHTML, L"btn_html"},       {CBServers, L"cb_servers"},
        {CBComputers, L"cb_workstations"},
    };
    for (auto [control, key] : captions)
        control->SetCaption(text(key));
    BtnClear->SetHint(text(L"btn_clear_hint"));
    BtnSave->SetHint(text(L"btn_save_hint"));
    const std::pair<TAdvPanelGroup*, const wchar_t*> panels[] = {
        {AdvPanelGroupShares, L"pn_folder"},
        {AdvPanelGroupAdmins, L"pn_admins"},
        {AdvPanelGroupLAN, L"pn_network"},
        {AdvPanelGroupHDD, L"pn_hdd"},
    };
    for (auto [panel, key] : panels)
        panel->SetText(text(key));
}

// The saved left and top, or 100,100 at a first start, win over the
// screen-centred design; a window saved entirely off the screens (a monitor
// since removed) comes back onto the nearest one. A first start takes the
// designed size scaled as the contents were, and scaled up it is moved in
// where it would reach beyond the work area; a saved size is the user's own.
void TForm1::RestorePlacement()
{
    SetPosition(poDesigned);
    TRect first = Bounds(DefaultLeft, DefaultTop, MulDiv(DesignWidth, scaleM_, scaleD_),
                         MulDiv(DesignHeight, scaleM_, scaleD_));
    if (scaleM_ > scaleD_) {
        const TRect work = FirstStartWorkArea();
        OffsetRect(&first, std::min<int>(0, work.right - first.right), std::min<int>(0, work.bottom - first.bottom));
    }
    SetBounds(SettingsFile->ReadInteger(OptionsSection, L"form_left", first.left),
              SettingsFile->ReadInteger(OptionsSection, L"form_top", first.top),
              SettingsFile->ReadInteger(OptionsSection, L"form_width", first.Width()),
              SettingsFile->ReadInteger(OptionsSection, L"form_height", first.Height()));
    if (Screen && !Screen->MonitorFromRect(GetBoundsRect(), mdNull)) {
        const TRect work = Screen->MonitorFromRect(GetBoundsRect(), mdNearest)->WorkareaRect();
        const int width = GetWidth(), height = GetHeight();
        const int left = std::clamp<int>(GetLeft(), work.left, std::max<int>(work.left, work.right - width));
        const int top = std::clamp<int>(GetTop(), work.top, std::max<int>(work.top, work.bottom - height));
        SetBounds(left, top, width, height);
    }
    SetWindowState(SettingsFile->ReadBool(OptionsSection, L"form_state_maximized", false) ? wsMaximized
                                                                                          : wsNormal);
}

// Settings that cannot be written (a read-only file or folder) are said once;
// the window closes all the same.
void TForm1::WriteSettings()
{
    try {
        WriteSettingsFile();
    } catch (const Exception&) {
        FreeAndNil(SettingsFile);
        ShowFailure();
    }
}

namespace {

// A value that close writes.
struct TWrittenSetting {
    String Section;
    String Key;
    String Value;
};

// The profile functions keep what they were told even when the disk took
// only part of it: each value written is read back from the file's bytes.
bool WrittenWhole(const String& FileName, const std::vector<TWrittenSetting>& Written)
{
    TOwned<TMemIniFile> stored(New<TMemIniFile>(FileName));
    const String missing(1, L'\x1');
    for (const TWrittenSetting& setting : Written)
        if (stored->ReadString(setting.Section, setting.Key, missing) != setting.Value)
            return false;
    return true;
}

// Why the profile functions failed to write into Folder: they report no
// reason of their own, and the error their last write left (Error) may have
// been cleared on the way. A disk without room is the common cause.
DWORD ProfileWriteError(DWORD Error, const String& Folder)
{
    ULARGE_INTEGER free{};
    if (GetDiskFreeSpaceExW(Folder.c_str(), &free, nullptr, nullptr) && free.QuadPart < 65536)
        return ERROR_DISK_FULL;
    return Error != ERROR_SUCCESS ? Error : ERROR_WRITE_FAULT;
}

} // namespace

// The profile functions rewrite the file in place with every key, and on a
// full disk leave it cut short without a word. So the settings are written
// into a copy, checked against what was written, and only then put in the
// file's place: a failure leaves "settings.ini" as it was.
void TForm1::WriteSettingsFile()
{
    FreeAndNil(SettingsFile);
    const String path = ExpandFileName(FilePath(SettingsFileName));
    const auto failed = [&](DWORD Error) { RaiseWriteError(path, Error); };
    TFileReplacement replacement(path);
    const String copy = replacement.WrittenName();
    const TScopeExit closeCopy([&] { FreeAndNil(SettingsFile); });
    // A new file is begun by the settings object itself, in its own encoding.
    if (FileExists(path) ? !CopyFileW(path.c_str(), copy.c_str(), FALSE) : !DeleteFileW(copy.c_str()))
        failed(GetLastError());
    TIniFile* settings = New<TIniFile>(copy);
    SettingsFile = settings;
    std::vector<TWrittenSetting> written;
    const auto write = [&](const String& Key, const String& Value) {
        settings->WriteString(OptionsSection, Key, Value);
        written.push_back({OptionsSection, Key, Value});
    };
    SetLastError(ERROR_SUCCESS);
    DWORD writeError = ERROR_SUCCESS;
    try {
        switch (ImagePicker1->GetItemIndex()) {
        case 0: write(LanguageKey, L"russian"); break;
        case 1: write(LanguageKey, L"english"); break;
        default: break;
        }
        written.push_back({L"GRID", L"colstate", WriteColumnLayout()});
        if (HandleAllocated()) {
            WINDOWPLACEMENT placement{sizeof placement};
            GetWindowPlacement(Handle(), &placement);
            const TRect normal = WorkspaceToScreen(placement.rcNormalPosition);
            write(L"form_left", IntToStr(normal.left));
            write(L"form_top", IntToStr(normal.top));
            write(L"form_width", IntToStr(normal.Width()));
            write(L"form_height", IntToStr(normal.Height()));
            write(L"form_state_maximized", GetWindowState() == wsMaximized ? L"1" : L"0");
        }
        settings->UpdateFile();
        writeError = GetLastError();
    } catch (const EIniFileException&) {
        failed(ProfileWriteError(ERROR_SUCCESS, ExtractFilePath(copy)));
    }
    if (!WrittenWhole(copy, written))
        failed(ProfileWriteError(writeError, ExtractFilePath(copy)));
    FreeAndNil(SettingsFile);
    replacement.Commit();
}
