// The main window's life cycle and the unit's program-wide state.
#include "Unit1.h"
#include "OwnMessages.h"

String LanguageCode;
TCustomIniFile* LanguageFile = nullptr;
TCustomIniFile* SettingsFile = nullptr;
TForm1* Form1 = nullptr;

namespace {

int initializationCount = 0;

} // namespace

void Unit1_Initialize()
{
    ++initializationCount;
}

void Unit1_Finalize()
{
    if (initializationCount == 0 || --initializationCount > 0)
        return;
    FreeAndNil(LanguageFile);
    FreeAndNil(SettingsFile);
    LanguageCode.clear();
}

void TForm1::FormCreate(TObject*)
{
    StringGrid1->GetMouseActions()->SetWheelIncrement(1);
    AdvGaugeCircle1->SetPosition(0);
}

// "pclist.txt" is read once the window shows: a list of many thousand names
// takes the platform's edit many seconds to take in, which it does a piece
// at a time while the window stands and answers. A list that cannot be read
// costs nothing else of the start.
void TForm1::FormShow(TObject*)
{
    OpenFiles();
    ChooseLanguage();
    ApplyFormTexts();
    FitLinkColour();
    FitCheckBoxes();
    WriteColumnTitles();
    // Titles wrap within their columns: the title row is fitted again once
    // the layout and then the window's size are settled.
    FitTitleRow();
    RestoreColumnLayout();
    FitTitleRow();
    RestorePlacement();
    FitTitleRow();
    // Once: shown again, the window keeps the list the user has made.
    if (!listLoadAsked_) {
        listLoadAsked_ = true;
        PostOwnMessage(Handle(), WM_LOADCOMPUTERLIST, 0, 0);
    }
}

void TForm1::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_SYSCOLORCHANGE)
        FitLinkColour();
    if (Message.Msg == WM_LOADCOMPUTERLIST) {
        LoadShownComputerList();
        return;
    }
    if (Message.Msg == WM_TIMER && Message.WParam == FillTimer) {
        FillComputerListStep();
        return;
    }
    TForm::Dispatch(Message);
}

void TForm1::LoadShownComputerList()
{
    // Drawn whole before the list takes its time.
    RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    try {
        LoadComputerList();
    } catch (...) {
        ShowFailure();
    }
}

void TForm1::FormActivate(TObject*)
{
    if (LanguageCode == L"en")
        SetCaption(L"Tavelin (v.1.0.2)");
    else if (LanguageCode == L"ru")
        SetCaption(L"Тавелин (v.1.0.2)");
    FitTitleRow();
}

// A shutdown or a task manager sends its close to every window of the
// program, and the application's window passes its own on to this one, maybe
// while the first close still shows a message: the main window writes its
// settings once, and a second close changes nothing (the first one ends the
// program when it is done).
void TForm1::FormClose(TObject*, TCloseAction& Action)
{
    if (closing_) {
        Action = caNone;
        return;
    }
    closing_ = true;
    StopFillingComputerList();
    // A listing would keep the program from ending for as long as the
    // server takes, with no time-out for ever.
    if (listing_)
        ADOCommand1->Cancel();
    CancelInventory();
    WriteSettings();
    closing_ = Application && Application->GetMainForm() == this;
}
