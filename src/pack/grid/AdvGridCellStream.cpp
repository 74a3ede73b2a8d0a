// The binary cell stream: a header record, then per cell a cell record, its
// properties, its graphic and the graphic's picture or list, each record one
// component image of the class library's streaming. Files, the clipboard
// and drag and drop all carry it.
#include "AdvGrid.h"
#include "UndoSequence.h"
#include "PixelLimit.h"
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

namespace {

// The largest column and row a cell record can address.
constexpr int MaxStreamIndex = std::numeric_limits<Word>::max();

// The position of a name in these tables is the value of its enumerator, and the name itself is
// what lands in the stream. Reordering a table maps values to wrong names, and renaming an entry
// makes streams that carry the former name fail in IdentValue. A new enumerator needs its name at
// the matching place.
const wchar_t* const CellTypeNames[] = {
    L"ctBitmap", L"ctIcon", L"ctNone", L"ctImageList", L"ctCheckBox", L"ctDataCheckBox", L"ctRotated",
    L"ctDataImage", L"ctNode", L"ctRadio", L"ctEmpty", L"ctImages", L"ctPicture", L"ctFilePicture", L"ctValue",
    L"ctProgress", L"ctComment", L"ctButton", L"ctBitButton", L"ctVirtCheckBox", L"ctRowCheckBox",
    L"ctProgressPie", L"ctSummary", L"ctRangeIndicator", L"ctXPProgress", L"ctInterface", L"ctScrollbar",
    L"ctRadioButton", L"ctBalloon", L"ctShape", L"ctRating", L"ctTriStateCheckBox", L"ctExpand"};
const wchar_t* const CellHAlignNames[] = {L"haLeft", L"haRight", L"haCenter", L"haBeforeText", L"haAfterText",
                                          L"haFull"};
const wchar_t* const CellVAlignNames[] = {L"vaTop", L"vaBottom", L"vaCenter", L"vaUnderText", L"vaAboveText",
                                          L"vaFull"};
const wchar_t* const CheckBoxStateNames[] = {L"cbUnchecked", L"cbChecked", L"cbGrayed"};
const wchar_t* const AlignmentNames[] = {L"taLeftJustify", L"taRightJustify", L"taCenter"};
const wchar_t* const VAlignmentNames[] = {L"vtaTop", L"vtaCenter", L"vtaBottom"};
const wchar_t* const BrushStyleNames[] = {L"bsSolid", L"bsClear", L"bsHorizontal", L"bsVertical",
                                          L"bsFDiagonal", L"bsBDiagonal", L"bsCross", L"bsDiagCross"};
const wchar_t* const FontStyleNames[] = {L"fsBold", L"fsItalic", L"fsUnderline", L"fsStrikeOut"};
const wchar_t* const GradientDirectionNames[] = {L"GradientVertical", L"GradientHorizontal"};
const wchar_t* const EditorTypeNames[] = {
    L"edNormal", L"edSpinEdit", L"edComboEdit", L"edComboList", L"edEditBtn", L"edCheckBox", L"edDateEdit",
    L"edDateEditUpDown", L"edTimeEdit", L"edButton", L"edDataCheckBox", L"edNumeric", L"edPositiveNumeric",
    L"edFloat", L"edCapital", L"edMixedCase", L"edPassword", L"edUnitEditBtn", L"edLowerCase", L"edUpperCase",
    L"edFloatSpinEdit", L"edTimeSpinEdit", L"edDateSpinEdit", L"edNumericEditBtn", L"edFloatEditBtn",
    L"edCustom", L"edRichEdit", L"edNone", L"edDateTimeEdit", L"edValidChars", L"edTrackbarDropDown",
    L"edMemoDropDown", L"edCalculatorDropDown", L"edTimePickerDropDown", L"edDetailDropDown",
    L"edGridDropDown", L"edColorPickerDropDown", L"edImagePickerDropDown", L"edAdvGridDropDown",
    L"edControlDropDown", L"edPositiveFloat", L"edNumericUnitEditBtn", L"edFloatUnitEditBtn",
    L"edMaskEditBtn"};
// The asserts tie the length of these two tables to the last enumerator, so an enumerator added
// before it without a name stops the build. They compare lengths only; the order is up to whoever
// edits the tables.
static_assert(std::size(CellTypeNames) == ctExpand + 1);
static_assert(std::size(EditorTypeNames) == edMaskEditBtn + 1);

using Names = std::span<const wchar_t* const>;

// Turns a name from the stream back into its position in the table. The comparison is exact,
// including case, and an unknown name raises, so the callers that cast the result to an enum get a
// value that has an entry in the table.
int IdentValue(Names names, const String& ident)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (ident == names[i])
            return static_cast<int>(i);
    throw EReadError(L"Invalid property value " + ident);
}

// --- writing one component image ------------------------------------------------------

// A stream of many small writes (a few bytes per value, a dozen values per
// cell) collects them here and hands its target large blocks. What is
// collected reaches the target at Flush, and not when something raises.
class TBufferedWriteStream : public TStream {
public:
    // The target is only borrowed and must outlive this object. Nothing flushes on destruction, so
    // the owner has to call Flush when all is written.
    explicit TBufferedWriteStream(TStream* Target) : target_(Target) { buffer_.reserve(Block); }
    // The stream only takes data; a read yields no bytes.
    int Read(void*, int) override { return 0; }
    int Write(const void* Buffer, int Count) override
    {
        const auto* bytes = static_cast<const Byte*>(Buffer);
        buffer_.insert(buffer_.end(), bytes, bytes + Count);
        // The limit is tested after the append, so one write is never split: 65,530 collected
        // bytes and 10 more give 65,540, which go out as a single block.
        if (buffer_.size() >= Block)
            Flush();
        return Count;
    }
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override
    {
        // The collected bytes come before the position asked for, so the target must have them
        // before it moves or reports where it stands.
        Flush();
        return target_->Seek(Offset, Origin);
    }
    void Flush()
    {
        if (buffer_.empty())
            return;
        target_->WriteBuffer(buffer_.data(), static_cast<Int64>(buffer_.size()));
        // Reached only when the target took the whole block. Clearing keeps the reserved memory
        // for the next one.
        buffer_.clear();
    }

private:
    static constexpr std::size_t Block = 64 * 1024;
    TStream* target_;
    std::vector<Byte> buffer_;
};

// Writes one record. The constructor puts out signature, class name and an empty component name,
// the property methods follow in any number, and End closes the record, after which nothing more
// may be written through it. Callers give each writer its own scope, so that one is gone before
// the next starts on the same stream.
class RecordWriter {
public:
    RecordWriter(TStream* Stream, const wchar_t* ClassName) : w_(Stream)
    {
        w_.WriteSignature();
        w_.WriteStr(ClassName);
        w_.WriteStr(String()); // the component name
    }
    // The end of the properties and of the (empty) list of children.
    void End()
    {
        // Two marks, one for the property list and one for the list of children; ReadRecord
        // insists on finding both in a row.
        w_.WriteListEnd();
        w_.WriteListEnd();
    }

    // Ordinal and Boolean values are always written; empty texts, zero
    // floats and empty data are not.
    void Integer(const String& Name, Int64 Value)
    {
        w_.WritePropName(Name);
        w_.WriteInteger(Value);
    }
    void Boolean(const String& Name, bool Value)
    {
        w_.WritePropName(Name);
        w_.WriteBoolean(Value);
    }
    void Ident(const String& Name, const String& Value)
    {
        w_.WritePropName(Name);
        w_.WriteIdent(Value);
    }
    void Color(const String& Name, TColor Value)
    {
        String ident;
        // A colour with a name is written as that name, any other as its number. ReadColor tells
        // the two apart by the type of the value.
        if (ColorToIdent(Value, ident))
            Ident(Name, ident);
        else
            Integer(Name, Value);
    }
    void Text(const String& Name, const String& Value)
    {
        // For an omitted text the reader gets no property and so makes no setter, which leaves the
        // receiving object's own value as it is.
        if (Value.empty())
            return;
        w_.WritePropName(Name);
        w_.WriteString(Value);
    }
    void Float(const String& Name, double Value)
    {
        // As with texts, the reading side then keeps the value its object already has.
        if (Value == 0)
            return;
        w_.WritePropName(Name);
        w_.WriteFloat(Value);
    }
    void Members(const String& Name, const std::vector<String>& Value)
    {
        w_.WritePropName(Name);
        w_.WriteSet(Value);
    }
    void Binary(const String& Name, const std::vector<Byte>& Value)
    {
        if (Value.empty())
            return;
        w_.WritePropName(Name);
        w_.WriteBinary(Value.data(), static_cast<Int64>(Value.size()));
    }
    void Lines(const String& Name, TStrings* Value)
    {
        // The list is written even when it has no lines, as a begin mark directly followed by an
        // end mark.
        w_.WritePropName(Name);
        w_.WriteListBegin();
        for (int i = 0; i < Value->Count(); ++i)
            w_.WriteString(Value->Get(i));
        w_.WriteListEnd();
    }

private:
    TWriter w_;
};

// --- reading one component image ----------------------------------------------------

// Reads the image of ClassName, handing each property to Read, which answers
// false for a property its class does not have. Every failure inside a
// property names the record and the property.
void ReadRecord(TReader& r, const wchar_t* ClassName, const std::function<bool(const String&, TReader&)>& Read)
{
    // The order of the reads mirrors the RecordWriter constructor: signature, class name,
    // component name. A record of another class raises here, which also catches a stream whose
    // records are out of step.
    r.ReadSignature();
    const String found = r.ReadStr();
    if (found != ClassName)
        throw EReadError(L"Invalid stream format: " + found + L" where " + ClassName + L" belongs");
    r.ReadStr(); // the component name
    while (!r.EndOfList()) {
        const String name = r.ReadPropName();
        try {
            // Read has to consume exactly the value of the property it accepts, because the next
            // name is expected right behind it.
            if (!Read(name, r))
                throw EReadError(L"Property does not exist");
        } catch (const Exception& e) {
            // The error for an unknown property is raised inside the try as well, so it too comes
            // out with the record and property in front.
            throw EReadError(L"Error reading " + found + L"." + name + L": " + e.Message());
        }
    }
    r.ReadListEnd();
    // The second list would hold child components. Records here have none, so anything but its end
    // mark is an error.
    if (!r.EndOfList())
        throw EReadError(L"Invalid stream format: " + found + L" has children");
    r.ReadListEnd();
}

// Both bounds are allowed values. A number outside them raises, so it is not cut down to fit.
Integer ReadIntegerIn(TReader& r, Integer Low, Integer High)
{
    const Integer value = r.ReadInteger();
    if (value < Low || value > High)
        throw EReadError(L"Invalid property value " + IntToStr(value));
    return value;
}

TColor ReadColor(TReader& r)
{
    // The type of the waiting value decides: an identifier must be a known colour name, anything
    // else is read as a number.
    if (r.NextValue() == vaIdent) {
        const String ident = r.ReadIdent();
        TColor color = 0;
        if (!IdentToColor(ident, color))
            throw EReadError(L"Invalid property value " + ident);
        return color;
    }
    return r.ReadInteger();
}

// --- property tables ------------------------------------------------------------------

// One published property of a record: how to write it from an object, and
// how to read its value into a setter to be applied later.
template <class Obj>
struct Field {
    // The bare name, without the record's prefix; WriteFields and ReadField add or strip that.
    const wchar_t* name;
    // Receives the full name, prefix included, and writes name and value from the object.
    std::function<void(RecordWriter&, const String&, Obj&)> write;
    // Works in two steps: it consumes the value from the reader at once and returns a function
    // that stores it in an object later. A faulty value is thus found while no target object has
    // been touched.
    std::function<std::function<void(Obj&)>(TReader&)> read;
};

// Value is deduced from the setter alone, as the type of v takes no part in deduction. Stripping
// const and reference from it makes the closure hold its own copy: for a setter taking const
// String& it stores a String and not a reference to a temporary that is gone when the setter runs.
template <class Obj, class Value>
std::function<void(Obj&)> Setter(void (Obj::*set)(Value), std::remove_cvref_t<Value> v)
{
    return [set, v](Obj& o) { (o.*set)(v); };
}

template <class Obj>
Field<Obj> BooleanField(const wchar_t* name, bool (Obj::*get)() const, void (Obj::*set)(bool))
{
    return {name, [get](RecordWriter& w, const String& n, Obj& o) { w.Boolean(n, (o.*get)()); },
            [set](TReader& r) { return Setter(set, r.ReadBoolean()); }};
}

// Getter and setter must agree on V, and the number read is cast to that type when the closure is
// made.
template <class Obj, class V>
Field<Obj> IntegerField(const wchar_t* name, V (Obj::*get)() const, void (Obj::*set)(V))
{
    return {name, [get](RecordWriter& w, const String& n, Obj& o) { w.Integer(n, (o.*get)()); },
            [set](TReader& r) { return Setter(set, static_cast<V>(r.ReadInteger())); }};
}

// Writing uses the getter's value as an index into names, so the table must reach up to the
// highest value the property can take. Reading goes the other way through IdentValue.
template <class Obj, class E>
Field<Obj> EnumField(const wchar_t* name, E (Obj::*get)() const, void (Obj::*set)(E), Names names)
{
    return {name, [get, names](RecordWriter& w, const String& n, Obj& o) { w.Ident(n, names[(o.*get)()]); },
            [set, names](TReader& r) { return Setter(set, static_cast<E>(IdentValue(names, r.ReadIdent()))); }};
}

template <class Obj>
Field<Obj> ColorField(const wchar_t* name, TColor (Obj::*get)() const, void (Obj::*set)(TColor))
{
    return {name, [get](RecordWriter& w, const String& n, Obj& o) { w.Color(n, (o.*get)()); },
            [set](TReader& r) { return Setter(set, ReadColor(r)); }};
}

template <class Obj>
Field<Obj> TextField(const wchar_t* name, const String& (Obj::*get)() const, void (Obj::*set)(const String&))
{
    return {name, [get](RecordWriter& w, const String& n, Obj& o) { w.Text(n, (o.*get)()); },
            [set](TReader& r) { return Setter(set, r.ReadString()); }};
}

template <class Obj>
Field<Obj> FloatField(const wchar_t* name, double (Obj::*get)() const, void (Obj::*set)(double))
{
    return {name, [get](RecordWriter& w, const String& n, Obj& o) { w.Float(n, (o.*get)()); },
            [set](TReader& r) { return Setter(set, r.ReadFloat()); }};
}

// The font style is a set and travels as the names of its members: bold with underline becomes the
// two names fsBold and fsUnderline, and a plain font an empty set.
Field<TCellProperties> FontStyleField()
{
    return {L"FontStyle",
            [](RecordWriter& w, const String& n, TCellProperties& o) {
                std::vector<String> members;
                // Relies on the styles running without a gap from fsBold to fsStrikeOut, in the
                // order of FontStyleNames.
                for (int i = fsBold; i <= fsStrikeOut; ++i)
                    if (o.GetFontStyle().Contains(static_cast<TFontStyle>(i)))
                        members.push_back(FontStyleNames[i]);
                w.Members(n, members);
            },
            [](TReader& r) {
                // Starts empty and is stored as a whole, so styles the stream does not list are
                // switched off in the cell.
                TFontStyles style;
                for (const String& member : r.ReadSet())
                    style.Include(static_cast<TFontStyle>(IdentValue(FontStyleNames, member)));
                return Setter(&TCellProperties::SetFontStyle, style);
            }};
}

// The stored properties of a cell, in stream order. A control placed in the
// cell is not carried: it belongs to the window it was made in.
const std::vector<Field<TCellProperties>>& CellPropertyFields()
{
    using P = TCellProperties;
    // Built on the first call and shared by reading and writing, so one entry covers both
    // directions. The reader finds entries by name, and setters later run in the order the stream
    // had them. CellObject goes out as a plain number; LoadBinStreamAt decides whether the
    // receiving cell may keep it.
    static const std::vector<Field<P>> fields = {
        BooleanField(L"IsBaseCell", &P::GetIsBaseCell, &P::SetIsBaseCell),
        IntegerField(L"CellSpanX", &P::GetCellSpanX, &P::SetCellSpanX),
        IntegerField(L"CellSpanY", &P::GetCellSpanY, &P::SetCellSpanY),
        EnumField(L"Alignment", &P::GetAlignment, &P::SetAlignment, AlignmentNames),
        ColorField(L"BorderColor", &P::GetBorderColor, &P::SetBorderColor),
        IntegerField(L"BorderWidth", &P::GetBorderWidth, &P::SetBorderWidth),
        ColorField(L"BrushColor", &P::GetBrushColor, &P::SetBrushColor),
        ColorField(L"BrushColorTo", &P::GetBrushColorTo, &P::SetBrushColorTo),
        EnumField(L"BrushStyle", &P::GetBrushStyle, &P::SetBrushStyle, BrushStyleNames),
        {L"CellObject", [](RecordWriter& w, const String& n, P& o) { w.Integer(n, o.GetCellObject()); },
         [](TReader& r) { return Setter(&P::SetCellObject, static_cast<intptr_t>(r.ReadInt64())); }},
        ColorField(L"FontColor", &P::GetFontColor, &P::SetFontColor),
        TextField(L"FontName", &P::GetFontName, &P::SetFontName),
        IntegerField(L"FontSize", &P::GetFontSize, &P::SetFontSize),
        FontStyleField(),
        EnumField(L"Editor", &P::GetEditor, &P::SetEditor, EditorTypeNames),
        EnumField(L"GradientDirection", &P::GetGradientDirection, &P::SetGradientDirection, GradientDirectionNames),
        BooleanField(L"ReadOnly", &P::GetReadOnly, &P::SetReadOnly),
        EnumField(L"VAlignment", &P::GetVAlignment, &P::SetVAlignment, VAlignmentNames),
        BooleanField(L"WordWrap", &P::GetWordWrap, &P::SetWordWrap),
        IntegerField(L"NodeLevel", &P::GetNodeLevel, &P::SetNodeLevel),
    };
    return fields;
}

const std::vector<Field<TCellGraphic>>& CellGraphicFields()
{
    using G = TCellGraphic;
    // The comment and its colour have no entry of their own. SaveRectToBinStream carries them in
    // CellText and CellIndex under the type ctComment, and LoadBinStreamAt moves them back. The
    // picture or list is not here either, as it follows in a record of its own.
    static const std::vector<Field<G>> fields = {
        EnumField<G, TCellType>(L"CellType", &G::GetCellType, &G::SetCellType, CellTypeNames),
        EnumField<G, TCellVAlign>(L"CellVAlign", &G::GetCellVAlign, &G::SetCellVAlign, CellVAlignNames),
        EnumField<G, TCellHAlign>(L"CellHAlign", &G::GetCellHAlign, &G::SetCellHAlign, CellHAlignNames),
        IntegerField<G, int>(L"CellIndex", &G::GetCellIndex, &G::SetCellIndex),
        BooleanField<G>(L"CellTransparent", &G::GetCellTransparent, &G::SetCellTransparent),
        BooleanField<G>(L"CellCreated", &G::GetCellCreated, &G::SetCellCreated),
        BooleanField<G>(L"CellBoolean", &G::GetCellBoolean, &G::SetCellBoolean),
        EnumField<G, TCheckBoxState>(L"CellCheckBoxState", &G::GetCellCheckBoxState, &G::SetCellCheckBoxState,
                                     CheckBoxStateNames),
        IntegerField<G, int>(L"CellAngle", &G::GetCellAngle, &G::SetCellAngle),
        FloatField<G>(L"CellValue", &G::GetCellValue, &G::SetCellValue),
        IntegerField<G, int>(L"CellErrFrom", &G::GetCellErrFrom, &G::SetCellErrFrom),
        IntegerField<G, int>(L"CellErrLen", &G::GetCellErrLen, &G::SetCellErrLen),
        TextField<G>(L"CellText", &G::GetCellText, &G::SetCellText),
    };
    return fields;
}

template <class Obj>
void WriteFields(RecordWriter& w, const String& Prefix, const std::vector<Field<Obj>>& Fields, Obj& Object)
{
    // The table's order is the order in the stream, with every field offered; the writer methods
    // drop empty texts and zero floats by themselves.
    for (const Field<Obj>& field : Fields)
        field.write(w, Prefix + field.name, Object);
}

// Reads a property of the table under Prefix into Setters; false when the
// name is none of them.
template <class Obj>
bool ReadField(const String& Name, TReader& r, const String& Prefix, const std::vector<Field<Obj>>& Fields,
               std::vector<std::function<void(Obj&)>>& Setters)
{
    // A name shorter than the prefix compares unequal too, so it is turned down here and the
    // second comparison starts within the name.
    if (Name.compare(0, Prefix.size(), Prefix) != 0)
        return false;
    // For "CellProperties.WordWrap" the prefix takes 15 characters, and the rest, "WordWrap", is
    // looked up in the table.
    for (const Field<Obj>& field : Fields)
        if (Name.compare(Prefix.size(), String::npos, field.name) == 0) {
            // The value is consumed now and applied later. A property that appears twice leaves
            // two setters, and the later one has the last word.
            Setters.push_back(field.read(r));
            return true;
        }
    return false;
}

// --- the records ----------------------------------------------------------------------

const wchar_t* const HeaderClass = L"TGridPropIO";
// These class names are part of the stream format. ReadRecord compares them exactly, so a changed
// name makes streams written with the former one unreadable.
const wchar_t* const CellClass = L"TGridCellIO";
const wchar_t* const CellPropClass = L"TGridCellPropIO";
const wchar_t* const CellGraphicClass = L"TGridGraphicIO";
const wchar_t* const BitmapClass = L"TGridBMPIO";
const wchar_t* const IconClass = L"TGridIconIO";
const wchar_t* const PictureClass = L"TGridPicIO";
const wchar_t* const FilePictureClass = L"TGridFilePicIO";
const wchar_t* const StringsClass = L"TGridSLIO";
// Stands before each table property of the record; HasGraphic, in the same record, goes without
// it.
const String PropertiesPrefix = L"CellProperties.";
const String GraphicPrefix = L"CellGraphic.";

struct Header {
    // The counts are those of the saved rectangle, which can be smaller than the grid. Every
    // member has a default, since a header property may be absent.
    int ColCount = 0;
    int RowCount = 0;
    // Comma-separated sizes in pixels, the first belonging to the first saved column or row;
    // ReadSizes takes them apart.
    String ColWidths;
    String RowHeights;
    // Set when the rectangle covered the whole grid as far as it is saved. On loading it makes the
    // stream replace the grid and not land in it as a block.
    bool FullGrid = false;
    // The saving grid's window handle as a number, or 0 when it had no window. Loading only passes
    // it on to Prepare.
    Integer ID = 0;
};

// The picture or list that follows a graphic of this kind.
enum class Payload { None, Bitmap, Icon, Strings, ImageIndexes, Picture, FilePicture };

// The writer and the reader both ask this function whether a record follows the graphic and which
// one. A new kind with a payload must be handled here, in WritePayload and in ReadPayload
// together, or the records after it no longer line up.
Payload PayloadOf(TCellType Kind)
{
    switch (Kind) {
    case ctBitmap:
    case ctBitButton:
        return Payload::Bitmap;
    case ctIcon:
        return Payload::Icon;
    case ctRadio:
        return Payload::Strings;
    case ctImages:
        return Payload::ImageIndexes;
    case ctPicture:
        return Payload::Picture;
    case ctFilePicture:
        return Payload::FilePicture;
    default:
        return Payload::None;
    }
}

std::vector<Byte> BytesOf(const std::function<void(TStream*)>& Write)
{
    // Runs the writer against a memory stream and copies everything it holds, because the length
    // must be known before a binary property is written.
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    Write(m.get());
    const auto* data = static_cast<const Byte*>(m->Memory());
    return {data, data + m->GetSize()};
}

TOwned<TMemoryStream> StreamOf(const std::vector<Byte>& Bytes)
{
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    m->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    // Writing leaves the position at the end; without the step back a loader would find nothing to
    // read.
    m->SetPosition(0);
    return m;
}

void WritePayload(TStream* Stream, Payload Kind, TCellGraphic* Graphic)
{
    // One slot serves bitmaps, pictures and lists alike, so its class is tested before use. If it
    // is empty or holds another class, the record is still written, just without its data, because
    // the reader expects a record for this kind of graphic.
    TObject* slot = Graphic->GetCellBitmap();
    switch (Kind) {
    case Payload::None:
        return;
    case Payload::Bitmap: {
        RecordWriter w(Stream, BitmapClass);
        // A 32-bit size, then the BMP file, as a bitmap stores its data.
        if (auto* bitmap = dynamic_cast<TBitmap*>(slot); bitmap && !bitmap->GetEmpty()) {
            std::vector<Byte> file = BytesOf([bitmap](TStream* s) { bitmap->SaveToStream(s); });
            // A file of 58 bytes gives 62 bytes of data, the first four holding 58. ReadPayload
            // checks this size against what follows it.
            const auto size = static_cast<Integer>(file.size());
            std::vector<Byte> data(reinterpret_cast<const Byte*>(&size), reinterpret_cast<const Byte*>(&size + 1));
            data.insert(data.end(), file.begin(), file.end());
            w.Binary(L"Bitmap.Data", data);
        }
        w.End();
        return;
    }
    case Payload::Icon: {
        RecordWriter w(Stream, IconClass);
        // The icon sits in a member of its own and not in the slot, and its data goes out without
        // a size in front.
        if (TIcon* icon = Graphic->GetCellIcon(); icon && !icon->GetEmpty())
            w.Binary(L"Icon.Data", BytesOf([icon](TStream* s) { icon->SaveToStream(s); }));
        w.End();
        return;
    }
    case Payload::Strings:
    case Payload::ImageIndexes: {
        RecordWriter w(Stream, StringsClass);
        TOwned<TStringList> lines(New<TStringList>());
        if (auto* strings = dynamic_cast<TStrings*>(slot))
            lines->Assign(strings);
        else if (auto* indexes = dynamic_cast<TIntList*>(slot))
            lines->Add(indexes->GetStrValue());
        w.Lines(L"Strings.Strings", lines.get());
        w.End();
        return;
    }
    case Payload::Picture: {
        RecordWriter w(Stream, PictureClass);
        if (auto* picture = dynamic_cast<TPicture*>(slot); picture && picture->GetGraphic())
            w.Binary(L"Picture.Data", BytesOf([picture](TStream* s) { picture->WriteData(s); }));
        w.End();
        return;
    }
    case Payload::FilePicture: {
        RecordWriter w(Stream, FilePictureClass);
        // Only the file name and the size travel; the contents of the file are not put into the
        // stream.
        if (auto* picture = dynamic_cast<TFilePicture*>(slot)) {
            w.Text(L"Picture.Filename", picture->GetFilename());
            w.Integer(L"Picture.Width", picture->GetWidth());
            w.Integer(L"Picture.Height", picture->GetHeight());
        }
        w.End();
        return;
    }
    }
}

// --- a whole stream, read before the grid changes -------------------------------------

struct StreamCell {
    // The position in the grid that was saved. It is turned into a place in the receiving grid
    // only by target in LoadBinStreamAt.
    int Col = 0;
    int Row = 0;
    String Text;
    bool HasProp = false;
    // Values read but not yet applied; they run against the properties of the receiving cell once
    // the whole stream has been read.
    std::vector<std::function<void(TCellProperties&)>> Properties;
    // Owned here, like the slot and the icon, so a stream that fails halfway frees what was read
    // so far.
    TOwned<TCellGraphic> Graphic;
    TOwned<TObject> Slot; // bitmap, picture, file picture, string list or integer list
    TOwned<TIcon> Icon;
};

struct StreamImage {
    Header header;
    // In stream order, which the writer makes row by row from the left; the first entry then is
    // the top left cell of the saved rectangle. The owned members mean that cells can be moved but
    // not copied.
    std::vector<StreamCell> cells;
};

Header ReadHeader(TReader& r)
{
    // Absent properties keep their defaults. The counts may be one more than the largest index, as
    // cells 0 to 65,535 make 65,536.
    Header header;
    ReadRecord(r, HeaderClass, [&header](const String& name, TReader& r) {
        if (name == L"ColCount")
            header.ColCount = ReadIntegerIn(r, 0, MaxStreamIndex + 1);
        else if (name == L"RowCount")
            header.RowCount = ReadIntegerIn(r, 0, MaxStreamIndex + 1);
        else if (name == L"ColWidths")
            header.ColWidths = r.ReadString();
        else if (name == L"RowHeights")
            header.RowHeights = r.ReadString();
        else if (name == L"FullGrid")
            header.FullGrid = r.ReadBoolean();
        else if (name == L"ID")
            header.ID = r.ReadInteger();
        else
            return false;
        return true;
    });
    return header;
}

// The sizes of a comma-separated list; anything but non-negative whole
// numbers is an error.
std::vector<int> ReadSizes(const String& Text)
{
    std::vector<int> sizes;
    // No list means no sizes, so the receiving grid keeps the sizes it has.
    if (Text.empty())
        return sizes;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = Text.find(L',', start);
        const String item = Trim(Text.substr(start, comma == String::npos ? String::npos : comma - start));
        // "64, 20" gives 64 and 20, since each item is trimmed. An empty item, as in "64,,20" or
        // after a trailing comma, is no number and raises.
        const int size = StrToInt(item);
        if (size < 0)
            throw EReadError(L"Invalid size " + item + L" in the cell stream");
        sizes.push_back(size);
        if (comma == String::npos)
            return sizes;
        start = comma + 1;
    }
}

// Returns the object for the graphic's slot, which the caller then owns, or null when there is
// none. An icon comes back through Icon instead. While reading, the new object is held by an
// owner, so an error in the record frees it.
TObject* ReadPayload(TReader& r, Payload Kind, TOwned<TIcon>& Icon)
{
    switch (Kind) {
    case Payload::None:
        return nullptr;
    case Payload::Bitmap: {
        TOwned<TBitmap> bitmap(New<TBitmap>());
        // Set before the data is decoded and in force to the end of this block, so it covers the
        // loading inside the callback.
        TPixelLimitScope limit(MaxCellPicturePixels);
        ReadRecord(r, BitmapClass, [&bitmap](const String& name, TReader& r) {
            if (name != L"Bitmap.Data")
                return false;
            const std::vector<Byte> data = r.ReadBinary();
            // Stays at -1 when there are fewer than four bytes, and the test below then raises
            // before the subtraction could wrap around.
            Integer size = -1;
            if (data.size() >= sizeof size)
                std::memcpy(&size, data.data(), sizeof size);
            if (size < 0 || static_cast<std::size_t>(size) != data.size() - sizeof size)
                throw EReadError(L"Invalid bitmap data");
            // Hands the loader only the bytes after the size: of 62 bytes, the last 58.
            TOwned<TMemoryStream> file = StreamOf({data.begin() + sizeof size, data.end()});
            bitmap->LoadFromStream(file.get());
            return true;
        });
        return bitmap.release();
    }
    case Payload::Icon: {
        TOwned<TIcon> icon(New<TIcon>());
        TPixelLimitScope limit(MaxCellPicturePixels);
        ReadRecord(r, IconClass, [&icon](const String& name, TReader& r) {
            if (name != L"Icon.Data")
                return false;
            TOwned<TMemoryStream> file = StreamOf(r.ReadBinary());
            icon->LoadFromStream(file.get());
            return true;
        });
        Icon = std::move(icon);
        return nullptr;
    }
    case Payload::Strings:
    case Payload::ImageIndexes: {
        TOwned<TStringList> lines(New<TStringList>());
        ReadRecord(r, StringsClass, [&lines](const String& name, TReader& r) {
            if (name != L"Strings.Strings")
                return false;
            // If the property came twice, the second list would replace the first and not be added
            // to it.
            lines->Clear();
            r.ReadListBegin();
            while (!r.EndOfList())
                lines->Add(r.ReadString());
            r.ReadListEnd();
            return true;
        });
        if (Kind == Payload::Strings)
            return lines.release();
        // The cell position is only a placeholder here, as the final place is not known yet.
        // LoadBinStreamAt builds another list for the cell it lands in.
        TOwned<TIntList> indexes(New<TIntList>(0, 0));
        if (lines->Count() > 0)
            indexes->SetStrValue(lines->Get(0));
        return indexes.release();
    }
    case Payload::Picture: {
        TOwned<TPicture> picture(New<TPicture>());
        TPixelLimitScope limit(MaxCellPicturePixels);
        ReadRecord(r, PictureClass, [&picture](const String& name, TReader& r) {
            if (name != L"Picture.Data")
                return false;
            TOwned<TMemoryStream> data = StreamOf(r.ReadBinary());
            picture->ReadData(data.get());
            return true;
        });
        return picture.release();
    }
    case Payload::FilePicture: {
        TOwned<TFilePicture> picture(New<TFilePicture>());
        // Set ahead of the properties, so the mark is already there when the file name from the
        // stream is stored.
        picture->SetFromOutside(true);
        ReadRecord(r, FilePictureClass, [&picture](const String& name, TReader& r) {
            if (name == L"Picture.Filename")
                picture->SetFilename(r.ReadString());
            else if (name == L"Picture.Width")
                picture->SetWidth(r.ReadInteger());
            else if (name == L"Picture.Height")
                picture->SetHeight(r.ReadInteger());
            else
                return false;
            return true;
        });
        return picture.release();
    }
    }
    // Every Payload value returns above; this serves only a value outside the enum.
    return nullptr;
}

// Reads everything into memory and touches no grid, so any error in the stream surfaces before
// LoadBinStreamAt changes a cell. The flags read on the way, HasProp and HasGraphic, and the type
// of the graphic decide which records have to follow.
StreamImage ReadStreamImage(TStream* Stream)
{
    TReader r(Stream);
    StreamImage image;
    image.header = ReadHeader(r);
    // There is no count of cells in the loop; it goes on while enough bytes for another record
    // might be left. A single leftover byte ends it.
    while (r.Remaining() >= 2) {
        StreamCell cell;
        ReadRecord(r, CellClass, [&cell](const String& name, TReader& r) {
            if (name == L"Col")
                cell.Col = ReadIntegerIn(r, 0, MaxStreamIndex);
            else if (name == L"Row")
                cell.Row = ReadIntegerIn(r, 0, MaxStreamIndex);
            else if (name == L"Cell")
                cell.Text = r.ReadString();
            else if (name == L"HasProp")
                cell.HasProp = r.ReadBoolean();
            else
                return false;
            return true;
        });
        if (cell.HasProp) {
            // Without the property in the record, no graphic record is expected.
            bool hasGraphic = false;
            ReadRecord(r, CellPropClass, [&cell, &hasGraphic](const String& name, TReader& r) {
                if (name == L"HasGraphic") {
                    hasGraphic = r.ReadBoolean();
                    return true;
                }
                return ReadField(name, r, PropertiesPrefix, CellPropertyFields(), cell.Properties);
            });
            if (hasGraphic) {
                std::vector<std::function<void(TCellGraphic&)>> setters;
                ReadRecord(r, CellGraphicClass, [&setters](const String& name, TReader& r) {
                    return ReadField(name, r, GraphicPrefix, CellGraphicFields(), setters);
                });
                // The graphic is filled at once, unlike the cell's properties, because its type
                // must be known to choose the record that comes next. It is a separate object, so
                // the grid is still unchanged.
                cell.Graphic.reset(New<TCellGraphic>());
                for (const auto& set : setters)
                    set(*cell.Graphic);
                // A ctComment graphic has no payload, which matches the writer leaving it out
                // after a comment.
                cell.Slot.reset(ReadPayload(r, PayloadOf(cell.Graphic->GetCellType()), cell.Icon));
            }
        }
        image.cells.push_back(std::move(cell));
    }
    return image;
}

} // namespace

// --- writing ----------------------------------------------------------------------------

void TAdvStringGrid::FireFileProgress(int Percent, int& Last)
{
    // Reports only a percentage that differs from the last one. Callers start Last at -1, so that
    // 0 is reported as well.
    if (OnFileProgress && Percent != Last) {
        Last = Percent;
        OnFileProgress(this, static_cast<short>(Percent));
    }
}

void TAdvStringGrid::SaveToBinFile(const String& FileName)
{
    // The stream is completed in memory first, so an error while building it leaves an existing
    // file as it was.
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    SaveToBinStream(m.get());
    m->SaveToFile(FileName);
}

void TAdvStringGrid::SaveToBinStream(TStream* Stream)
{
    SaveRectToBinStream(TRect(SaveStartCol(), SaveStartRow(), SaveEndCol(), SaveEndRow()), Stream);
}

// All four sides of Rect are inclusive: left 1 and right 3 mean three columns. For each cell the
// records go out in the order cell, properties, graphic, payload, with the later ones only where
// the flags announce them. ReadStreamImage depends on exactly this order.
void TAdvStringGrid::SaveRectToBinStream(const TRect& Rect, TStream* Target)
{
    // Cell records address cells in 16 bits; a cell past that would land
    // elsewhere when read back.
    if (Rect.right > MaxStreamIndex || Rect.bottom > MaxStreamIndex)
        throw EWriteError(L"Cells beyond column or row " + IntToStr(MaxStreamIndex) +
                          L" do not fit in a cell stream");
    TOwned<TBufferedWriteStream> buffered(New<TBufferedWriteStream>(Target));
    TStream* Stream = buffered.get();
    {
        RecordWriter w(Stream, HeaderClass);
        const int cols = Rect.right - Rect.left + 1;
        const int rows = Rect.bottom - Rect.top + 1;
        // Compares counts, not positions. With 10 columns of which 1 is fixed, and fixed cells not
        // saved, 9 columns count as full if the rows match in the same way.
        const bool fullGrid = FSaveFixedCells
                                  ? rows == GetRowCount() && cols == GetColCount()
                                  : rows == GetRowCount() - GetFixedRows() && cols == GetColCount() - GetFixedCols();
        String widths;
        for (int c = Rect.left; c <= Rect.right; ++c)
            widths += (c > Rect.left ? L"," : L"") + IntToStr(GetColWidths(c));
        String heights;
        for (int r = Rect.top; r <= Rect.bottom; ++r)
            heights += (r > Rect.top ? L"," : L"") + IntToStr(GetRowHeights(r));
        w.Integer(L"ColCount", cols);
        w.Integer(L"RowCount", rows);
        w.Text(L"ColWidths", widths);
        w.Text(L"RowHeights", heights);
        w.Boolean(L"FullGrid", fullGrid);
        // Asked first whether the window exists, because fetching the handle would otherwise
        // create it just for saving.
        w.Integer(L"ID", HandleAllocated() ? static_cast<Integer>(reinterpret_cast<LONG_PTR>(GetHandle())) : 0);
        w.End();
    }

    ExportNotification(0, Rect.top);
    int lastProgress = -1;
    for (int r = Rect.top; r <= Rect.bottom; ++r) {
        ExportNotification(5, r);
        for (int c = Rect.left; c <= Rect.right; ++c) {
            // A cell without properties is written as position and text alone.
            TCellProperties* props = HasCellProperties(c, r) ? GetCellProperties(c, r) : nullptr;
            {
                RecordWriter w(Stream, CellClass);
                w.Integer(L"Col", c);
                w.Integer(L"Row", r);
                w.Text(L"Cell", GetCellText(c, r));
                w.Boolean(L"HasProp", props != nullptr);
                w.End();
            }
            if (!props)
                continue;
            TCellGraphic* graphic = GetCellGraphicType(c, r) != ctEmpty ? GetCellGraphic(c, r) : nullptr;
            {
                RecordWriter w(Stream, CellPropClass);
                WriteFields(w, PropertiesPrefix, CellPropertyFields(), *props);
                w.Boolean(L"HasGraphic", graphic != nullptr);
                w.End();
            }
            if (!graphic)
                continue;
            // The comment below rewrites type, text and index, so this is done on a copy and the
            // cell's own graphic stays as it is.
            TOwned<TCellGraphic> carrier(New<TCellGraphic>());
            carrier->Assign(graphic);
            // Set apart from Assign, as LoadBinStreamAt does on its side too.
            carrier->SetCellCheckBoxState(graphic->GetCellCheckBoxState());
            // A comment travels as a graphic of its own kind; the cell's
            // picture or list then stays behind, as the reader would not
            // expect one after a comment.
            const bool comment = !graphic->GetCellComment().empty();
            // Text and index of the copy become the comment and its colour, replacing what the
            // graphic had there.
            if (comment) {
                carrier->SetCellType(ctComment);
                carrier->SetCellText(graphic->GetCellComment());
                carrier->SetCellIndex(graphic->GetCommentColor());
            }
            {
                RecordWriter w(Stream, CellGraphicClass);
                WriteFields(w, GraphicPrefix, CellGraphicFields(), *carrier);
                w.End();
            }
            if (!comment)
                WritePayload(Stream, PayloadOf(graphic->GetCellType()), graphic);
        }
        // Rows 2 to 6 at row 3 give 100 * 1 / 4 = 25. The divisor is at least 1, so a single row
        // does not divide by zero.
        FireFileProgress(static_cast<int>(std::nearbyint(100.0 * (r - Rect.top) / std::max(1L, Rect.bottom - Rect.top))),
                         lastProgress);
    }
    // Needed for the last partly filled block, as the buffer does not write it when it goes away.
    buffered->Flush();
    ExportNotification(2, -1);
}

// --- reading ------------------------------------------------------------------------------

void TAdvStringGrid::LoadFromBinFile(const String& FileName)
{
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    m->LoadFromFile(FileName);
    LoadFromBinStream(m.get());
}

void TAdvStringGrid::LoadFromBinStream(TStream* Stream)
{
    // At point (0, 0) a full stream keeps its cell positions, while a partial one starts in the
    // top left corner.
    LoadAtPointFromBinStream(TPoint(0, 0), Stream);
    // The node graphics came in as cell graphics: the tree only works once
    // the grid counts them as its nodes.
    FNumNodes = 0;
    // Counted afresh over the rows below the fixed ones, so the former number of nodes plays no
    // part.
    for (int r = GetFixedRows(); r < GetRowCount(); ++r)
        if (IsNode(r))
            ++FNumNodes;
    if (FNumNodes > 0)
        RepaintCol(0);
}

void TAdvStringGrid::LoadAtPointFromBinStream(const TPoint& Point, TStream* Stream)
{
    // Not as a block, so a stream marked as a full grid replaces the contents and the dimensions
    // of this one.
    LoadBinStreamAt(Point, Stream, false, nullptr);
}

void TAdvStringGrid::PasteBinStreamAt(const TPoint& Point, TStream* Stream,
                                      const std::function<void(int Cols, int Rows, Integer ID)>& Prepare)
{
    // As a block even a full grid is only written in from Point on. Prepare runs after the stream
    // was read and before the first cell is written, so it can make room for the given number of
    // rows.
    LoadBinStreamAt(Point, Stream, true, Prepare);
}

void TAdvStringGrid::LoadBinStreamAt(const TPoint& Point, TStream* Stream, bool AsBlock,
                                     const std::function<void(int Cols, int Rows, Integer ID)>& Prepare)
{
    // The stream and both size lists are read completely before anything else happens. An error in
    // them leaves the grid, its history and its undo steps untouched, and this order has to stay.
    StreamImage image = ReadStreamImage(Stream);
    Header header = image.header;
    const std::vector<int> widths = ReadSizes(header.ColWidths);
    const std::vector<int> heights = ReadSizes(header.RowHeights);
    // A block lands at the point whatever it was cut from.
    if (AsBlock)
        header.FullGrid = false;
    // A block written into place is a paste: one undo step takes it back,
    // the rows Prepare adds for it included, and no older change is put
    // back over what it wrote.
    TAdvGridUndoRedo* undo = header.FullGrid ? nullptr : GetUndoRedo();
    // Spans the rest of the method, so it takes in Prepare and every change registered below.
    const TUndoSequence step(undo);
    if (Prepare)
        Prepare(header.ColCount, header.RowCount, header.ID);

    // A partial stream lands relative to its first cell; a whole grid keeps
    // its cells where they were.
    TPoint origin(0, 0);
    // With the first cell at column 3, row 5 and Point at (1, 1), the cell at column 4, row 5
    // lands at column 2, row 1. For a full grid the origin stays at zero.
    if (!header.FullGrid && !image.cells.empty())
        origin = TPoint(image.cells.front().Col, image.cells.front().Row);
    auto target = [&](const StreamCell& cell) {
        return TPoint(cell.Col + Point.x - origin.x, cell.Row + Point.y - origin.y);
    };

    if (header.FullGrid) {
        // Large enough for every cell of the stream, also when it was saved
        // without its fixed rows and columns.
        int cols = header.ColCount;
        int rows = header.RowCount;
        // A grid of 5 columns with 1 fixed, saved without it, has ColCount 4 but cells in columns
        // 1 to 4; the largest column plus one brings it back to 5.
        for (const StreamCell& cell : image.cells) {
            cols = std::max<int>(cols, target(cell).x + 1);
            rows = std::max<int>(rows, target(cell).y + 1);
        }
        // The old contents go before the new dimensions and sizes are set, so clearing cannot take
        // away anything the stream brings.
        ClearHistory();
        Clear();
        SetRowCount(rows);
        SetColCount(cols);
        // The sizes belong to the columns and rows the stream's cells start at.
        const TPoint first = image.cells.empty() ? Point : target(image.cells.front());
        // Widths beyond the last column are ignored. In the example above, the first width goes to
        // column 1 and not to column 0. Blocks do not get here, so a paste leaves the sizes alone.
        for (std::size_t i = 0; i < widths.size() && first.x + static_cast<int>(i) < GetColCount(); ++i)
            SetColWidths(first.x + static_cast<int>(i), widths[i]);
        for (std::size_t i = 0; i < heights.size() && first.y + static_cast<int>(i) < GetRowCount(); ++i)
            SetRowHeights(first.y + static_cast<int>(i), heights[i]);
    }

    int lastRow = -1;
    int lastProgress = -1;
    for (StreamCell& cell : image.cells) {
        const TPoint at = target(cell);
        // Cells that fall outside the grid are not pasted.
        if (at.x < 0 || at.y < 0 || at.x >= TotalColCount() || at.y >= GetRowCount())
            continue;
        // Registered before the new text is set, since the old one is read from the grid here.
        // Equal texts make no entry, and for a full grid undo is null.
        if (undo && GetCellText(at.x, at.y) != cell.Text)
            undo->RegisterChange(at.x, at.y, GetCellText(at.x, at.y), cell.Text);
        SetCellText(at.x, at.y, cell.Text);
        if (at.y != lastRow) {
            lastRow = at.y;
            // Measured by the row in the receiving grid and only when the row changes: row 5 of 20
            // reports 25.
            FireFileProgress(static_cast<int>(std::nearbyint(100.0 * at.y / std::max(1, GetRowCount()))),
                             lastProgress);
        }
        if (cell.HasProp) {
            TCellProperties* props = GetCellProperties(at.x, at.y);
            // A tag from another grid is no object of this one to free.
            const intptr_t ownTag = props->GetCellObject();
            // The setters include the one for CellObject, which is why the cell's own tag was
            // fetched before.
            for (const auto& set : cell.Properties)
                set(*props);
            // Where the grid owns its objects, the cell keeps the tag it had; otherwise the number
            // from the stream stays.
            if (GetOwnsObjects())
                props->SetCellObject(ownTag);
            // The position is no stored property, so the properties are told where they are now.
            props->SetOwnerCol(at.x);
            props->SetOwnerRow(at.y);
        }
        if (cell.Graphic) {
            TCellGraphic* graphic = CreateCellGraphic(at.x, at.y);
            graphic->Assign(cell.Graphic.get());
            graphic->SetCellCheckBoxState(cell.Graphic->GetCellCheckBoxState());
            // Undoes what the writer did for a comment: text and index go back to comment and
            // colour, and both are then emptied because they only served as carriers. The order
            // matters, as the values must be fetched before they are cleared.
            if (graphic->GetCellType() == ctComment) {
                graphic->SetCellType(ctNone);
                graphic->SetCellComment(graphic->GetCellText());
                graphic->SetCommentColor(graphic->GetCellIndex());
                graphic->SetCellText(String());
                graphic->SetCellIndex(0);
            }
            // What the stream brought belongs to the graphic; an index list
            // reports changes of the cell it now serves.
            if (auto* indexes = dynamic_cast<TIntList*>(cell.Slot.get())) {
                // The list that was read carries the placeholder position, so a new one for this
                // cell takes over its values; the reset then frees the old one.
                TOwned<TIntList> own(New<TIntList>(at.x, at.y));
                own->SetStrValue(indexes->GetStrValue());
                cell.Slot.reset(own.release());
            }
            // Overrides the CellCreated value from the stream whenever an object came along.
            if (cell.Slot || cell.Icon)
                graphic->SetCellCreated(true);
            // Release hands the objects over, so the image does not free them when it goes out of
            // scope. Without a slot or an icon, null is stored.
            graphic->SetCellBitmap(cell.Slot.release());
            graphic->SetCellIcon(cell.Icon.release());
        }
    }
}
