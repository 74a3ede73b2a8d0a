// The main window of Tavelin and the program-wide state of its unit: the
// language and settings files, the chosen language, and the texts the
// window shows in each language.
#pragma once

#include "ADODB.h"
#include "AdvGaugeCircle.h"
#include "AdvGrid.h"
#include "AdvGlowButton.h"
#include "AdvPanel.h"
#include "Dialogs.h"
#include "DirectoryQuery.h"
#include "ExtCtrls.h"
#include "FillIn.h"
#include "Forms.h"
#include "ImagePicker.h"
#include "ImgList.h"
#include "InventoryRun.h"
#include "IniFiles.h"
#include "ListFile.h"
#include "StdCtrls.h"
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

// ---------------------------------------------------------------------------
// Program-wide state.

// "ru" or "en" once the window has chosen its language on first show; empty
// before, and also after a "language" setting that names neither.
extern String LanguageCode;
// "languages.lng" of the program's folder, open from the first show for the
// life of the program.
extern TCustomIniFile* LanguageFile;
// "settings.ini" of the program's folder while the window reads or writes it.
extern TCustomIniFile* SettingsFile;

// The language file as the program reads it. The profile functions read the
// whole file again on each call while the file is recent, so one text read at
// a time cost the file's size per text. Here each section is read whole, and
// a text is answered from that read while the file still holds the very
// bytes it was read from: the file is read on every call (a text is read
// when it is needed), but is parsed again only when it changed. Threads may
// read it at once.
class TLanguageFile : public TIniFile {
public:
    using TIniFile::TIniFile;
    String ReadString(const String& Section, const String& Ident, const String& Default) override;
    TIniSection ReadWholeSection(const String& Section) override;

private:
    // The section as the file holds it now, held when the file did not
    // change while it was read, else in Unheld. Called under the lock.
    const TIniSection& CurrentSection(const String& Section, std::optional<TIniSection>& Unheld);

    std::mutex lock_;
    // The file's bytes the held sections were read from; none while the
    // file could not be read, and then nothing is held.
    std::optional<std::string> bytes_;
    // The sections asked for since the file last changed, by name.
    std::map<String, TIniSection> sections_;
};

// ---------------------------------------------------------------------------
// The texts of the language file. Each is read from the section of its
// prefix plus LanguageCode, with its built-in English text as the default.

struct TLanguageText {
    const wchar_t* Key;
    const wchar_t* Default;
};

constexpr int InventoryColumnCount = 28;

// Section "form_": captions, hints and panel texts of the main window.
extern const std::array<TLanguageText, 16> FormTexts;
// Section "table_": the titles of the table's columns, keys "col0" .. "col27".
extern const std::array<TLanguageText, InventoryColumnCount> ColumnTitles;
// Section "messages_": message box texts and titles and cell texts, read
// when needed.
constexpr std::size_t MessageTextCount = 49;
extern const std::array<TLanguageText, MessageTextCount> MessageTexts;

// The text of Key in the section Prefix + LanguageCode of LanguageFile; the
// built-in default when the file, section or key is missing.
String LanguageText(const String& Prefix, const TLanguageText& Text);
// The section Prefix + LanguageCode read at once, for a part of the window
// that shows many of its texts; empty without a language file.
TIniSection LanguageSection(const String& Prefix);
// The text of Key in a section read at once, as LanguageText gives it.
String LanguageText(const TIniSection& Section, const TLanguageText& Text);
// A text of section "messages_" by key; raises EListError for a key that has
// no built-in default.
String MessageText(const String& Key);
// The same with "%1" .. "%9" filled in by FillIn.
String MessageText(const String& Key, std::initializer_list<String> Values);
// The built-in English text of a key of section "messages_".
String BuiltInMessageText(const String& Key);
// A box of the program's own warning, titled "Warning" in the user's
// language, with the buttons asked (MB_OK, MB_YESNO, ...); the button chosen.
int WarningBox(const String& Text, UINT Buttons);
// A box of the program's own error or information with one OK button,
// titled "Error" or "Information" in the user's language.
void ErrorBox(const String& Text);
void InformationBox(const String& Text);

// The web addresses the link label shows, per language, and the one page it
// opens whichever of them it shows.
extern const wchar_t* const RussianSiteAddress;
extern const wchar_t* const EnglishSiteAddress;
extern const wchar_t* const MakerPageAddress;
// The credits line above the link, per language.
extern const wchar_t* const RussianCredits;
extern const wchar_t* const EnglishCredits;

// Hands Target to the shell with Verb (empty: the default verb) and the
// window show command ShowCommand.
using TShellOpen = std::function<void(const String& Verb, const String& Target, int ShowCommand)>;
void ShellOpenTarget(const String& Verb, const String& Target, int ShowCommand);

// A setting of a component's settings object and the value the window gives
// it: the window's settings are tables of these, applied by one loop.
template <class Owner, class Arg>
struct TSettingValue {
    void (Owner::*Set)(Arg);
    std::decay_t<Arg> Value;
};

template <class Owner, class Arg, std::size_t N>
void ApplySettings(Owner* Target, const TSettingValue<Owner, Arg> (&Settings)[N])
{
    for (const TSettingValue<Owner, Arg>& setting : Settings)
        (Target->*setting.Set)(setting.Value);
}

// ---------------------------------------------------------------------------
class TForm1 : public TForm {
public:
    // Builds the window as its form resource would. ProgramFolder is where
    // "settings.ini", "languages.lng" and "pclist.txt" live; empty means the
    // folder of the running program.
    explicit TForm1(TComponent* AOwner, const String& ProgramFolder = String());
    // A run still going on ends before the controls it fills go.
    void BeforeDestruction() override;

    // The folder of the three files, with a trailing delimiter.
    const String& ProgramFolder() const { return programFolder_; }

    // Life cycle.
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // The computer list (Unit1Lists.cpp).
    void BtnFromADClick(TObject* Sender);
    void ADOConnection1WillExecute(TADOConnection* Connection, String& CommandText, TADOCommand* Command);
    void BtnFromTXTClick(TObject* Sender);
    void BtnClearClick(TObject* Sender);
    void BtnSaveClick(TObject* Sender);
    void Memo2Change(TObject* Sender);
    void Memo2KeyPress(TObject* Sender, wchar_t& Key);
    void CBServersClick(TObject* Sender);
    // The inventory run (Unit1Inventory.cpp).
    void BtnHDDClick(TObject* Sender);
    void BtnStopClick(TObject* Sender);
    // The selected computer's details, the exports, the language picker and
    // the link label (Unit1Details.cpp).
    void StringGrid1Click(TObject* Sender);
    void BtnExcelClick(TObject* Sender);
    void BtnHTMLClick(TObject* Sender);
    void ImagePicker1Change(TObject* Sender);
    void Label18Click(TObject* Sender);
    void Label18MouseEnter(TObject* Sender);
    void Label18MouseLeave(TObject* Sender);

    // The signed-in user's name in an extended name format, as the directory
    // listing reads it to find the user's domain. Tests name the domain of
    // their directory here, since this platform signs no user into a domain.
    std::function<String(int Format)> UserNameText = GetUserNameText;
    // The WMI client the inventory runs through, read by the first "Start
    // inventory". Tests give a scripted client, since remote computers
    // cannot exist here.
    std::shared_ptr<IWmiClient> WmiClient = std::make_shared<TWbemClient>();
    // How the link label opens its page and "Export to HTML" the page it
    // wrote. Tests record the call instead, so that no browser starts.
    TShellOpen ShellOpen = ShellOpenTarget;
    // The run the inventory commands drive; null before the first start.
    const TInventoryRun* InventoryRun() const { return inventoryRun_.get(); }

    // The window's components, named as in its form.
    TPanel* Panel7 = nullptr;
    TPanel* Panel3 = nullptr;
    TPanel* Panel2 = nullptr;
    TPanel* Panel_Left_Top = nullptr;
    TLabel* Label4 = nullptr;
    TAdvGlowButton* BtnFromTXT = nullptr;
    TAdvGlowButton* BtnFromAD = nullptr;
    TCheckBox* CBServers = nullptr;
    TCheckBox* CBComputers = nullptr;
    TAdvGlowButton* BtnClear = nullptr;
    TAdvGlowButton* BtnSave = nullptr;
    TPanel* Panel_Left_Bottom = nullptr;
    TMemo* Memo2 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TAdvGlowButton* BtnHDD = nullptr;
    TAdvGlowButton* BtnStop = nullptr;
    TAdvGaugeCircle* AdvGaugeCircle1 = nullptr;
    TPanel* Panel1 = nullptr;
    TPanel* Panel4 = nullptr;
    TLabel* Label11 = nullptr;
    TPanel* Panel10 = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label18 = nullptr;
    TPanel* Panel5 = nullptr;
    TPanel* Panel8 = nullptr;
    TAdvStringGrid* StringGrid1 = nullptr;
    TPanel* Panel9 = nullptr;
    TAdvGlowButton* BtnExcel = nullptr;
    TAdvGlowButton* BtnHTML = nullptr;
    TImagePicker* ImagePicker1 = nullptr;
    TSplitter* Splitter1 = nullptr;
    TPanel* Panel6 = nullptr;
    TAdvPanelGroup* AdvPanelGroupShares = nullptr;
    TAdvPanelGroup* AdvPanelGroupAdmins = nullptr;
    TAdvPanelGroup* AdvPanelGroupLAN = nullptr;
    TAdvPanelGroup* AdvPanelGroupHDD = nullptr;
    TListBox* LBShares = nullptr;
    TListBox* LBAdmins = nullptr;
    TListBox* LBNetwork = nullptr;
    TListBox* LBHDD = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TSaveDialog* SaveDialog2 = nullptr;
    TADOConnection* ADOConnection1 = nullptr;
    TADOQuery* ADOQuery1 = nullptr;
    TWideStringField* ADOQuery1Name = nullptr;
    TWideStringField* ADOQuery1operatingsystem = nullptr;
    TADOCommand* ADOCommand1 = nullptr;
    TDataSource* DataSource1 = nullptr;
    TImageList* ImageList1 = nullptr;
    // The pictures of the glow buttons.
    TImageList* ButtonImages = nullptr;

protected:
    // Scaled up for the display, the design grows no larger than the work
    // area a first start opens on, so that no control lies beyond the screen.
    void ChangeScale(int M, int D) override;
    void Dispatch(TMessage& Message) override;

private:
    // The window's size as designed.
    static constexpr int DesignWidth = 990;
    static constexpr int DesignHeight = 657;
    static TRect FirstStartWorkArea();

    // Layout (Unit1Layout.cpp).
    void CreateComponents();
    void CreateLeftColumn();
    void CreateRightPart();
    void CreateDetailPanels();
    void CreateNonVisual();
    void DrawPictures();
    template <class T>
    T* Make(const wchar_t* Name)
    {
        T* component = New<T>(this);
        component->SetName(Name);
        return component;
    }
    TPanel* NewPanel(const wchar_t* Name, TWinControl* Parent, TAlign Align, const TRect& Bounds);
    TLabel* NewLabel(const wchar_t* Name, TWinControl* Parent, int Left, int Top);
    TAdvGlowButton* NewButton(const wchar_t* Name, TWinControl* Parent, const TRect& Bounds);
    // A size of the design as the window shows it: scaled by the ratio the
    // design was scaled by for the display.
    int Scaled(int DesignSize) const { return MulDiv(DesignSize, scaleM_, scaleD_); }
    // Widens the check boxes to their captions in the language shown.
    void FitCheckBoxes();

    // The inventory table (Unit1Grid.cpp): every call into the grid.
    void CreateInventoryTable();
    void WriteColumnTitles();
    void FitTitleRow();
    // The narrowest column Col may be for each word of its title to show
    // whole on a line beside the title's filter button.
    int TitleWordsWidth(int Col) const;
    void RestoreColumnLayout();
    // Writes the column layout into SettingsFile and answers what it wrote.
    String WriteColumnLayout();

    // The computer list's events (Unit1Lists.cpp).
    void ConnectListEvents();

    // A list of many lines goes into the list a piece at a time, between
    // which the window answers and its buttons act (Unit1Fill.cpp).
    class TListFill {
    public:
        // Text: the list's lines as a memo holds them (MemoLinesText).
        explicit TListFill(String Text) : text_(std::move(Text)) {}
        const String& Text() const { return text_; }
        bool Done() const { return at_ == text_.size(); }
        int LinesIn() const { return linesIn_; }
        // The next whole lines, as many as should take the list about the
        // time of one piece at the pace of the last one.
        String NextPiece();
        void PieceTook(double Seconds);

    private:
        String text_;
        std::size_t at_ = 0;
        int linesIn_ = 0;
        int pieceLines_ = 0;  // none yet: the first piece's
        int lastLines_ = 0;
    };
    // Shows Text (MemoLinesText's lines) in the list: a short one at once, a
    // long one a piece at a time, the count beside the list growing.
    void FillComputerList(String Text);
    void FillComputerListStep();
    static constexpr UINT_PTR FillTimer = 0x7461;  // among the window's timers
    // A list going in stops where it is; for a command that replaces it.
    void StopFillingComputerList();
    std::unique_ptr<TListFill> listFill_;

    // The inventory run (Unit1Inventory.cpp): the window's controls as a
    // run fills them, on the main thread.
    class TInventoryView : public TInventoryTarget {
    public:
        explicit TInventoryView(TForm1& Form) : form_(Form) {}
        void SetCellText(int ACol, int ARow, const String& Value) override;
        void SetColWidth(int ACol, int Value) override;
        void SetGaugeMaximum(int Value) override;
        void SetGaugePosition(int Value) override;
        void SetGaugeVisible(bool Value) override;
        void SetCancelEnabled(bool Value) override;

    private:
        TForm1& form_;
    };
    void ConnectInventoryEvents();
    bool InventoryRunning() const;
    void CancelInventory();

    // The details, export, picker and link events (Unit1Details.cpp).
    void ConnectDetailEvents();
    // Shows "There is no data to export." and answers false while no row
    // holds a value besides the computer's name.
    bool HasDataToExport();

    // Files (Unit1Files.cpp).
    String FilePath(const wchar_t* Name) const;
    // Loads "pclist.txt" once the window has shown itself painted; a list
    // that cannot be read is said in a box.
    void LoadShownComputerList();
    void LoadComputerList();
    // Shows the list file FileName; lines that cannot be computer names are
    // left out of the list, and a box tells the user which, as another says
    // that the file changed each time it was read.
    void ShowComputerList(const String& FileName);
    // Writes the list to "pclist.txt"; a file there that the list does not
    // show whole is replaced only when the user says so.
    void SaveComputerList();
    // The failure in flight (called in a catch block) in an error box titled
    // in the user's language: the program's own file errors and the grid's
    // errors it knows in that language, any other as the exception says it.
    void ShowFailure();
    // The list's whole text: while a long list goes in, the list it will be.
    String ComputerListText() const;
    void OpenFiles();
    void ChooseLanguage();
    void ApplyFormTexts();
    void FitLinkColour();
    void RestorePlacement();
    void WriteSettings();
    void WriteSettingsFile();

    String programFolder_;
    // "pclist.txt" as this program last read or wrote it, or found none
    // there: "Save the list" asks before it replaces a file another program
    // has changed since. None before the first show has looked.
    std::optional<TListFileState> listFileKnown_;
    // The ratio the design was scaled by for the display.
    int scaleM_ = 1;
    int scaleD_ = 1;
    bool closing_ = false;
    // Posted by the first show to itself: the list loads once the window
    // shows, and only then.
    static constexpr UINT WM_LOADCOMPUTERLIST = WM_APP + 1;
    bool listLoadAsked_ = false;
    // While the directory is listed: a close of the window ends the listing.
    bool listing_ = false;
    std::unique_ptr<TInventoryView> inventoryView_;
    std::unique_ptr<TInventoryRun> inventoryRun_;
};

extern TForm1* Form1;

// Unit start-up and shut-down; counted, so that the last shut-down releases
// the unit's state.
void Unit1_Initialize();
void Unit1_Finalize();
