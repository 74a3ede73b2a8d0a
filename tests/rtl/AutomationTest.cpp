// Late-bound automation against objects the platform provides.
#include <gtest/gtest.h>
#include "ComObj.h"
#include "TestComObject.h"
#include <vector>

namespace {

// SetUp runs before every TEST_F body and TearDown after it, even when a failed ASSERT ends the
// body early. The body's local variants are destroyed before TearDown, so they let go of their
// server objects while COM is still initialised.
class Automation : public testing::Test {
protected:
    void SetUp() override { ComObj_Initialize(); }
    void TearDown() override { ComObj_Finalize(); }
};

// Dimensions are numbered from 1 and the high bound is inclusive, hence the <= in the loop.
// Reading both bounds from the array means a low bound other than 0 works too, and a high bound
// below the low one yields an empty vector.
std::vector<String> Strings(const Variant& array)
{
    std::vector<String> out;
    for (int i = VarArrayLowBound(array, 1); i <= VarArrayHighBound(array, 1); ++i)
        out.push_back(VarArrayGet(array, {i}).ToString());
    return out;
}

} // namespace

TEST_F(Automation, DictionaryMethodsAndProperties)
{
    Variant dict = CreateOleObject(L"Scripting.Dictionary");
    ASSERT_TRUE(dict.IsDispatch());
    dict.OleProcedure(L"Add", {L"one", 1});
    // Cyrillic key and value show that text outside ASCII passes both ways unchanged.
    dict.OleProcedure(L"Add", {L"два", L"второй"});
    EXPECT_EQ(dict.OlePropertyGet(L"Count").ToInteger(), 2);
    EXPECT_EQ(dict.OlePropertyGet(L"Item", {L"два"}).ToString(), L"второй");
    EXPECT_TRUE(dict.OleFunction(L"Exists", {L"one"}).ToBool());
    EXPECT_FALSE(dict.OleFunction(L"Exists", {L"three"}).ToBool());

    // The new value comes before the index arguments, so this stores 2.5 under "one" in place of
    // the integer 1. The next two lines read that one double as a number and as text.
    dict.OlePropertySet(L"Item", 2.5, {L"one"});
    EXPECT_DOUBLE_EQ(dict.OlePropertyGet(L"Item", {L"one"}).ToDouble(), 2.5);
    EXPECT_EQ(dict.OlePropertyGet(L"Item", {L"one"}).ToString(), L"2.5");

    // The dictionary lists keys in the order they were added, and replacing the value of "one"
    // does not move it, so an exact sequence can be compared.
    EXPECT_EQ(Strings(dict.OleFunction(L"Keys")), (std::vector<String>{L"one", L"два"}));
    std::vector<String> walked;
    // Enumerating a dictionary hands out its keys, not the stored values, so the walk must match
    // Keys above.
    ForEachItem(dict, [&](const Variant& key) { walked.push_back(key.ToString()); });
    EXPECT_EQ(walked, (std::vector<String>{L"one", L"два"}));

    dict.OleProcedure(L"Remove", {L"one"});
    EXPECT_EQ(dict.OlePropertyGet(L"Count").ToInteger(), 1);
}

TEST_F(Automation, NamedArguments)
{
    Variant dict = CreateOleObject(L"Scripting.Dictionary");
    // The method takes Key and then Item. The arguments come in the opposite order here, so only
    // their names can put "key" and "value" in the right places.
    dict.Invoke(L"Add", DISPATCH_METHOD, {TOleArg(L"Item", L"value"), TOleArg(L"Key", L"key")});
    EXPECT_EQ(dict.OlePropertyGet(L"Item", {L"key"}).ToString(), L"value");
    // Positional and named arguments mix: "k2" has no name and fills the first parameter, Key,
    // while 7 goes to Item by name.
    dict.Invoke(L"Add", DISPATCH_METHOD, {TOleArg(L"k2"), TOleArg(L"Item", 7)});
    EXPECT_EQ(dict.OlePropertyGet(L"Item", {L"k2"}).ToInteger(), 7);
    EXPECT_THROW(dict.Invoke(L"Add", DISPATCH_METHOD, {TOleArg(L"Nope", 1)}), EOleError);
}

TEST_F(Automation, TwoDimensionalArraysTravelThroughTheServer)
{
    // Bounds come in low, high pairs, one pair per dimension: {0, 2, 0, 1} makes three rows and
    // two columns. VT_VARIANT lets each element have its own type.
    Variant block = VarArrayCreate({0, 2, 0, 1}, VT_VARIANT);
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 1; ++c)
            VarArrayPut(block, Format(L"r%dc%d", {r, c}), {r, c});
    // This replaces the text "r2c1" with an integer, so the array that travels holds mixed element
    // types.
    VarArrayPut(block, 42, {2, 1});

    Variant dict = CreateOleObject(L"Scripting.Dictionary");
    // The key does not exist yet, and setting Item for an unknown key adds it. The checks below
    // read the array the server returns, not block.
    dict.OlePropertySet(L"Item", Variant::ByRef(block), {L"block"});
    Variant back = dict.OlePropertyGet(L"Item", {L"block"});
    ASSERT_TRUE(back.IsArray());
    EXPECT_EQ(VarArrayDimCount(back), 2);
    EXPECT_EQ(VarArrayLowBound(back, 1), 0);
    EXPECT_EQ(VarArrayHighBound(back, 1), 2);
    EXPECT_EQ(VarArrayHighBound(back, 2), 1);
    EXPECT_EQ(VarArrayGet(back, {1, 0}).ToString(), L"r1c0");
    EXPECT_EQ(VarArrayGet(back, {0, 1}).ToString(), L"r0c1");
    EXPECT_EQ(VarArrayGet(back, {2, 1}).ToInteger(), 42);
    // Row 3 is past the high bound 2, and the next line gives one index for two dimensions. Both
    // must raise an error rather than read some other element.
    EXPECT_THROW(VarArrayGet(back, {3, 0}), EVariantError);
    EXPECT_THROW(VarArrayGet(back, {0}), EVariantError);

    // This array starts at 1 and has a fixed element type, so the text "12" put into it must be
    // converted to an integer on the way in.
    Variant numbers = VarArrayCreate({1, 3}, VT_I4);
    VarArrayPut(numbers, L"12", {2});
    EXPECT_EQ(VarArrayGet(numbers, {2}).ToInteger(), 12);
    // Element 1 was never written, yet it reports the array's element type instead of an empty
    // variant.
    EXPECT_EQ(VarArrayGet(numbers, {1}).VarType(), VT_I4);
}

TEST_F(Automation, ServerErrorsBecomeOleExceptions)
{
    Variant dict = CreateOleObject(L"Scripting.Dictionary");
    dict.OleProcedure(L"Add", {L"k", 1});
    try {
        dict.OleProcedure(L"Add", {L"k", 2});
        ADD_FAILURE() << "a duplicate key must fail";
    } catch (const EOleException& e) {
        // The server's own code for "key already exists".
        EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode), 0x800A01C9u);
        // Only the presence of some text is checked, since the wording is not fixed here.
        EXPECT_FALSE(e.Message().empty());
    }

    // A script raising its own error number through the script host.
    Variant script = CreateOleObject(L"MSScriptControl.ScriptControl");
    script.OlePropertySet(L"Language", L"VBScript");
    EXPECT_EQ(script.OleFunction(L"Eval", {L"6 * 7"}).ToInteger(), 42);
    try {
        script.OleProcedure(L"ExecuteStatement", {L"Err.Raise 1000"});
        ADD_FAILURE();
    } catch (const EOleException& e) {
        // The script's own number sits in the low word: 1000 is 0x3E8, which gives 0x800A03E8. The
        // cast is needed because an HRESULT is signed and would compare as a negative number.
        EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode), 0x800A03E8u);
    }
    try {
        dict.OleFunction(L"NoSuchMember");
        ADD_FAILURE();
    } catch (const EOleError& e) {
        EXPECT_EQ(e.Message(), L"Method 'NoSuchMember' not supported by automation object");
    }
    EXPECT_THROW(CreateOleObject(L"No.Such.ProgID"), EOleSysError);
    // A variant holding an integer has no object to call, so the error is about the variant, not
    // about OLE.
    EXPECT_THROW(Variant(5).OleFunction(L"Anything"), EVariantError);
}

namespace {

// The platform's servers here report errors by code only; this one gives a
// description and source the way other servers do, one of them filled in
// late through the deferred callback.
class TDescribingServer : public TTestComObject<IDispatch> {
public:
    // Reporting no type information leaves GetIDsOfNames as the way to find a member.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Only the first name decides the result, because it is the member's name and the names after
    // it belong to arguments. "Fail" becomes 1 and "FailLate" becomes 2, the ids Invoke tells
    // apart.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        for (UINT i = 0; i < count; ++i)
            ids[i] = String(names[i]) == L"Fail" ? 1 : String(names[i]) == L"FailLate" ? 2 : DISPID_UNKNOWN;
        return ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO* info,
                                     UINT*) override
    {
        *info = EXCEPINFO{};
        // The record was cleared just before, so wCode stays zero and scode alone carries the
        // error.
        info->scode = 0x80040123;
        if (id == 2) {
            // Description and source stay null on this path. The caller has to run the callback
            // before it reads the text.
            info->pfnDeferredFillIn = FillIn;
        } else {
            // Both strings pass to the caller, who must free them. The two trailing spaces are
            // deliberate: the test expects a message without them.
            info->bstrDescription = SysAllocString(L"The workbook is read-only.  ");
            info->bstrSource = SysAllocString(L"Spreadsheet");
        }
        // This result tells the caller that the details are in the EXCEPINFO.
        return DISP_E_EXCEPTION;
    }

private:
    static HRESULT WINAPI FillIn(EXCEPINFO* e)
    {
        e->bstrDescription = SysAllocString(L"Лист не найден");
        return S_OK;
    }
};

} // namespace

TEST_F(Automation, ServerDescriptionsAndSourcesAreKept)
{
    // The server lives on the stack and is declared before the variant, so the variant is
    // destroyed first and never outlasts the object it points to.
    TDescribingServer server;
    Variant object(static_cast<IDispatch*>(&server));
    try {
        object.OleProcedure(L"Fail");
        ADD_FAILURE();
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Message(), L"The workbook is read-only.");
        EXPECT_EQ(e.Source, L"Spreadsheet");
        EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode), 0x80040123u);
    }
    try {
        object.OleProcedure(L"FailLate");
        ADD_FAILURE();
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Message(), L"Лист не найден");
    }
}

TEST_F(Automation, ActiveObjectsAreFoundByProgID)
{
    // Nothing is registered as active for this class yet, so the lookup has to fail. This holds
    // only while no other running program has registered one.
    EXPECT_THROW(GetActiveOleObject(L"Scripting.Dictionary"), EOleSysError);
    Variant dict = CreateOleObject(L"Scripting.Dictionary");
    // The marker identifies this very object: a newly created dictionary would not contain it.
    dict.OleProcedure(L"Add", {L"marker", L"registered"});
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"Scripting.Dictionary", &clsid), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(dict.ToDispatch(), clsid, ACTIVEOBJECT_STRONG, &cookie), S_OK);
    Variant found = GetActiveOleObject(L"Scripting.Dictionary");
    EXPECT_EQ(found.OlePropertyGet(L"Item", {L"marker"}).ToString(), L"registered");
    // A strong registration keeps its own reference to the dictionary, so it must be revoked with
    // its cookie before COM is shut down.
    RevokeActiveObject(cookie, nullptr);
}

// Plain TEST without the fixture: these conversions run without this test calling
// ComObj_Initialize.
TEST(Variants, ConversionsAndTexts)
{
    EXPECT_EQ(Variant().ToString(), L"");
    EXPECT_EQ(Variant::Null().ToString(), L"");
    EXPECT_TRUE(VarIsNull(Variant::Null()));
    EXPECT_TRUE(VarIsEmpty(Unassigned));
    EXPECT_EQ(Variant(true).ToString(), L"True");
    EXPECT_EQ(Variant(L"17").ToInteger(), 17);
    EXPECT_EQ(Variant(12).ToString(), L"12");
    // 1 shifted left by 40 does not fit in 32 bits, so a narrower step anywhere on the way would
    // lose it.
    EXPECT_EQ(Variant(Int64(1) << 40).ToInt64(), Int64(1) << 40);
    EXPECT_TRUE(Variant(L"True").ToBool());
    EXPECT_DOUBLE_EQ(Variant::FromDateTime(45000.5).ToDateTime(), 45000.5);
    try {
        Variant(L"abc").ToInteger();
        ADD_FAILURE();
    } catch (const EVariantError& e) {
        // The message names the source and target types and leaves out the text "abc" itself.
        EXPECT_EQ(e.Message(), L"Could not convert variant of type (OleStr) into type (Integer)");
    }
    Variant a = L"text";
    Variant b = a;
    a = 5;
    EXPECT_EQ(b.ToString(), L"text") << "copies are independent";
}
