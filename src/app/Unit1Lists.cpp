// The computer list's sources: the user's directory, a text file, typing,
// clearing and saving, with the line count beside the list.
#include "Unit1.h"
#include "ListFile.h"
#include "ScopeExit.h"

namespace {

// The signed-in user's name with the domain as a DNS name, "domain\user".
constexpr int NameDnsDomain = 12;
constexpr int DirectoryPageSize = 1000;
constexpr wchar_t CtrlA = 1;

// The hourglass for the length of a command, back to normal however it ends.
class TWaitCursor {
public:
    TWaitCursor()
    {
        if (Screen)
            Screen->SetCursor(crHourGlass);
    }
    ~TWaitCursor()
    {
        if (Screen)
            Screen->SetCursor(crDefault);
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

void TForm1::ConnectListEvents()
{
    BtnFromAD->OnClick = [this](TObject* Sender) { BtnFromADClick(Sender); };
    ADOConnection1->OnWillExecute = [this](TADOConnection* Connection, String& CommandText,
                                           TADOCommand* Command) {
        ADOConnection1WillExecute(Connection, CommandText, Command);
    };
    BtnFromTXT->OnClick = [this](TObject* Sender) { BtnFromTXTClick(Sender); };
    BtnClear->OnClick = [this](TObject* Sender) { BtnClearClick(Sender); };
    BtnSave->OnClick = [this](TObject* Sender) { BtnSaveClick(Sender); };
    Memo2->OnKeyPress = [this](TObject* Sender, wchar_t& Key) { Memo2KeyPress(Sender, Key); };
    CBServers->OnClick = [this](TObject* Sender) { CBServersClick(Sender); };
}

void TForm1::BtnFromADClick(TObject*)
{
    TWaitCursor wait;
    if (Application)
        Application->ProcessMessages();
    StopFillingComputerList();
    Memo2->GetLines()->Clear();
    // Any failure, not being in a domain included, shows the one message;
    // the platform's own reason means nothing to the person listing.
    try {
        const String domain = UserDomain(UserNameText(NameDnsDomain));
        ADOQuery1->GetSQL()->Clear();
        // Sorted apart and put in at once: the list changes once, not per name.
        TOwned<TStringList> names(New<TStringList>());
        const String query = DirectoryQueryText(domain, CBServers->GetChecked(), CBComputers->GetChecked());
        // A large domain takes its time to come and to sort: the window
        // answers meanwhile, and a close of the window ends the listing at
        // once. Nothing else uses the directory components.
        int count = 0;
        std::vector<String> unlisted;
        listing_ = true;
        const TScopeExit listed([this] { listing_ = false; });
        RunAnswering([&] { count = ListDirectoryComputers(ADOCommand1, ADOQuery1, query, names.get(), unlisted); },
                     [this] { ADOCommand1->Cancel(); });
        Memo2->GetLines()->SetText(names->GetText());
        // After the lines, whose change shows their count: the count shown
        // is of the records found, the nameless ones included.
        Label2->SetCaption(IntToStr(count));
        if (!unlisted.empty())
            WarningBox(UnlistedNamesMessage(unlisted), MB_OK);
    } catch (const EAbort&) {
        // The window is closing: it says nothing more.
    } catch (const Exception&) {
        ErrorBox(MessageText(L"msg_domain"));
    }
}

void TForm1::ADOConnection1WillExecute(TADOConnection*, String&, TADOCommand*)
{
    ADOCommand1->Properties(L"Page Size").SetValue(DirectoryPageSize);
}

void TForm1::BtnFromTXTClick(TObject*)
{
    // The dialog takes its start folder when it opens, before its show event.
    OpenDialog1->InitialDir = ProgramFolder();
    try {
        if (OpenDialog1->Execute())
            ShowComputerList(OpenDialog1->FileName);
    } catch (...) {
        ShowFailure();
    }
    // A list still going in shows how far it is.
    if (!listFill_)
        Label2->SetCaption(IntToStr(Memo2->GetLines()->Count()));
}

void TForm1::BtnClearClick(TObject*)
{
    StopFillingComputerList();
    Memo2->GetLines()->Clear();
}

void TForm1::BtnSaveClick(TObject*)
{
    try {
        SaveComputerList();
    } catch (...) {
        ShowFailure();
    }
}

void TForm1::Memo2Change(TObject*)
{
    Label2->SetCaption(IntToStr(Memo2->GetLines()->Count()));
}

void TForm1::Memo2KeyPress(TObject*, wchar_t& Key)
{
    if (Key == CtrlA) {
        Memo2->SelectAll();
        Key = 0;
    }
}

void TForm1::CBServersClick(TObject*)
{
    // A listing needs a kind of computer; without servers it is workstations.
    if (!CBServers->GetChecked())
        CBComputers->SetChecked(true);
}
