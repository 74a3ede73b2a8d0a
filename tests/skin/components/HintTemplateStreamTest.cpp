// The hint template stream: the tool's templates read and written back byte
// for byte, the default template built at start-up, names from files, and a
// table of cut and corrupt streams, each of which must fail cleanly and leave
// Templates as it was.
#include <gtest/gtest.h>
#include <cstring>
#include "Forms.h"
#include "StreamBytes.h"
#include "TestSupport.h"
#include "acAlphaHints.h"

using THints = acAlphaHints::TsAlphaHints;

namespace {

std::string Fixture(const wchar_t* Name)
{
    return testing_support::FileBytes(testing_support::SourceDir() + L"\\tests\\fixtures\\skin\\hints\\" + Name);
}

using testing_support::BytesOf;
using testing_support::StreamOf;

// Overwrites four bytes in place, in the machine's own byte order, and leaves the length as it is.
// At + 4 must not pass the end of Bytes, since nothing here checks it.
void PutInt(std::string& Bytes, std::size_t At, int32_t Value)
{
    std::memcpy(&Bytes[At], &Value, 4);
}

// The place of each picture record's fields in a tool template with a font
// name of Tahoma.
constexpr std::size_t FirstRecord = 18 + 6;
// Within a record come five mode bytes, then twelve 4-byte sizes, then the kind byte at 53, the
// picture's byte count at 54 and the picture itself from 58 on. The table of corrupt streams
// reaches the fields through these offsets, so they must follow the stream's layout exactly.
constexpr std::size_t KindOffset = 5 + 48;
constexpr std::size_t CountOffset = KindOffset + 1;
constexpr std::size_t PictureOffset = CountOffset + 4;

// Adds the stored byte count to the 58 bytes in front of the picture: a 54-byte picture makes a
// record of 112 bytes. The count is taken as it stands, so this works only on a whole stream; a
// negative count would turn into a huge size.
std::size_t RecordSize(const std::string& Bytes, std::size_t Record)
{
    int32_t m = 0;
    std::memcpy(&m, &Bytes[Record + CountOffset], 4);
    return PictureOffset + static_cast<std::size_t>(m);
}

// Reads the row as DWORDs, so the bitmap must have 32 bits a pixel. The result is 0xAARRGGBB, with
// blue in the lowest byte, and X and Y must lie inside the picture.
DWORD PixelOf(TBitmap* Bmp, int X, int Y)
{
    return static_cast<const DWORD*>(Bmp->GetScanLine(Y))[X];
}

} // namespace

TEST(HintTemplateStream, ToolTemplatesReadAndWriteBackByteForByte)
{
    for (const wchar_t* name : {L"corners.hint", L"single.hint"}) {
        SCOPED_TRACE(testing::Message() << (name[0] == L'c' ? "corners" : "single"));
        const std::string bytes = Fixture(name);
        TOwned<THints> hints(New<THints>(nullptr));
        TOwned<TMemoryStream> in = StreamOf(bytes);
        TacHintTemplate* t = hints->LoadFromStream(in.get());
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(hints->GetTemplates()->Count(), 1);
        EXPECT_EQ(t->GetImageDefault()->GetImageWidth(), 27);
        EXPECT_EQ(t->GetImageDefault()->GetBordersWidths()->AsRect(), TRect(11, 10, 14, 15));
        EXPECT_EQ(t->GetImageDefault()->GetShadowSizes()->AsRect(), TRect(6, 5, 7, 8));
        EXPECT_EQ(t->GetImageDefault()->GetClientMargins()->AsRect(), TRect(11, 8, 16, 15));
        EXPECT_EQ(t->GetFont()->GetName(), L"Tahoma");
        // SaveToStream writes the chosen template, so the one just loaded has to be chosen first;
        // otherwise the comparison below would not be about it.
        hints->SetTemplateIndex(0);
        TOwned<TMemoryStream> out(New<TMemoryStream>());
        // The output stream starts with 17 bytes of its own and its position behind them. The
        // result can equal the fixture only if SaveToStream drops what the stream held instead of
        // appending to it.
        out->WriteBuffer("old bytes that go", 17);
        hints->SaveToStream(out.get());
        EXPECT_EQ(BytesOf(out.get()), bytes);
    }
    // The corner pictures carry their own body colours (0xAARRGGBB).
    TOwned<THints> hints(New<THints>(nullptr));
    TOwned<TMemoryStream> in = StreamOf(Fixture(L"corners.hint"));
    TacHintTemplate* t = hints->LoadFromStream(in.get());
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->SingleImageUsed());
    // A TColor keeps red in its lowest byte, so 0x000080 is a dark red. The pixel values below
    // have the opposite order, with red in the third byte.
    EXPECT_EQ(t->GetFont()->GetColor(), 0x000080);
    EXPECT_TRUE(t->GetFont()->GetStyle().Contains(fsBold));
    // Point (12, 12) lies inside the body: with shadow sizes 6, 5, 7 and 8 the body of a 27-pixel
    // picture covers x from 6 to 19 and y from 5 to 18. The mask drops the alpha byte, so just the
    // colour is compared.
    EXPECT_EQ(PixelOf(t->GetImg_RightTop()->GetImage(), 12, 12) & 0xFFFFFF, 0x40C840u);
    EXPECT_EQ(PixelOf(t->GetImg_RightBottom()->GetImage(), 12, 12) & 0xFFFFFF, 0x4040F0u);
    EXPECT_EQ(PixelOf(t->GetImg_LeftBottom()->GetImage(), 12, 12) & 0xFFFFFF, 0xF0C828u);
    EXPECT_EQ(PixelOf(t->GetImageDefault()->GetImage(), 12, 12) & 0xFFFFFF, 0xF04040u);
    // A version "1" stream that ends after the default picture leaves the corners empty.
    TOwned<TMemoryStream> single = StreamOf(Fixture(L"single.hint"));
    // This load goes into the same component as the corner template, so an empty corner here also
    // shows that no picture is carried over from the template read before.
    TacHintTemplate* s = hints->LoadFromStream(single.get());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->SingleImageUsed());
    EXPECT_EQ(s->GetImg_RightTop()->GetImageWidth(), 0);
}

TEST(HintTemplateStream, DefaultTemplateIsBuiltAndWrittenAsABitmap)
{
    // The global template has to exist before a component is created in this test, and the lines
    // below use it without a further check.
    ASSERT_NE(DefaultHintTemplate, nullptr);
    TacHintImage* image = DefaultHintTemplate->GetImageDefault();
    EXPECT_EQ(image->GetImageWidth(), 27);
    EXPECT_EQ(image->GetImageHeight(), 27);
    EXPECT_EQ(image->GetBordersWidths()->AsRect(), TRect(11, 10, 14, 15));
    EXPECT_EQ(image->GetShadowSizes()->AsRect(), TRect(6, 5, 7, 8));
    EXPECT_EQ(image->GetClientMargins()->AsRect(), TRect(11, 8, 16, 15));
    EXPECT_TRUE(DefaultHintTemplate->SingleImageUsed());
    // The body's centre and its frame, opaque.
    EXPECT_EQ(PixelOf(image->GetImage(), 12, 11), 0xFFFFFFE1u);
    // The left shadow is 6 pixels wide, so column 6 is the first one of the body, which is where
    // its frame runs.
    EXPECT_EQ(PixelOf(image->GetImage(), 6, 11), 0xFF767676u);
    // The shift leaves the alpha byte alone: 0 means fully transparent, whatever colour the other
    // three bytes hold.
    EXPECT_EQ(PixelOf(image->GetImage(), 0, 0) >> 24, 0u) << "the corner lies outside the shadow";

    TOwned<THints> hints(New<THints>(nullptr));
    TOwned<TMemoryStream> out(New<TMemoryStream>());
    // The component has no template of its own here, so saving falls back on the default template.
    // The pixel checked after reading the stream back confirms which picture was written.
    hints->SaveToStream(out.get());
    const std::string bytes = BytesOf(out.get());
    // Guards the reads below: the name length sits in bytes 14 to 17 and the name begins at 18.
    ASSERT_GT(bytes.size(), 18u);
    EXPECT_EQ(bytes.substr(0, 5), "AShh1");
    int32_t nameLength = 0;
    std::memcpy(&nameLength, &bytes[14], 4);
    // The default template's font name need not be six bytes long, so the record's start is worked
    // out from the stored length instead of taken from FirstRecord. A name of 6 bytes would give
    // 24, one of 8 bytes 26.
    const std::size_t record = 18 + static_cast<std::size_t>(nameLength);
    EXPECT_EQ(bytes[record + KindOffset], '0') << "an assigned picture is written as a bitmap";
    EXPECT_EQ(bytes.substr(record + PictureOffset, 2), "BM");
    EXPECT_EQ(record + RecordSize(bytes, record), bytes.size()) << "a single picture ends the stream";

    TOwned<TMemoryStream> in = StreamOf(bytes);
    TacHintTemplate* t = hints->LoadFromStream(in.get());
    ASSERT_NE(t, nullptr);
    // A picture read as a bitmap leaves no stored bytes behind; ImageData stays empty. The second
    // save must therefore build the bitmap again from the pixels, and it still has to match the
    // first save byte for byte.
    EXPECT_EQ(t->GetImageDefault()->GetImageData()->GetSize(), 0);
    EXPECT_EQ(PixelOf(t->GetImageDefault()->GetImage(), 12, 11), 0xFFFFFFE1u);
    hints->SetTemplateIndex(0);
    TOwned<TMemoryStream> again(New<TMemoryStream>());
    hints->SaveToStream(again.get());
    EXPECT_EQ(BytesOf(again.get()), bytes);
}

TEST(HintTemplateStream, WriterStoresSystemColoursAsBlackAndCutsLongNames)
{
    TOwned<THints> hints(New<THints>(nullptr));
    TacHintTemplate* t = hints->GetTemplates()->Add();
    t->GetFont()->SetColor(clWindowText);
    // The name has 80 characters, 40 plain ones followed by 40 accented ones. With a limit of 63
    // bytes the cut falls among the accented ones, and the shortened name must still be readable
    // below.
    t->GetFont()->SetName(String(40, L'x') + String(40, L'\u00E9'));
    hints->SetTemplateIndex(0);
    TOwned<TMemoryStream> out(New<TMemoryStream>());
    hints->SaveToStream(out.get());
    const std::string bytes = BytesOf(out.get());
    int32_t colour = -1, nameLength = -1;
    std::memcpy(&colour, &bytes[5], 4);
    std::memcpy(&nameLength, &bytes[14], 4);
    EXPECT_EQ(colour, 0);
    EXPECT_EQ(nameLength, 63);
    TOwned<TMemoryStream> in = StreamOf(bytes);
    TacHintTemplate* back = hints->LoadFromStream(in.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFont()->GetColor(), 0);
}

TEST(HintTemplateStream, FilesNameTheTemplateAndReplaceTheOldFileWhole)
{
    testing_support::TempDir dir;
    const std::string bytes = Fixture(L"corners.hint");
    testing_support::WriteBytes(dir.File(L"blue.dark.hint"), bytes);
    TOwned<THints> hints(New<THints>(nullptr));
    TacHintTemplate* t = hints->LoadFromFile(dir.File(L"blue.dark.hint"));
    ASSERT_NE(t, nullptr);
    // The name ends at the first dot, not at the extension: "blue.dark.hint" gives "blue", not
    // "blue.dark".
    EXPECT_EQ(t->GetName(), L"blue");
    // Choosing by name ignores letter case, so "BLUE" finds "blue" at index 0. That choice also
    // decides what the two SaveToFile calls below write.
    hints->SetTemplateName(L"BLUE");
    EXPECT_EQ(hints->GetTemplateIndex(), 0);

    // Saving over an existing file replaces it.
    testing_support::WriteBytes(dir.File(L"out.hint"), "old");
    hints->SaveToFile(dir.File(L"out.hint"));
    EXPECT_EQ(testing_support::FileBytes(dir.File(L"out.hint")), bytes);

    // A file that cannot be replaced keeps its old bytes and no temporary file stays.
    testing_support::WriteBytes(dir.File(L"held.hint"), "old bytes");
    // The handle shares reading but neither writing nor deleting, so while it is open the file can
    // be neither overwritten nor replaced by another. Opening it must succeed, or the save below
    // would have no reason to fail.
    HANDLE held = CreateFileW(dir.File(L"held.hint").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // An EXPECT and not an ASSERT: the test has to go on after a failure so that the handle gets
    // closed.
    EXPECT_THROW(hints->SaveToFile(dir.File(L"held.hint")), Exception);
    CloseHandle(held);
    EXPECT_EQ(testing_support::FileBytes(dir.File(L"held.hint")), "old bytes");
    WIN32_FIND_DATAW found{};
    // FindFirstFileW gives an invalid handle when no name matches, which is the result wanted
    // here. The pattern also catches names that go on after ".tmp".
    const TFindHandle find(FindFirstFileW(dir.File(L"*.tmp*").c_str(), &found));
    EXPECT_FALSE(find) << "temporary file left behind";
}

TEST(HintTemplateStream, WrongMagicInAnyLetterCaseSaysUnknownFileFormat)
{
    const std::string good = Fixture(L"corners.hint");
    TOwned<THints> hints(New<THints>(nullptr));
    for (const char* magic : {"ashh", "ASHH", "AShH", "aShh", "BShh", "\0\0\0\0"}) {
        std::string bytes = good;
        // The length of 4 is passed explicitly because the last entry consists of zero bytes;
        // built from the pointer alone, that string would be empty and the replacement would
        // shorten the stream.
        bytes.replace(0, 4, std::string(magic, 4));
        std::wstring said;
        // The answer must be arranged before the load, because the message box appears inside
        // LoadFromStream and waits for a reply. The handler notes the text while the box is still
        // open.
        testing_support::AnswerNextMessageBox([&said](HWND box) {
            said = testing_support::MessageBoxText(box);
            return IDOK;
        });
        TOwned<TMemoryStream> in = StreamOf(bytes);
        // A wrong magic is reported to the user and gives a null result, unlike damage further on
        // in the stream, which raises EReadError.
        EXPECT_EQ(hints->LoadFromStream(in.get()), nullptr);
        EXPECT_EQ(said, L"Unknown file format");
        EXPECT_EQ(hints->GetTemplates()->Count(), 0);
    }
}

TEST(HintTemplateStream, CutAndCorruptStreamsFailAndLeaveTemplatesUnchanged)
{
    const std::string good = Fixture(L"corners.hint");
    // Makes sure the first record's count field exists before RecordSize reads it.
    ASSERT_GT(good.size(), FirstRecord + PictureOffset);
    std::vector<std::size_t> records{FirstRecord};
    for (int i = 0; i < 3; ++i)
        records.push_back(records.back() + RecordSize(good, records.back()));
    // Walking over four records, the default picture and three corners, must end exactly at the
    // file's end. If it did not, the offsets used below would hit other fields than the labels
    // say.
    ASSERT_EQ(records.back() + RecordSize(good, records.back()), good.size());

    struct TCase {
        std::string Label;
        std::string Bytes;
    };
    std::vector<TCase> cases;
    // Cut everywhere after the magic: at every field boundary and inside
    // each picture. Only the cut right after the default picture is a whole
    // (single-picture) stream.
    for (std::size_t n = 4; n < good.size(); ++n)
        if (n != records[1])
            cases.push_back({"cut at " + std::to_string(n), good.substr(0, n)});
    // The true length, 6 for "Tahoma", is left out. With 5 the first mode byte is read from the
    // name's last letter, and with 7 the first mode byte is swallowed by the name, so everything
    // behind it shifts. The values 62 to 65 lie around the writer's limit of 63, and the last one
    // runs past the end of the stream.
    for (int32_t n : {-1, 0, 1, 5, 7, 62, 63, 64, 65, 0x7FFFFFFF, static_cast<int32_t>(good.size())}) {
        std::string b = good;
        PutInt(b, 14, n);
        cases.push_back({"name length " + std::to_string(n), b});
    }
    for (std::size_t r : records) {
        const std::string at = " in record at " + std::to_string(r);
        // The last count is one more than the bytes that remain. In a stream of 1000 bytes with
        // its record at 24, 918 bytes follow the count field and the value tried is 919.
        for (int32_t m : {-1, INT32_MIN, 0x7FFFFFFF, static_cast<int32_t>(good.size() - r - PictureOffset + 1)}) {
            std::string b = good;
            PutInt(b, r + CountOffset, m);
            cases.push_back({"picture count " + std::to_string(m) + at, b});
        }
        // Mode bytes are plain numbers, not digits: 0x30, the character '0', must be refused here
        // although the kind and version bytes are characters.
        for (int mode = 0; mode < 5; ++mode)
            for (unsigned char v : {2, 0x30, 0xFF}) {
                std::string b = good;
                b[r + mode] = static_cast<char>(v);
                cases.push_back({"mode byte " + std::to_string(v) + at, b});
            }
        // This includes '0', the valid kind for a bitmap: the bytes that follow are still a PNG,
        // so reading them as a bitmap has to fail too.
        for (int v = 0; v < 256; ++v)
            if (v != '1') {
                std::string b = good;
                b[r + KindOffset] = static_cast<char>(v);
                cases.push_back({"kind byte " + std::to_string(v) + at, b});
            }
        // Steps through the twelve sizes one at a time, from offset 5 to 49, trying the first
        // value above the limit and the largest possible one.
        for (std::size_t field = 5; field < 5 + 48; field += 4)
            for (int32_t v : {MaxHintImageSize + 1, 0x7FFFFFFF}) {
                std::string b = good;
                PutInt(b, r + field, v);
                cases.push_back({"size " + std::to_string(v) + at, b});
            }
        std::string png = good;
        // Byte 1 of a PNG is the 'P' of its signature, so the picture is refused at its very
        // start.
        png[r + PictureOffset + 1] = 'X';
        cases.push_back({"PNG signature" + at, png});
        std::string ihdr = good;
        // The width stands 16 bytes into a PNG, after the 8-byte signature and the length and type
        // of its header chunk. PNG numbers have their high byte first, so the bytes written here,
        // FF FF FF 7F, read as 0xFFFFFF7F, far beyond what the format allows.
        PutInt(ihdr, r + PictureOffset + 16, 0x7FFFFFFF);
        cases.push_back({"PNG width" + at, ihdr});
    }
    // Both '0' and '1' are left out as versions; each of the other 254 values must raise.
    for (int v = 0; v < 256; ++v)
        if (v != '0' && v != '1') {
            std::string b = good;
            b[4] = static_cast<char>(v);
            cases.push_back({"version byte " + std::to_string(v), b});
        }
    // Tries the first value beyond the limit on either side, and INT32_MIN, which has no positive
    // counterpart in 32 bits, so a check that merely negates the size would let it through.
    for (int32_t v : {MaxHintImageSize + 1, -MaxHintImageSize - 1, INT32_MIN}) {
        std::string b = good;
        PutInt(b, 9, v);
        cases.push_back({"font size " + std::to_string(v), b});
    }
    // A bitmap whose header claims impossible sizes.
    {
        // The 54 bytes are a 14-byte file header and a 40-byte info header with no pixels behind
        // them. Apart from width and height the fields are plausible (one plane, 32 bits a pixel),
        // so it is the size that must be refused: one row alone would need about 8 GB.
        std::string bmp(54, '\0');
        bmp[0] = 'B';
        bmp[1] = 'M';
        PutInt(bmp, 2, 54);
        PutInt(bmp, 10, 54);
        PutInt(bmp, 14, 40);
        PutInt(bmp, 18, 0x7FFFFFFF);
        PutInt(bmp, 22, 0x7FFFFFFF);
        bmp[26] = 1;
        bmp[28] = 32;
        // Keeps everything up to the first record's kind byte, then adds the bitmap kind, four
        // bytes of room for the count and the picture. PutInt needs those four bytes to be there
        // already. The stream ends after this record, as one with a single picture does.
        std::string b = good.substr(0, records[0] + KindOffset);
        b += '0';
        b.append(4, '\0');
        PutInt(b, records[0] + CountOffset, static_cast<int32_t>(bmp.size()));
        b += bmp;
        cases.push_back({"bitmap of impossible size", b});
    }

    TOwned<THints> hints(New<THints>(nullptr));
    // The template is remembered by its address, so the loop below notices not just a changed
    // count but also a list that was emptied and filled again.
    TacHintTemplate* kept = hints->GetTemplates()->Add();
    kept->SetName(L"kept");
    const DWORD gdiBefore = testing_support::GdiObjectCount();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TOwned<TMemoryStream> in = StreamOf(c.Bytes);
        // The same component serves all the cases, so something left over from one failed load
        // would show up in the next.
        EXPECT_THROW(hints->LoadFromStream(in.get()), EReadError);
        ASSERT_EQ(hints->GetTemplates()->Count(), 1);
        EXPECT_EQ(hints->GetTemplates()->Items(0), kept);
    }
    // Allows for two objects that the system or the library may keep. A leak in each failed load
    // would go far beyond that, as the table has well over a thousand cases.
    EXPECT_LE(testing_support::GdiObjectCount(), gdiBefore + 2);

    // Negative sizes read as 0.
    std::string negative = good;
    // The first size of a record is the top border, 10 in the fixture. It must come back as 0,
    // neither as -4 nor as the old 10, and the load must succeed.
    PutInt(negative, records[0] + 5, -4);
    TOwned<TMemoryStream> in = StreamOf(negative);
    TacHintTemplate* t = hints->LoadFromStream(in.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetImageDefault()->GetBordersWidths()->GetTop(), 0);
}

// The component in a form stream: its properties and templates come back,
// the stored PNG bytes ("ImgData") byte for byte and an assigned picture as
// its pixels; a stream cut anywhere raises and leaves Templates as it was.
TEST(HintTemplateStream, ComponentTravelsThroughAFormStreamWithItsPictureBytes)
{
    const std::string corners = Fixture(L"corners.hint");
    TOwned<THints> written(New<THints>(nullptr));
    TOwned<TMemoryStream> in = StreamOf(corners);
    TacHintTemplate* loaded = written->LoadFromStream(in.get());
    ASSERT_NE(loaded, nullptr);
    loaded->SetName(L"Corners");
    loaded->SetHintAlign(haVertCenter);
    loaded->GetImg_RightTop()->SetOffsetHorz(-3);
    loaded->GetImg_LeftBottom()->GetBorderDrawModes()->SetCenter(dmRepeat);
    // An assigned picture: no stored bytes, so the picture itself travels.
    TacHintTemplate* assigned = written->GetTemplates()->Add();
    assigned->SetName(L"Assigned");
    // The picture comes without PNG bytes of its own, so ImageData stays empty and the form stream
    // has to carry the pixels.
    assigned->GetImageDefault()->SetImage(DefaultHintTemplate->GetImageDefault()->GetImage());
    assigned->GetImageDefault()->GetShadowSizes()->SetValues(0, 0, 0, 0);
    // Chooses the second template by name, in another letter case, so the index read back below
    // must be 1 and not 0.
    written->SetTemplateName(L"assigned");
    written->SetMaxWidth(300);
    written->SetAnimated(false);
    written->SetTextAlignment(taLeftJustify);
    written->SetActive(false);

    TOwned<TMemoryStream> form(New<TMemoryStream>());
    written->WriteComponent(form.get());
    const std::string image = BytesOf(form.get());

    // The PNG bytes sit in the stream as a binary value, unchanged.
    const std::string png = loaded->GetImg_RightTop()->GetImageData()->GetSize() > 0
                                ? BytesOf(loaded->GetImg_RightTop()->GetImageData())
                                : std::string();
    ASSERT_FALSE(png.empty());
    const std::string prop = "Img_RightTop.ImgData";
    // A form stream stores a property name as a length byte followed by the text, here 20 and
    // "Img_RightTop.ImgData". Searching for both together avoids a match inside a longer name. The
    // first match belongs to the first template, the one loaded from the fixture.
    const std::size_t name = image.find(static_cast<char>(prop.size()) + prop);
    ASSERT_NE(name, std::string::npos);
    // The value starts behind the length byte and the 20 letters, at name + 21: one type byte, a
    // 4-byte length, then the data from value + 5.
    const std::size_t value = name + 1 + prop.size();
    EXPECT_EQ(image[value], static_cast<char>(vaBinary));
    uint32_t length = 0;
    std::memcpy(&length, &image[value + 1], 4);
    EXPECT_EQ(length, png.size());
    EXPECT_EQ(image.substr(value + 5, png.size()), png);

    // Writing left the position at the end; reading must start at the beginning.
    form->SetPosition(0);
    TOwned<THints> read(New<THints>(nullptr));
    read->ReadComponent(form.get());
    ASSERT_EQ(read->GetTemplates()->Count(), 2);
    EXPECT_EQ(read->GetTemplateIndex(), 1);
    EXPECT_EQ(read->GetMaxWidth(), 300);
    EXPECT_FALSE(read->GetAnimated());
    EXPECT_EQ(read->GetTextAlignment(), taLeftJustify);
    EXPECT_FALSE(read->Active());
    EXPECT_NE(AlphaHints, read.get()) << "an inactive component is no provider after loading";
    TacHintTemplate* c = read->GetTemplates()->Items(0);
    EXPECT_EQ(c->GetName(), L"Corners");
    EXPECT_EQ(c->GetHintAlign(), haVertCenter);
    EXPECT_EQ(c->GetFont()->GetName(), L"Tahoma");
    EXPECT_TRUE(c->GetFont()->GetStyle().Contains(fsBold));
    EXPECT_EQ(c->GetImg_RightTop()->GetOffsetHorz(), -3);
    EXPECT_EQ(c->GetImg_LeftBottom()->GetBorderDrawModes()->GetCenter(), dmRepeat);
    EXPECT_EQ(c->GetImageDefault()->GetBordersWidths()->AsRect(), TRect(11, 10, 14, 15));
    EXPECT_EQ(c->GetImageDefault()->GetShadowSizes()->AsRect(), TRect(6, 5, 7, 8));
    // Goes through the four picture getters as member pointers, so each picture is compared with
    // the same one of the template that was written.
    for (auto get : {&TacHintTemplate::GetImageDefault, &TacHintTemplate::GetImg_RightTop,
                     &TacHintTemplate::GetImg_RightBottom, &TacHintTemplate::GetImg_LeftBottom})
        EXPECT_EQ(BytesOf((c->*get)()->GetImageData()), BytesOf((loaded->*get)()->GetImageData()));
    // Written out again, the same AShh stream as the template it came from.
    read->SetTemplateIndex(0);
    // Until now the written component had its second template chosen. Both must point at the first
    // before the two saves can be compared.
    written->SetTemplateIndex(0);
    TOwned<TMemoryStream> again(New<TMemoryStream>()), original(New<TMemoryStream>());
    read->SaveToStream(again.get());
    written->SaveToStream(original.get());
    EXPECT_EQ(BytesOf(again.get()), BytesOf(original.get()));

    TacHintImage* a = read->GetTemplates()->Items(1)->GetImageDefault();
    EXPECT_EQ(a->GetImageData()->GetSize(), 0);
    ASSERT_EQ(a->GetImageWidth(), 27);
    EXPECT_EQ(PixelOf(a->GetImage(), 12, 11), 0xFFFFFFE1u);
    EXPECT_EQ(a->GetShadowSizes()->AsRect(), TRect(0, 0, 0, 0)) << "a 0 is kept, not derived from the picture";
    // These borders were not set, so they come from the picture: half of 27, rounded down, is 13
    // on each side, which leaves one pixel in the middle.
    EXPECT_EQ(a->GetBordersWidths()->AsRect(), TRect(13, 13, 13, 13));

    // Cut at every 97th byte, or with PNG bytes the reader refuses: each
    // raises, and the templates read before stay.
    std::vector<std::string> bad;
    // Begins with a cut at 0, so an empty stream is among the cases.
    for (std::size_t cut = 0; cut < image.size(); cut += 97)
        bad.push_back(image.substr(0, cut));
    std::string corrupt = image;
    // The search starts at the value found above, so it finds the header of that PNG. The next 8
    // bytes are width and height, and each becomes 0x7F7F7F7F. The length stays the same, so the
    // form stream around it is still whole and only the picture can be refused.
    const std::size_t header = corrupt.find("IHDR", value);
    ASSERT_NE(header, std::string::npos);
    corrupt.replace(header + 4, 8, std::string(8, '\x7F'));
    bad.push_back(corrupt);
    TOwned<THints> target(New<THints>(nullptr));
    target->GetTemplates()->Add()->SetName(L"kept");
    for (const std::string& b : bad) {
        SCOPED_TRACE(b.size());
        TOwned<TMemoryStream> part = StreamOf(b);
        EXPECT_THROW(target->ReadComponent(part.get()), EReadError);
        ASSERT_EQ(target->GetTemplates()->Count(), 1);
        EXPECT_EQ(target->GetTemplates()->Items(0)->GetName(), L"kept");
    }
}

// A file written before the font's values had one filer shared with the
// title bar: it reads with its template font whole and is written back to
// the byte, still without a charset.
TEST(HintTemplateStream, AnEarlierFormFileReadsAndWritesBackToTheByte)
{
    const std::wstring path =
        testing_support::SourceDir() + L"\\tests\\fixtures\\skin\\fonts\\hints-font.stream";
    const std::string earlier = testing_support::FileBytes(path);
    ASSERT_FALSE(earlier.empty());
    // Makes sure of the fixture itself: if it held a charset, the comparison at the end would
    // prove nothing about leaving one out.
    EXPECT_EQ(earlier.find("Charset"), std::string::npos);
    TOwned<THints> hints(New<THints>(nullptr));
    {
        // The block closes the file as soon as the component is read.
        TOwned<TFileStream> in(New<TFileStream>(path, fmOpenRead));
        hints->ReadComponent(in.get());
    }
    ASSERT_EQ(hints->GetTemplates()->Count(), 1);
    const TFont* font = hints->GetTemplates()->Items(0)->GetFont();
    EXPECT_EQ(font->GetName(), L"Arial");
    // A negative font height counts the characters themselves without the space above them; the
    // sign must survive the round trip.
    EXPECT_EQ(font->GetHeight(), -15);
    EXPECT_EQ(font->GetColor(), 0x123456);
    EXPECT_TRUE(font->GetStyle().Contains(fsBold) && font->GetStyle().Contains(fsUnderline));
    EXPECT_FALSE(font->GetStyle().Contains(fsItalic) || font->GetStyle().Contains(fsStrikeOut));
    EXPECT_EQ(font->GetCharset(), DEFAULT_CHARSET) << "no charset is stored";

    testing_support::TempDir dir;
    {
        // The stream has to be destroyed before the file is read back below, so that the file is
        // closed and complete by then.
        TOwned<TFileStream> out(New<TFileStream>(dir.File(L"again.stream"), fmCreate));
        hints->WriteComponent(out.get());
    }
    EXPECT_EQ(testing_support::FileBytes(dir.File(L"again.stream")), earlier);
}

// One component assigned to another: the target's own templates go, copies
// of the source's come in (later changes of the source do not reach them),
// the source's chosen template is chosen again by name among the copies, and
// the look and behaviour settings follow.
TEST(HintTemplateStream, AssignCopiesTheTemplatesAndTheSettings)
{
    // The hide pause belongs to the global Application. It is kept here and put back at the end,
    // so that this test's value of 1234 does not reach later tests.
    const int oldHidePause = Application->GetHintHidePause();
    TOwned<THints> source(New<THints>(nullptr));
    TOwned<TMemoryStream> in = StreamOf(Fixture(L"corners.hint"));
    TacHintTemplate* corners = source->LoadFromStream(in.get());
    ASSERT_NE(corners, nullptr);
    corners->SetName(L"Corners");
    source->GetTemplates()->Add()->SetName(L"Second");
    source->SetTemplateName(L"corners");
    source->SetAnimated(false);
    source->SetAutoAlignment(true);
    source->SetDefaultMousePos(mpRightBottom);
    source->SetHTMLMode(true);
    source->SetPauseHide(1234);
    source->SetSkinSection(L"MYHINT");
    source->SetUseSkinData(true);

    TOwned<THints> target(New<THints>(nullptr));
    // The target already has a template with the same name as the source's chosen one. If it
    // stayed, the count would not be 2, and the choice by name could land on the old template
    // instead of the copy.
    target->GetTemplates()->Add()->SetName(L"Corners");
    target->GetTemplates()->Add()->SetName(L"gone");
    target->GetTemplates()->Add()->SetName(L"gone too");
    target->Assign(source.get());

    ASSERT_EQ(target->GetTemplates()->Count(), 2);
    EXPECT_EQ(target->GetTemplates()->Items(0)->GetName(), L"Corners");
    EXPECT_EQ(target->GetTemplates()->Items(1)->GetName(), L"Second");
    // Equal names alone would also fit a shared object; the address has to differ for it to be a
    // copy.
    EXPECT_NE(target->GetTemplates()->Items(0), corners);
    // The name comes back as it was set on the source, in small letters, while the template it
    // finds is called "Corners".
    EXPECT_EQ(target->GetTemplateName(), L"corners");
    EXPECT_EQ(target->GetTemplateIndex(), 0);
    EXPECT_FALSE(target->GetAnimated());
    EXPECT_TRUE(target->GetAutoAlignment());
    EXPECT_EQ(target->GetDefaultMousePos(), mpRightBottom);
    EXPECT_TRUE(target->GetHTMLMode());
    EXPECT_EQ(target->GetPauseHide(), 1234);
    EXPECT_EQ(target->GetSkinSection(), L"MYHINT");
    EXPECT_TRUE(target->GetUseSkinData());
    // The copy is the template itself, pictures included: the same AShh stream.
    TOwned<TMemoryStream> copied(New<TMemoryStream>()), original(New<TMemoryStream>());
    target->SaveToStream(copied.get());
    source->SaveToStream(original.get());
    EXPECT_EQ(BytesOf(copied.get()), BytesOf(original.get()));
    // Renaming the source's template after the assignment shows that the target's copy is
    // independent of it.
    corners->SetName(L"Renamed");
    EXPECT_EQ(target->GetTemplates()->Items(0)->GetName(), L"Corners");
    Application->SetHintHidePause(oldHidePause);
}
