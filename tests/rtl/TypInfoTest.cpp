// Published properties found by name on instances of registered classes and
// their descendants, read and written with range checks.
#include <gtest/gtest.h>
#include "Classes.h"
#include "TypInfo.h"

namespace {

// The ordinals 0 to 2 are what the property functions read and write, and the registered value
// names must follow this order.
enum TShade { shLight, shMedium, shDark };
// Each ordinal is a bit position in the set's value: edLeft is 1, edTop 2, edRight 4 and edBottom
// 8.
enum TEdge { edLeft, edTop, edRight, edBottom };
using TEdges = Set<TEdge>;

// Offers one property of each kind the tests need: integer, enumeration, set, boolean, object and
// string. Every setter stores its value unchecked, so the refusals tested below come from the
// property functions.
class TGauge : public TPersistent {
public:
    int GetLevel() const { return level_; }
    void SetLevel(int v) { level_ = v; }
    TShade GetShade() const { return shade_; }
    void SetShade(TShade v) { shade_ = v; }
    TEdges GetEdges() const { return edges_; }
    void SetEdges(const TEdges& v) { edges_ = v; }
    bool GetFlat() const { return flat_; }
    void SetFlat(bool v) { flat_ = v; }
    TGauge* GetPartner() const { return partner_; }
    Byte GetOpacity() const { return opacity_; }
    void SetOpacity(Byte v) { opacity_ = v; }
    String GetCaption() const { return caption_; }
    void SetCaption(const String& v) { caption_ = v; }

    // Not owned. It is public because Partner is published with a getter alone, so a test assigns
    // it directly.
    TGauge* partner_ = nullptr;

private:
    int level_ = 0;
    TShade shade_ = shLight;
    TEdges edges_;
    bool flat_ = false;
    // Narrower than Level, so an integer property with a range of 0 to 255 can be tested as well.
    Byte opacity_ = 255;
    String caption_;
};

// Publishes Level again, as a percentage kept apart from the ancestor's value.
class TPercentGauge : public TGauge {
public:
    int GetPercent() const { return percent_; }
    void SetPercent(int v) { percent_ = v; }

private:
    // Kept apart from level_, and starts at 50 where that starts at 0, so a mix-up of the two
    // Level properties shows.
    int percent_ = 50;
};

// Publishes nothing and does not descend from TGauge. It stands for an object that a TGauge entry
// does not fit.
class TUnrelated : public TPersistent {};

// Registrations belong to the class, not to an instance, and outlast a single test. The fixture
// therefore makes them before each test and withdraws them after it, so that every test starts
// from the same set.
class TypInfo : public testing::Test {
protected:
    void SetUp() override
    {
        // Value names are matched by position: the third name of Shade belongs to ordinal 2, and
        // the second name of Edges to bit 1.
        RegisterPublishedProperties<TGauge>({
            IntegerProperty(L"Level", &TGauge::GetLevel, &TGauge::SetLevel),
            EnumProperty(L"Shade", &TGauge::GetShade, &TGauge::SetShade, {L"shLight", L"shMedium", L"shDark"}),
            SetProperty(L"Edges", &TGauge::GetEdges, &TGauge::SetEdges,
                        {L"edLeft", L"edTop", L"edRight", L"edBottom"}),
            BooleanProperty(L"Flat", &TGauge::GetFlat, &TGauge::SetFlat),
            ObjectProperty(L"Partner", &TGauge::GetPartner),
            IntegerProperty(L"Opacity", &TGauge::GetOpacity, &TGauge::SetOpacity),
            StringProperty(L"Caption", &TGauge::GetCaption, &TGauge::SetCaption),
        });
        // Only Level is listed here. The other names are found through the ancestor's
        // registration.
        RegisterPublishedProperties<TPercentGauge>({
            IntegerProperty(L"Level", &TPercentGauge::GetPercent, &TPercentGauge::SetPercent),
        });
    }
    void TearDown() override
    {
        // One test has already withdrawn this class itself, so withdrawing it a second time must
        // do no harm.
        UnregisterPublishedProperties<TPercentGauge>();
        UnregisterPublishedProperties<TGauge>();
    }
    TOwned<TGauge> gauge{New<TGauge>()};
    TOwned<TPercentGauge> percent{New<TPercentGauge>()};
};

TEST_F(TypInfo, FindsPropertiesOnTheClassAndItsDescendants)
{
    TOwned<TUnrelated> other(New<TUnrelated>());
    struct Case {
        TObject* instance;
        const wchar_t* name;
        bool found;
    } cases[] = {
        {gauge.get(), L"Shade", true},   {gauge.get(), L"sHADE", true},  {percent.get(), L"Shade", true},
        {gauge.get(), L"Percent", false}, {other.get(), L"Shade", false}, {nullptr, L"Shade", false},
        {gauge.get(), L"", false},
    };
    // Property names ignore case, a descendant finds its ancestor's names, and a null instance or
    // an empty name is simply not found.
    for (const Case& c : cases)
        EXPECT_EQ(IsPublishedProp(c.instance, c.name), c.found) << c.name;

    // A descendant's own Level hides the ancestor's.
    SetOrdProp(percent.get(), GetPropInfo(percent.get(), L"Level"), 80);
    // The 80 went to percent_ through the descendant's entry, while the inherited level_ kept its
    // 0.
    EXPECT_EQ(percent->GetPercent(), 80);
    EXPECT_EQ(percent->GetLevel(), 0);
    SetOrdProp(gauge.get(), GetPropInfo(gauge.get(), L"Level"), -7);
    EXPECT_EQ(gauge->GetLevel(), -7);

    // With this entry gone, Level leads to the ancestor's getter. It reads level_, still 0, and
    // not percent_, which holds 80.
    UnregisterPublishedProperties<TPercentGauge>();
    EXPECT_EQ(GetOrdProp(percent.get(), GetPropInfo(percent.get(), L"Level")), 0)
        << "without its own entry the descendant shows the ancestor's property";
}

TEST_F(TypInfo, OrdinalKindsReadAndWrite)
{
    gauge->SetShade(shDark);
    gauge->SetEdges({edTop, edBottom});
    gauge->SetFlat(true);
    EXPECT_EQ(GetOrdProp(gauge.get(), GetPropInfo(gauge.get(), L"Shade")), 2);
    // edTop is bit 1 and edBottom bit 3, so the value is 2 + 8 = 10.
    EXPECT_EQ(GetOrdProp(gauge.get(), GetPropInfo(gauge.get(), L"Edges")), 0b1010);
    EXPECT_EQ(GetOrdProp(gauge.get(), GetPropInfo(gauge.get(), L"Flat")), 1);

    SetOrdProp(gauge.get(), GetPropInfo(gauge.get(), L"Shade"), shMedium);
    // Bits 0 and 2 are set, which the setter receives as edLeft and edRight.
    SetOrdProp(gauge.get(), GetPropInfo(gauge.get(), L"Edges"), 0b0101);
    SetOrdProp(gauge.get(), GetPropInfo(gauge.get(), L"Flat"), 0);
    EXPECT_EQ(gauge->GetShade(), shMedium);
    EXPECT_EQ(gauge->GetEdges(), TEdges({edLeft, edRight}));
    EXPECT_FALSE(gauge->GetFlat());

    const TPropInfo* shade = GetPropInfo(gauge.get(), L"Shade");
    EXPECT_EQ(GetEnumName(shade, 1), L"shMedium");
    // Shade has the ordinals 0 to 2. One past either end gives an empty name, not an error.
    EXPECT_EQ(GetEnumName(shade, 3), L"");
    EXPECT_EQ(GetEnumName(shade, -1), L"");
    EXPECT_EQ(GetEnumValue(shade, L"shDark"), 2);
    EXPECT_EQ(GetEnumValue(shade, L"shdark"), -1) << "value names compare exactly";
    // The boolean was registered without value names, yet it answers to "True" as an enumeration
    // would.
    EXPECT_EQ(GetEnumValue(GetPropInfo(gauge.get(), L"Flat"), L"True"), 1);
}

TEST_F(TypInfo, ValuesOutsideThePropertyAreRefused)
{
    // Most values lie just outside their range: 3 follows shDark, 0b10000 sets a fifth edge, and 1
    // << 31 is one more than an int holds. The field is Int64 so that nothing is cut off before
    // the check.
    struct Case {
        const wchar_t* name;
        Int64 value;
    } cases[] = {
        {L"Shade", 3}, {L"Shade", -1}, {L"Flat", 2}, {L"Edges", 0b10000}, {L"Edges", -1},
        {L"Opacity", 256}, {L"Opacity", -1}, {L"Level", Int64(1) << 31},
    };
    for (const Case& c : cases)
        EXPECT_THROW(SetOrdProp(gauge.get(), GetPropInfo(gauge.get(), c.name), c.value), ERangeError)
            << c.name << " " << c.value;
    // A refused write must not reach the setter, so the values are still those the gauge was
    // created with.
    EXPECT_EQ(gauge->GetShade(), shLight);
    EXPECT_EQ(gauge->GetOpacity(), 255);
    EXPECT_TRUE(gauge->GetEdges().Empty());
}

TEST_F(TypInfo, ObjectPropertiesAndWrongKinds)
{
    // The partner is a descendant of the declared type; reading the property must give back the
    // same object.
    gauge->partner_ = percent.get();
    const TPropInfo* partner = GetPropInfo(gauge.get(), L"Partner");
    EXPECT_EQ(GetObjectProp(gauge.get(), partner), percent.get());
    EXPECT_THROW(GetOrdProp(gauge.get(), partner), EPropertyError);
    // Even 0 is refused: an object property cannot be cleared by writing an ordinal to it.
    EXPECT_THROW(SetOrdProp(gauge.get(), partner, 0), EPropertyError);
    EXPECT_THROW(GetObjectProp(gauge.get(), GetPropInfo(gauge.get(), L"Level")), EPropertyError);
    // An entry used on an object of another class is refused, not misread.
    TOwned<TUnrelated> other(New<TUnrelated>());
    EXPECT_THROW(GetOrdProp(other.get(), GetPropInfo(gauge.get(), L"Level")), EPropertyError);
}

TEST_F(TypInfo, StringPropertiesReadAndWriteAndAreNoOrdinals)
{
    // The name differs in case and the instance is a descendant, so this one lookup relies on both
    // rules. The entry found is the one registered for TGauge.
    const TPropInfo* caption = GetPropInfo(percent.get(), L"caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Kind, tkUString);
    // Characters beyond ASCII show that the text passes through the setter and the getter
    // unchanged.
    SetStrProp(percent.get(), caption, L"Gr\u00F6\u00DFe");
    EXPECT_EQ(percent->GetCaption(), L"Gr\u00F6\u00DFe");
    EXPECT_EQ(GetStrProp(percent.get(), caption), L"Gr\u00F6\u00DFe");
    EXPECT_THROW(GetOrdProp(percent.get(), caption), EPropertyError);
    EXPECT_THROW(GetStrProp(gauge.get(), GetPropInfo(gauge.get(), L"Level")), EPropertyError);
    EXPECT_THROW(SetStrProp(gauge.get(), GetPropInfo(gauge.get(), L"Partner"), L"x"), EPropertyError);
    TOwned<TUnrelated> other(New<TUnrelated>());
    // The entry came from a gauge. Its getter must not run on an object that is not one.
    EXPECT_THROW(GetStrProp(other.get(), caption), EPropertyError);
}

} // namespace

namespace {

// A class with an event published by name.
class TClicker : public TPersistent {
public:
    // Count is passed by reference, so a handler can change the caller's variable. The event is
    // published as the member itself, without a getter or setter.
    std::function<void(TObject* Sender, int& Count)> OnClick;
};

} // namespace

// Handlers travel in both directions inside std::any. The type in the box has to be the event's
// own std::function type, while an empty box stands for an event without a handler.
TEST(TypInfoEvents, EventsReadAndWriteAsBoxedHandlers)
{
    RegisterPublishedProperties<TClicker>({MethodProperty(L"OnClick", &TClicker::OnClick)});
    TOwned<TClicker> clicker(New<TClicker>());
    const TPropInfo* info = GetPropInfo(clicker.get(), L"onclick");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Kind, tkMethod);
    // Empty event: an empty box.
    EXPECT_FALSE(GetMethodProp(clicker.get(), info).has_value());
    using THandler = std::function<void(TObject*, int&)>;
    // The lambda is wrapped first because std::any keeps the exact type it is given; a bare lambda
    // would be boxed as its own closure type.
    SetMethodProp(clicker.get(), info, THandler([](TObject*, int& Count) { Count += 2; }));
    ASSERT_TRUE(static_cast<bool>(clicker->OnClick));
    int count = 0;
    // Calls the member directly, so a count going from 0 to 2 shows that the boxed handler was
    // really stored in the object.
    clicker->OnClick(nullptr, count);
    EXPECT_EQ(count, 2);
    const std::any box = GetMethodProp(clicker.get(), info);
    // The pointer form of any_cast gives null for another type instead of throwing, so the check
    // fails cleanly.
    ASSERT_NE(std::any_cast<THandler>(&box), nullptr);
    // A handler of another type is refused and leaves the event as it was.
    EXPECT_THROW(SetMethodProp(clicker.get(), info, std::function<void()>([] {})), EPropertyError);
    EXPECT_TRUE(static_cast<bool>(clicker->OnClick));
    // An empty box clears it; an event is not an ordinal.
    SetMethodProp(clicker.get(), info, std::any());
    EXPECT_FALSE(static_cast<bool>(clicker->OnClick));
    EXPECT_THROW(GetOrdProp(clicker.get(), info), EPropertyError);
    // This test uses no fixture, so it withdraws its own registration.
    UnregisterPublishedProperties<TClicker>();
}
