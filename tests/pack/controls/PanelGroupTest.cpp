// The panel and the panel group: defaults, the detail group of the main
// window with its list box, the plain texts, and how a group stacks its
// child panels.
#include "AdvPanel.h"
#include "PackControlsTestSupport.h"
#include "PlatformProbe.h"
#include "StdCtrls.h"
#include <algorithm>

using namespace pack_test;

namespace {

// Checks a panel that has neither owner nor parent, so the values come from construction alone. In
// between, it shows how the expanded height follows the actual one.
TEST(AdvPanel, NewPanelDefaults)
{
    TOwned<TAdvPanel> panel(New<TAdvPanel>(nullptr));
    EXPECT_EQ(panel->GetWidth(), 300);
    EXPECT_EQ(panel->GetHeight(), 200);
    EXPECT_EQ(panel->GetFullHeight(), 200);
    panel->SetHeight(120);
    EXPECT_EQ(panel->GetFullHeight(), 120);
    // SetHeight carries the expanded height along, SetBounds does not: the panel is now 80 high,
    // but it would still expand to 120.
    panel->SetBounds(0, 0, 300, 80);
    EXPECT_EQ(panel->GetFullHeight(), 120);
    panel->SetHeight(200);
    EXPECT_TRUE(panel->GetDoubleBuffered());
    EXPECT_FALSE(panel->ControlStyle.Contains(csSetCaption));
    EXPECT_EQ(panel->GetColor(), clBtnFace);
    EXPECT_EQ(panel->GetBevelOuter(), bvRaised);
    EXPECT_EQ(panel->GetBevelInner(), bvNone);
    EXPECT_EQ(panel->GetBevelWidth(), 1);
    EXPECT_EQ(panel->GetBorderStyle(), bsNone);
    EXPECT_EQ(panel->GetText(), L"");
    EXPECT_EQ(panel->GetIndent(), 0);
    EXPECT_EQ(panel->GetTopIndent(), 0);
    EXPECT_EQ(panel->GetIndex(), 0);
    EXPECT_EQ(panel->GetVersion(), L"2.4.1.0");
    const TPanelCaption* caption = panel->GetCaption();
    EXPECT_FALSE(caption->GetVisible());
    EXPECT_EQ(caption->GetHeight(), 20);
    EXPECT_EQ(caption->GetColor(), clHighlight);
    EXPECT_EQ(caption->GetFont()->GetColor(), clHighlightText);
    EXPECT_EQ(caption->GetText(), L"");
    EXPECT_EQ(caption->GetIndent(), 0);
    EXPECT_EQ(caption->GetTopIndent(), 0);
}

// Builds a group under three pretended Windows versions. Double buffering is expected for 5.1 and
// not from 6.0 on, while the other defaults are the same for each.
TEST(AdvPanel, GroupDefaultsAndDoubleBufferingBeforeVistaOnly)
{
    struct Case {
        DWORD major, minor;
        bool doubleBuffered;
    } cases[] = {{5, 1, true}, {6, 0, false}, {10, 0, false}};
    for (const Case& c : cases) {
        // The version is set before the group is constructed, so that the new group is built under
        // it.
        PlatformProbe().WindowsMajor = c.major;
        PlatformProbe().WindowsMinor = c.minor;
        TOwned<TAdvPanelGroup> group(New<TAdvPanelGroup>(nullptr));
        EXPECT_EQ(group->GetDoubleBuffered(), c.doubleBuffered) << c.major << "." << c.minor;
        EXPECT_EQ(group->GetColumns(), 1);
        EXPECT_EQ(group->GetHorzPadding(), 8);
        EXPECT_EQ(group->GetVertPadding(), 8);
        EXPECT_EQ(group->GetGroupStyle(), gsVertical);
        EXPECT_TRUE(group->ControlStyle.Contains(csAcceptsControls));
        EXPECT_FALSE(group->ControlStyle.Contains(csSetCaption));
    }
    // The probe is shared by the whole test program, so the pretended version must not stay behind
    // for later tests.
    ResetPlatformProbe();
}

// Each value given to the source differs from a new caption's default, so a value that was copied
// can be told from one that was left alone. Text, visibility and top indent are the three that
// must stay behind.
TEST(AdvPanel, CaptionAssignCopiesLookButNotTextOrPlace)
{
    TOwned<TPanelCaption> source(New<TPanelCaption>());
    TOwned<TPanelCaption> target(New<TPanelCaption>());
    source->SetText(L"Title");
    source->SetVisible(true);
    source->SetTopIndent(4);
    source->SetColor(clRed);
    source->SetHeight(30);
    source->SetIndent(6);
    source->GetFont()->SetHeight(-15);
    target->Assign(source.get());
    EXPECT_EQ(target->GetColor(), clRed);
    EXPECT_EQ(target->GetHeight(), 30);
    EXPECT_EQ(target->GetIndent(), 6);
    EXPECT_EQ(target->GetFont()->GetHeight(), -15);
    EXPECT_EQ(target->GetText(), L"");
    EXPECT_FALSE(target->GetVisible());
    EXPECT_EQ(target->GetTopIndent(), 0);
}

// One of the main window's four detail groups, built as the form builds it.
class DetailGroup : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // The properties are set between BeginLoading and EndLoading, as when a form is read from
        // its stream. That is the state in which the group and its list box are put together here.
        form->BeginLoading();
        group = New<TAdvPanelGroup>(form);
        group->SetName(L"AdvPanelGroupShares");
        group->SetBounds(10, 8, 183, 153);
        group->SetText(L"<B> Shared Folders</B>");
        group->SetTopIndent(5);
        group->SetColumns(2);
        group->SetGroupStyle(gsVertical);
        group->SetHorzPadding(8);
        group->SetVertPadding(8);
        // Much less than the actual height of 153. The two values are independent, and loading
        // must not replace one by the other.
        group->SetFullHeight(15);
        group->GetCaption()->SetColor(clHighlight);
        group->GetFont()->SetColor(clBlack);
        // Without smoothing, a letter's pixels are exactly the text colour. The tests count and
        // compare black pixels, which would fail with blended edges.
        group->GetFont()->SetQuality(fqNonAntialiased);
        group->SetParent(form);
        list = New<TListBox>(form);
        list->SetName(L"LBShares");
        list->SetBounds(0, 0, 181, 100);
        // Bottom alignment keeps the height of 100 and replaces the position and width given
        // above.
        list->SetAlign(alBottom);
        list->SetColor(clInfoBk);
        list->SetParent(group);
        form->EndLoading();
        ShowForm();
    }
    TAdvPanelGroup* group = nullptr;
    TListBox* list = nullptr;
};

TEST_F(DetailGroup, HoldsItsListBoxAlignedToTheBottom)
{
    EXPECT_EQ(group->GetFullHeight(), 15);
    // The raw text is the title without its tags. The blank after the opening tag belongs to the
    // text and stays.
    EXPECT_EQ(group->GetRawText(), L" Shared Folders");
    // Inside the one-pixel raised bevel.
    EXPECT_EQ(list->GetBoundsRect(), TRect(1, 52, 182, 152));

    // Arranging concerns panels only: the list box stays where alignment put it.
    group->SetColumns(1);
    group->SetVertPadding(20);
    group->ArrangePanels();
    // Twenty pixels more height move the list down by twenty, from 52 to 72, and its own height
    // stays at 100.
    group->SetBounds(10, 8, 183, 173);
    EXPECT_EQ(list->GetBoundsRect(), TRect(1, 72, 182, 172));
}

// The title as TextOut draws it at (1, 6) in the group's font, bold or not.
std::unique_ptr<TSnapshot> TitleDrawn(TAdvPanelGroup* Group, bool Bold)
{
    // As wide as the group and as high as the strip above the list box, so that coordinates match
    // those of the group's picture.
    auto expected = std::make_unique<TSnapshot>(183, 52);
    TOwned<TCanvas> canvas(New<TCanvas>());
    canvas->SetHandle(expected->DC());
    // The background may differ from the group's button face, as only black pixels are compared.
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(TRect(0, 0, 183, 52));
    canvas->GetFont()->Assign(Group->GetFont());
    // The bold comes from the tags in the title, not from the group's font, so it has to be added
    // for the comparison.
    if (Bold)
        canvas->GetFont()->SetStyle(TFontStyles() << fsBold);
    // A clear brush keeps TextOut from filling the box behind the letters.
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->TextOut(1, 6, L" Shared Folders");
    // The canvas only borrows the picture's device context, so it lets go of it before the picture
    // is handed to the caller.
    canvas->SetHandle(nullptr);
    return expected;
}

// Counts the pixels that are black in one picture and not in the other. Row and column 0 are
// skipped because the bevel is there, Right itself is not included, and the rows end at 51, just
// above the list box.
int InkDifference(const TSnapshot& Expected, const TSnapshot& Picture, int Right = 182)
{
    int differing = 0;
    for (int y = 1; y < 52; ++y)
        for (int x = 1; x < Right; ++x)
            differing += (Expected.Pixel(x, y) == clBlack) != (Picture.Pixel(x, y) == clBlack);
    return differing;
}

// Compares the painted title with one drawn by TextOut, then samples single pixels for the bevel,
// the background and the list box.
TEST_F(DetailGroup, ShowsItsBoldTitleAboveTheList)
{
    TSnapshot picture(group);
    // The title starts one pixel inside the bevel, TopIndent lower.
    // The renderer lays the words out one by one; its blank between them is
    // its own, so the first word is compared pixel for pixel.
    EXPECT_EQ(InkDifference(*TitleDrawn(group, true), picture, 46), 0);
    // The counter-check: the same comparison against plain letters must differ clearly, otherwise
    // the match above would prove little.
    EXPECT_GT(InkDifference(*TitleDrawn(group, false), picture, 46), 10) << "bold, not plain";
    EXPECT_GT(picture.Count(clBlack, TRect(1, 1, 182, 52)), 30);
    // The text starts at 1 + 5 = 6, so rows 1 to 5 must be free of black.
    EXPECT_EQ(picture.Count(clBlack, TRect(1, 1, 182, 6)), 0) << "nothing above the top indent";
    // The raised bevel on button face, and no caption bar.
    EXPECT_EQ(picture.Pixel(0, 20), static_cast<TColor>(ColorToRGB(clBtnHighlight)));
    EXPECT_EQ(picture.Pixel(182, 20), static_cast<TColor>(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(picture.Pixel(150, 3), static_cast<TColor>(ColorToRGB(clBtnFace)));
    // The list box's window is painted over the group's lower part.
    EXPECT_EQ(picture.Pixel(90, 100), static_cast<TColor>(ColorToRGB(clInfoBk)));
}

TEST_F(DetailGroup, VisibleCaptionTakesItsBandFromAlignedChildren)
{
    group->GetCaption()->SetText(L"<I>Shares</I>");
    // Yellow for the caption and black for the body let the two texts be counted separately in one
    // picture.
    group->GetCaption()->GetFont()->SetColor(clYellow);
    group->GetCaption()->GetFont()->SetQuality(fqNonAntialiased);
    group->GetCaption()->SetVisible(true);
    // Filling the client area, the list box shows by its bounds how much the caption band leaves
    // for children.
    list->SetAlign(alClient);
    Pump();
    // The band is 20 high less two, inside the bevel.
    EXPECT_EQ(list->GetBoundsRect(), TRect(1, 19, 182, 152));

    // Hidden, so that the body text under the band is in the picture and not covered by the list
    // box.
    list->SetVisible(false);
    TSnapshot picture(group);
    EXPECT_EQ(picture.Pixel(150, 3), static_cast<TColor>(ColorToRGB(clHighlight)));
    EXPECT_GT(picture.Count(clYellow, TRect(1, 1, 182, 19)), 10) << "caption text";
    // Together with the count before it, this keeps each text on its own side of row 19: no yellow
    // below it and no black above.
    EXPECT_EQ(picture.Count(clYellow, TRect(0, 19, 183, 153)), 0);
    EXPECT_EQ(picture.Count(clBlack, TRect(0, 0, 183, 19)), 0) << "the body text starts under the band";
    EXPECT_GT(picture.Count(clBlack, TRect(0, 19, 183, 50)), 30);
}

// A group of 300 x 400 with three child panels of heights 50, 80 and 60.
class GroupArrangement : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        group = New<TAdvPanelGroup>(form);
        group->SetBounds(0, 0, 300, 400);
        group->SetParent(form);
        // Attached before the panels are added, so arrangements during the setup may be counted
        // too. A test that needs an exact number sets the counter back first.
        group->OnArrangedControls = [this](TObject*) { ++arranged; };
        int top = 0;
        for (int height : {50, 80, 60}) {
            auto* p = New<TAdvPanel>(form);
            // The tops 0, 1 and 2 rise in the order of creation. As long as no index is set,
            // panels are ordered by position, and this keeps them in the order of the list.
            p->SetBounds(0, top++, 100, height);
            p->SetParent(group);
            panels.push_back(p);
        }
        ShowForm();
    }
    // Compares by order of creation, not by place on the screen, and needs one rectangle for each
    // panel. The text names the step in the failure message.
    void ExpectPlaces(const std::vector<TRect>& expected, const char* what)
    {
        for (std::size_t i = 0; i < panels.size(); ++i)
            EXPECT_EQ(panels[i]->GetBoundsRect(), expected[i]) << what << ", panel " << i;
    }
    TAdvPanelGroup* group = nullptr;
    std::vector<TAdvPanel*> panels;
    int arranged = 0;
};

// Places are checked in the order the panels were made. In two columns the third panel starts a
// new row below the taller of the first two: 8 + 80 + 8 = 96.
TEST_F(GroupArrangement, StacksPanelsInColumnsAndRows)
{
    group->SetColumns(2);
    // Column width (300 - 8) div 2 = 146; panel width (300 - 3 * 8) div 2 = 138.
    ExpectPlaces({Bounds(8, 8, 138, 50), Bounds(154, 8, 138, 80), Bounds(8, 96, 138, 60)}, "two columns");

    // Zero and negative numbers are ignored, so the column count stays at two.
    group->SetColumns(0);
    group->SetColumns(-1);
    EXPECT_EQ(group->GetColumns(), 2);

    // One column is 300 - 2 * 8 = 284 wide. The tops follow from the heights: 8, then 8 + 50 + 8 =
    // 66, then 66 + 80 + 8 = 154.
    group->SetColumns(1);
    ExpectPlaces({Bounds(8, 8, 284, 50), Bounds(8, 66, 284, 80), Bounds(8, 154, 284, 60)}, "one column");

    // A hidden panel keeps its slot but adds no height.
    panels[1]->SetVisible(false);
    // The third panel moves up to 66, the place the hidden one also has. They share it, as the
    // hidden one takes up no room.
    group->ArrangePanels();
    ExpectPlaces({Bounds(8, 8, 284, 50), Bounds(8, 66, 284, 80), Bounds(8, 66, 284, 60)}, "hidden middle");
}

TEST_F(GroupArrangement, OrdersByPositionOrByIndex)
{
    // By position: the panel placed highest comes first.
    panels[2]->SetTop(-50);
    // The changed padding makes the group arrange by itself. The third panel comes first at 4,
    // then 4 + 60 + 4 = 68 and 68 + 50 + 4 = 122.
    group->SetVertPadding(4);
    ExpectPlaces({Bounds(8, 68, 284, 50), Bounds(8, 122, 284, 80), Bounds(8, 4, 284, 60)}, "by top");

    // Distinct indexes take over from the position. The order becomes second, third, first, with
    // tops 4, 4 + 80 + 4 = 88 and 88 + 60 + 4 = 152, although the third was on top before.
    panels[0]->SetIndex(2);
    panels[1]->SetIndex(0);
    panels[2]->SetIndex(1);
    group->ArrangePanels();
    ExpectPlaces({Bounds(8, 152, 284, 50), Bounds(8, 4, 284, 80), Bounds(8, 88, 284, 60)}, "by index");
}

// Side by side, the left edges add up from widths and padding: 8, then 8 + 100 + 8 = 116, then 116
// + 50 + 8 = 174. The height fills the group, 400 - 2 * 8 = 384.
TEST_F(GroupArrangement, HorizontalStyleLaysPanelsSideBySide)
{
    panels[1]->SetWidth(50);
    group->SetGroupStyle(gsHorizontal);
    ExpectPlaces({Bounds(8, 8, 100, 384), Bounds(116, 8, 50, 384), Bounds(174, 8, 100, 384)}, "horizontal");
}

TEST_F(GroupArrangement, VisibleCaptionStartsTheStackBelowIt)
{
    group->GetCaption()->SetVisible(true);
    // The padding is counted from the caption's full height of 20.
    EXPECT_EQ(panels[0]->GetTop(), 8 + 20);
}

// Nested updates are counted, and the arrangement waits for the last EndUpdate. The tests on the
// counter also show that several changes inside cost one arrangement.
TEST_F(GroupArrangement, UpdatesArrangeOnceAtTheOutermostEnd)
{
    // The fixture's own arrangements are taken out of the count.
    arranged = 0;
    group->BeginUpdate();
    group->BeginUpdate();
    group->SetColumns(3);
    group->SetHorzPadding(10);
    group->EndUpdate();
    EXPECT_EQ(arranged, 0);
    // With three columns and a padding of 10, a column step is (300 - 10) div 3 = 96, so the
    // second panel belongs at 106 once arranged.
    EXPECT_NE(panels[1]->GetLeft(), 10 + (300 - 10) / 3) << "not arranged yet";
    group->EndUpdate();
    EXPECT_EQ(arranged, 1);
    EXPECT_EQ(panels[1]->GetLeft(), 10 + (300 - 10) / 3);
    // One EndUpdate too many. If it brought the nesting below zero, a later BeginUpdate would no
    // longer hold arrangements back.
    group->EndUpdate();
    EXPECT_EQ(arranged, 1) << "an extra EndUpdate is ignored";
    // Setting the value it already has must not arrange again.
    group->SetHorzPadding(10);
    EXPECT_EQ(arranged, 1) << "unchanged padding";
}

// Placement happens when a panel gets the group as its parent, apart from the normal arrangement.
// The group has two columns here, yet the dropped panel gets the full inner width.
TEST_F(GroupArrangement, APanelDroppedInAtDesignTimeTakesItsPlaceInTheGroup)
{
    group->SetColumns(2);
    // Arrangement waits, so that the placement alone shows.
    group->BeginUpdate();
    struct Case {
        TGroupStyle style;
        bool designing;
        TRect given;
        TRect placed;
    };
    // In the vertical style the left edge and width are replaced, and the top is kept unless it is
    // less than the padding: 2 becomes 8, 150 stays. The horizontal style does the same with the
    // axes exchanged. A panel that is not in design mode keeps its bounds.
    const Case cases[] = {
        {gsVertical, true, Bounds(40, 2, 100, 70), Bounds(8, 8, 300 - 16, 70)},
        {gsVertical, true, Bounds(40, 150, 100, 70), Bounds(8, 150, 300 - 16, 70)},
        {gsHorizontal, true, Bounds(2, 40, 100, 70), Bounds(8, 8, 100, 400 - 16)},
        {gsHorizontal, true, Bounds(120, 40, 100, 70), Bounds(120, 8, 100, 400 - 16)},
        {gsVertical, false, Bounds(40, 2, 100, 70), Bounds(40, 2, 100, 70)},
    };
    for (const Case& c : cases) {
        group->SetGroupStyle(c.style);
        auto* dropped = New<TAdvPanel>(form);
        // Design mode and bounds are set before the parent, because it is the parenting that looks
        // at them.
        dropped->SetDesigning(c.designing);
        dropped->SetBoundsRect(c.given);
        dropped->SetParent(group);
        ASSERT_TRUE(dropped->HandleAllocated());
        EXPECT_EQ(dropped->GetBoundsRect(), c.placed) << c.style << " " << c.designing << " " << c.given.left;
        // Freed at once, so that the next case starts without the earlier panels in the group.
        dropped->Free();
    }
    group->EndUpdate();
}

// Writes the expanded height to a stream and reads it back into another panel. The 15 differs from
// both panels' actual heights, so a mix-up of the two values would show.
TEST(AdvPanel, FullHeightTravelsWithTheFormStream)
{
    TOwned<TAdvPanel> panel(New<TAdvPanel>(nullptr));
    panel->SetHeight(150);
    panel->SetFullHeight(15);
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    {
        // The writer ends with this block, before the stream is read, so that anything it still
        // buffers reaches the stream.
        TWriter writer(stream.get());
        panel->WriteExtraValues(writer);
        // A second entry under the right name but with text as its value, used to provoke the read
        // error further down.
        writer.WritePropName(L"FullHeight");
        writer.WriteString(L"tall");
    }
    stream->SetPosition(0);
    TReader reader(stream.get());
    TOwned<TAdvPanel> other(New<TAdvPanel>(nullptr));
    EXPECT_EQ(other->GetFullHeight(), 200);
    // The name is read from the stream first. The panel then recognises it and takes the value
    // that follows from the same reader.
    EXPECT_TRUE(other->ReadExtraValue(reader.ReadStr(), reader));
    EXPECT_EQ(other->GetFullHeight(), 15);
    EXPECT_EQ(other->GetHeight(), 200) << "only the expanded extent";
    EXPECT_THROW(other->ReadExtraValue(reader.ReadStr(), reader), EReadError) << "not a number";
    // The failed read leaves the earlier value in place.
    EXPECT_EQ(other->GetFullHeight(), 15);
    // An unknown name is answered with false, not with an exception, so the caller can tell that
    // the entry was not taken.
    EXPECT_FALSE(other->ReadExtraValue(L"Height", reader)) << "not one of the panel's own";
}

// A group that makes its own panels from DefaultPanel (each 120 high).
class GroupPanels : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        group = New<TAdvPanelGroup>(form);
        // Only 200 high: one panel of 120 fits with its padding, two do not. The scrolling tests
        // rely on this.
        group->SetBounds(0, 0, 300, 200);
        group->SetParent(form);
        ShowForm();
    }
    TCustomAdvPanel* Named(TCustomAdvPanel* Panel, const wchar_t* Name)
    {
        // The text serves as the panel's name, from which Shown and Listed build their strings.
        Panel->SetText(Name);
        return Panel;
    }
    // The panels' texts from the top down, and their list order.
    String Shown()
    {
        std::vector<TCustomAdvPanel*> panels;
        for (int i = 0; i < group->PanelCount(); ++i)
            panels.push_back(group->Panel(i));
        // Sorts a copy, so the group's list stays as it is. Panels with the same top could come
        // out in any order, so the result is meaningful only when the tops differ.
        std::sort(panels.begin(), panels.end(), [](auto* a, auto* b) { return a->GetTop() < b->GetTop(); });
        String all;
        for (auto* p : panels)
            all += p->GetText();
        return all;
    }
    String Listed()
    {
        String all;
        // Text and index for each panel in list order, so "A0B1C2" stands for three panels with
        // indexes 0 to 2.
        for (int i = 0; i < group->PanelCount(); ++i)
            all += group->Panel(i)->GetText() + std::to_wstring(group->Panel(i)->GetIndex());
        return all;
    }
    TAdvPanelGroup* group = nullptr;
};

// Follows both the list order and the order on the screen through each operation. The two can
// differ, because the screen goes by the index and not by the place in the list.
TEST_F(GroupPanels, AddAppendInsertMoveAndRemove)
{
    group->GetDefaultPanel()->GetCaption()->SetVisible(true);
    group->GetDefaultPanel()->SetColor(clYellow);
    for (const wchar_t* name : {L"A", L"B", L"C"})
        Named(group->AddPanel(), name);
    EXPECT_EQ(Listed(), L"A0B1C2");
    // Arranged by position, a new panel starts at the top.
    EXPECT_EQ(Shown(), L"CBA");
    // After this call the indexes 0, 1, 2 decide, and the panels stand in the order they were
    // added.
    group->ArrangePanels();
    EXPECT_EQ(Shown(), L"ABC");
    EXPECT_TRUE(group->Panel(0)->GetCaption()->GetVisible()) << "the template's caption visibility";
    EXPECT_EQ(group->Panel(0)->GetColor(), clYellow);
    EXPECT_EQ(group->Panel(0)->GetHeight(), 120);

    Named(group->AppendPanel(), L"D");
    group->ArrangePanels();
    // The appended panel goes to the front of the list but gets the highest index, and the indexes
    // now fall from 4 to 1. Read by rising index this is C, B, A, D, so the new panel is shown
    // last.
    EXPECT_EQ(Listed(), L"D4A3B2C1");
    EXPECT_EQ(Shown(), L"CBAD");

    const int children = group->ControlCount();
    // With four panels the valid positions are 0 to 3. This one and the calls after it use the
    // first value past the end or a negative one, and InsertPanel answers with a null pointer.
    group->MovePanel(4, 0);
    group->MovePanel(-1, 0);
    group->RemovePanel(group->PanelCount());
    group->RemovePanel(-1);
    EXPECT_EQ(group->InsertPanel(5), nullptr);
    EXPECT_EQ(group->InsertPanel(-1), nullptr);
    EXPECT_EQ(Listed(), L"D4A3B2C1") << "out-of-range indexes do nothing";
    EXPECT_EQ(group->ControlCount(), children) << "and make no panel";

    group->MovePanel(0, 3);
    // The panel at position 3, C, has come to position 0 and the others moved back by one. The
    // indexes are dealt out again from 4 down to 1.
    EXPECT_EQ(Listed(), L"C4D3A2B1");
    EXPECT_EQ(Shown(), L"BADC");

    Named(group->InsertPanel(1), L"E");
    // Inserting numbers the list from 0 upwards, unlike appending, so list order and screen order
    // agree again.
    EXPECT_EQ(Listed(), L"C0E1D2A3B4");
    group->RemovePanel(1);
    EXPECT_EQ(Listed(), L"C0D1A2B3");

    // A panel freed by someone else leaves the list.
    group->Panel(0)->Free();
    // The remaining panels keep their indexes, and 0 is now unused. The next RemovePanel closes
    // the gap by numbering from 0 again.
    EXPECT_EQ(Listed(), L"D1A2B3");
    group->RemovePanel(0);
    EXPECT_EQ(Listed(), L"A0B1");
    group->Clear();
    EXPECT_EQ(group->PanelCount(), 0);
    EXPECT_EQ(group->ControlCount(), 1) << "the scroll bar";
}

TEST_F(GroupPanels, ScrollBarAndWheel)
{
    // The wheel message takes its distance in the high word and the pointer in screen coordinates.
    // It is sent straight to the group's window, so the real pointer does not matter.
    auto wheel = [&](int delta) {
        const POINT center = group->ClientToScreen({100, 100});
        return SendMessageW(group->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(center.x, center.y));
    };
    TCustomAdvPanel* first = group->AddPanel();
    EXPECT_FALSE(group->ScrollBar()->GetVisible()) << "8 + 120 + 8 fits in 200";
    wheel(-120);
    EXPECT_EQ(first->GetTop(), 8) << "no scroll bar: the wheel is not the group's";

    group->AddPanel();
    group->AddPanel();
    group->ArrangePanels();
    TScrollBar* bar = group->ScrollBar();
    ASSERT_TRUE(bar->GetVisible());
    // Each panel takes 120 + 8 = 128, and the leading padding of 8 makes 392 in total. The page is
    // the group's height.
    EXPECT_EQ(bar->GetMax(), 8 + 3 * 128);
    EXPECT_EQ(bar->GetPageSize(), 200);
    EXPECT_EQ(first->GetWidth(), 300 - 2 * 8 - bar->GetWidth()) << "room for the bar";

    wheel(-120);
    // Turning the wheel towards the user raises the position, and the panels move up by the same
    // amount.
    EXPECT_EQ(bar->GetPosition(), 4);
    EXPECT_EQ(first->GetTop(), 8 - 4);
    wheel(120);
    EXPECT_EQ(first->GetTop(), 8);

    group->SetScrollPosition(1000);
    // The request for 1000 ends at 192, the position at which the last page just fits.
    EXPECT_EQ(group->GetScrollPosition(), 392 - 200) << "held at max - page size";
    EXPECT_EQ(first->GetTop(), 8 - 192);

    // With this setting one notch moves the panels by 20 pixels, where it was 4 before. The
    // position goes back to zero first, so that the full distance can be read from the top.
    group->SetMouseWheelDelta(10);
    group->SetScrollPosition(0);
    wheel(-120);
    EXPECT_EQ(first->GetTop(), 8 - 20);
}

// A thickness set from outside lasts until the group next updates its bar. The thickness is the
// width of an upright bar and the height of a lying one, so both are tried.
TEST_F(GroupPanels, TheScrollBarTakesItsThicknessBackOnEveryUpdate)
{
    TScrollBar* bar = group->ScrollBar();
    bar->SetWidth(30);
    group->AddPanel();
    EXPECT_EQ(bar->GetWidth(), 16);
    group->SetGroupStyle(gsHorizontal);
    bar->SetHeight(30);
    group->AddPanel();
    EXPECT_EQ(bar->GetHeight(), 16);
}

// Whether the group uses the wheel depends on its scroll bar. Without a visible bar the message
// must reach the form, otherwise the group would swallow it.
TEST_F(GroupPanels, WheelWithoutScrollBarGoesToTheParent)
{
    std::vector<int> formWheel;
    form->OnMouseWheel = [&](TObject*, TShiftState, int delta, POINT, bool& handled) {
        formWheel.push_back(delta);
        // Marks the message as dealt with, so that it goes no further than this handler.
        handled = true;
    };
    auto wheel = [&](int delta) {
        const POINT center = group->ClientToScreen({100, 100});
        SendMessageW(group->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(center.x, center.y));
    };
    TCustomAdvPanel* first = group->AddPanel();
    ASSERT_FALSE(group->ScrollBar()->GetVisible());
    wheel(-120);
    wheel(120);
    EXPECT_EQ(formWheel, (std::vector<int>{-120, 120})) << "the inherited handling passes it on";
    EXPECT_EQ(first->GetTop(), 8);

    // Two panels need 8 + 2 * 128 = 264, more than the height of 200, so the bar appears.
    group->AddPanel();
    ASSERT_TRUE(group->ScrollBar()->GetVisible());
    wheel(-120);
    EXPECT_EQ(formWheel.size(), 2u) << "a group with a shown bar keeps the wheel";
    EXPECT_EQ(group->GetScrollPosition(), 4);
}

TEST_F(GroupPanels, HorizontalStyleScrollsSideways)
{
    // In this style the width is the extent that adds up. It is set on the template before panels
    // are made from it.
    group->GetDefaultPanel()->SetWidth(120);
    group->SetGroupStyle(gsHorizontal);
    group->AddPanel();
    EXPECT_FALSE(group->ScrollBar()->GetVisible()) << "8 + 120 + 8 fits in 300";
    group->AddPanel();
    group->AddPanel();
    TScrollBar* bar = group->ScrollBar();
    ASSERT_TRUE(bar->GetVisible());
    EXPECT_EQ(bar->GetKind(), sbHorizontal);
    EXPECT_EQ(bar->GetAlign(), alBottom);
    EXPECT_EQ(bar->GetHeight(), 16);
    EXPECT_EQ(bar->GetMax(), 8 + 3 * 128);
    EXPECT_EQ(bar->GetPageSize(), 300);
    EXPECT_EQ(bar->GetLargeChange(), 100);
    // Sorted, so that the check concerns the places taken and not which panel stands where.
    auto lefts = [&] {
        std::vector<int> all;
        for (int i = 0; i < group->PanelCount(); ++i)
            all.push_back(group->Panel(i)->GetLeft());
        std::sort(all.begin(), all.end());
        return all;
    };
    // Each left edge is one panel and one padding further on: steps of 120 + 8 = 128.
    EXPECT_EQ(lefts(), (std::vector<int>{8, 136, 264}));
    for (int i = 0; i < group->PanelCount(); ++i) {
        EXPECT_EQ(group->Panel(i)->GetTop(), 8);
        EXPECT_EQ(group->Panel(i)->GetHeight(), 200 - 2 * 8 - 16) << "room for the bar below";
    }

    const POINT center = group->ClientToScreen({100, 100});
    SendMessageW(group->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(center.x, center.y));
    EXPECT_EQ(bar->GetPosition(), 4);
    // The same notch as in the vertical style, but here it moves the panels to the left by 4.
    EXPECT_EQ(lefts(), (std::vector<int>{4, 132, 260}));
    group->SetScrollPosition(1000);
    EXPECT_EQ(group->GetScrollPosition(), 392 - 300) << "held at max - page size";
    // The position is held at 92, so the first panel ends up at 8 - 92 = -84, partly outside the
    // group.
    EXPECT_EQ(lefts(), (std::vector<int>{8 - 92, 136 - 92, 264 - 92}));

    // Back to columns: the bar turns upright on the right.
    group->SetScrollPosition(0);
    group->SetGroupStyle(gsVertical);
    // The same scroll bar object is turned rather than replaced, which is why the pointer taken
    // earlier can still be used.
    EXPECT_EQ(bar->GetKind(), sbVertical);
    EXPECT_EQ(bar->GetAlign(), alRight);
    EXPECT_EQ(bar->GetWidth(), 16);
}

} // namespace
