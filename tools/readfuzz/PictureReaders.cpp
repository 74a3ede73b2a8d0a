// The picture classes under damaged files: the skin library's PNG class, the
// platform-codec PNG class, bitmaps (RLE ones too), icons, JPEG files, and
// pictures a text names by a file address in every format they come in.
// Each loads into a picture that holds a good image, and what it takes is
// drawn twice: stretched into a small bitmap and at its own size.
#include "OutsidePictureSeeds.h"
#include "ReadFuzz.h"
#include <zlib.h>
#include <cstring>
#include "Jpeg.h"
#include "PictureContainer.h"
#include "PictureForms.h"
#include "PngImage.h"
#include "PngWriter.h"
#include "acPNG.h"

namespace readfuzz {
namespace {

// The caller must make sure that four bytes exist from the given place on, as nothing is checked
// here.
uint32_t BE32(const std::string& s, std::size_t at)
{
    return uint32_t(Byte(s[at])) << 24 | uint32_t(Byte(s[at + 1])) << 16 | uint32_t(Byte(s[at + 2])) << 8 |
           Byte(s[at + 3]);
}

// Chunk checksums made right again, so that damage reaches past them.
void FixPngChecksums(std::string& s)
{
    // Starts behind the 8-byte signature. A chunk has 12 bytes besides its data: length, type and
    // checksum of four each. A header chunk at 8 with 13 data bytes has its checksum at 8 + 8 + 13
    // = 29, and the next chunk starts at 33.
    for (std::size_t at = 8; at + 12 <= s.size();) {
        const uint32_t length = BE32(s, at);
        // The loop condition keeps this subtraction from wrapping, while adding a damaged length
        // to the position could overflow. A chunk that claims more than is left ends the walk, and
        // what follows stays as it is.
        if (length > s.size() - at - 12)
            break;
        // The checksum covers the type and the data but not the length field, hence the start at 4
        // and the 4 added bytes.
        const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(s.data() + at + 4), length + 4);
        std::string le;
        pngwriter::PutBE32(le, crc);
        // Four bytes replace four, so the positions of later chunks do not move.
        s.replace(at + 8 + length, 4, le);
        at += 12 + length;
    }
}

// Small values and values at or beside the edges of field widths. Narrower fields take only the
// low bytes: 200000000 is 0x0BEBC200 and becomes 0xC200, or 49664, in a 16-bit field.
const uint32_t Sizes[] = {0, 1, 2, 3, 7, 255, 256, 4095, 4097, 16384, 32767, 65535, 200000000, 0x7FFFFFFF, 0xFFFFFFFF};

// The fields that say how large the picture is, set to telling values.
std::string SizeField(std::string s, TRandom& r)
{
    const uint32_t value = Sizes[r.Below(std::size(Sizes))];
    // Writes the low bytes of the value in the order asked for: 4097 in two bytes is 10 01
    // big-endian and 01 10 little-endian. Bytes past the end are dropped, so the file keeps its
    // length.
    auto put = [&](std::size_t at, int width, bool bigEndian) {
        for (int i = 0; i < width && at + i < s.size(); ++i)
            s[at + i] = static_cast<char>(value >> (8 * (bigEndian ? width - 1 - i : i)));
    };
    if (s.size() > 24 && s.compare(0, 4, "\x89PNG") == 0) {
        // The width of a PNG is at 16 and its height at 20, both big-endian.
        put(16 + 4 * r.Below(2), 4, true);
    } else if (s.size() > 4 && s.compare(0, 2, "\xFF\xD8") == 0) {
        // A frame header: FF C0..C2, length, precision, height, width.
        for (std::size_t at = 2; at + 9 < s.size(); ++at)
            if (Byte(s[at]) == 0xFF && Byte(s[at + 1]) >= 0xC0 && Byte(s[at + 1]) <= 0xC2) {
                // The height is 5 bytes after the FF and the width 7 bytes after it. The loop's
                // bound keeps both inside the file, and only the first match is changed.
                put(at + 5 + 2 * r.Below(2), 2, true);
                break;
            }
    } else if (s.size() > 30 && s.compare(0, 2, "BM") == 0) {
        const std::size_t fields[] = {2, 10, 14, 18, 22, 28, 30, 34, 46};
        // Each write is four bytes wide, also at 28, where the bit count has only two: there the
        // low half of the compression field changes with it.
        put(fields[r.Below(std::size(fields))], 4, false);
    } else if (s.size() > 22) {
        // An icon directory entry: width, height, colours, then sizes.
        const std::size_t fields[] = {4, 6, 8, 14, 18};
        // Whatever no signature above has claimed is treated as an icon. The 6 skips the
        // directory's header, and the 16 picks the first or the second entry.
        put(6 + 16 * r.Below(2) + fields[r.Below(std::size(fields))], r.Below(2) ? 1 : 4, false);
    }
    return s;
}

// Runs one picture class through its own stream loader. Load reads straight into the picture that
// already holds a good image, so what a failed load does to that image shows in Fingerprint. The
// seed list must not be empty, and its first seed must load, as Restore reads it.
template <class TPictureClass>
class TPictureReader : public TReader {
public:
    explicit TPictureReader(std::vector<std::string> Seeds) : FSeeds(std::move(Seeds))
    {
        FCanvasBitmap->SetPixelFormat(pf32bit);
        FCanvasBitmap->SetSize(48, 48);
        // Comes last, since it reads the first of the seeds stored above.
        Restore();
    }
    std::vector<std::string> Seeds() override { return FSeeds; }
    std::string Damage(const std::string& Bytes, TRandom& Random, std::string& Name) override
    {
        std::string s;
        // One input in four gets a telling value in a size field; the rest take the general
        // mutations.
        if (Random.Below(4) == 0) {
            Name = "size field";
            s = SizeField(Bytes, Random);
        } else {
            s = Mutate(Bytes, Random, Name);
        }
        // The signature is looked for after the damage, which may have destroyed it. About two in
        // three damaged PNG files get matching checksums and so reach the code behind the check;
        // the others keep theirs, so that the check itself is tried too.
        if (s.size() > 8 && s.compare(0, 4, "\x89PNG") == 0 && Random.Below(3) != 0)
            FixPngChecksums(s);
        return s;
    }
    bool Load(const std::string& Bytes, std::string&) override
    {
        TOwned<TMemoryStream> stream = StreamOf(Bytes);
        FPicture->LoadFromStream(stream.get());
        return true;
    }
    void Use() override
    {
        FCanvasBitmap->GetCanvas()->StretchDraw(TRect(0, 0, 48, 48), FPicture.get());
        FCanvasBitmap->GetCanvas()->Draw(0, 0, FPicture.get());
    }
    std::string Fingerprint() override
    {
        std::string f = std::to_string(FPicture->GetWidth()) + "x" + std::to_string(FPicture->GetHeight());
        // The pixel format is added for bitmaps, so that a change of format shows even where the
        // size agrees.
        if (auto* bitmap = dynamic_cast<TBitmap*>(FPicture.get()))
            f += " format " + std::to_string(bitmap->GetPixelFormat());
        try {
            TOwned<TMemoryStream> saved(New<TMemoryStream>());
            FPicture->SaveToStream(saved.get());
            f += " " + Hash(saved->Memory(), static_cast<std::size_t>(saved->GetSize()));
        } catch (const Exception& e) {
            // A save that raises becomes part of the text, so states before and after a load can
            // still be compared when the picture cannot be saved.
            f += " save raised " + ErrorOutcome(e);
        }
        return f;
    }
    void Restore() override
    {
        // A new object is made instead of loading over the old one, so nothing a damaged file left
        // inside carries over to the next input.
        FPicture.reset(New<TPictureClass>());
        TOwned<TMemoryStream> stream = StreamOf(FSeeds[0]);
        FPicture->LoadFromStream(stream.get());
    }

private:
    std::vector<std::string> FSeeds;
    TOwned<TBitmap> FCanvasBitmap{New<TBitmap>()};
    TOwned<TPictureClass> FPicture;
};

std::vector<std::string> PngSeeds()
{
    std::vector<std::string> seeds{FixtureBytes(L"vcl\\alpha.png")};
    // Pairs of PNG colour type and bit depth, such as 3 and 2 for a palette of four colours.
    const int layouts[][2] = {{0, 1}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 2}, {3, 8}, {4, 8}, {6, 8}, {6, 16}};
    uint32_t seed = 1;
    for (const auto& l : layouts) {
        pngwriter::Image image = pngwriter::MakeImage(5 + seed % 40, 3 + seed % 23, l[0], l[1], seed);
        // Every third picture is interlaced: with the seed counting from 1, these are the pairs
        // {0, 16}, {3, 2} and {6, 8}.
        image.Interlace = seed % 3 == 0;
        if (l[0] == 3)
            image.Transparency = "\x00\x40\x80";
        seeds.push_back(pngwriter::Encode(image, 64 + seed % 200));
        ++seed;
    }
    return seeds;
}

template <class T>
std::unique_ptr<TReader> MakePicture(std::vector<std::string> Seeds)
{
    return std::make_unique<TPictureReader<T>>(std::move(Seeds));
}

// A picture a text names by a file address, read from a file of the reader's
// folder as that road reads it, under its limit. The picture that holds a
// good one is replaced only by one that was taken.
class THTMLPictureReader : public TReader {
public:
    explicit THTMLPictureReader(const std::wstring& Folder) : FFile(Folder + L"\\picture")
    {
        FCanvasBitmap->SetPixelFormat(pf32bit);
        FCanvasBitmap->SetSize(48, 48);
        // Of the forms with RST in their name only those with RST0 become seeds. The first form
        // taken is also the picture Restore loads.
        for (const pictureforms::TForm& form : pictureforms::AllForms())
            if (form.What.find("RST") == std::string::npos || form.What.find("RST0") != std::string::npos)
                FSeeds.push_back(form.Make(pictureforms::BaseWidth, pictureforms::BaseHeight));
        FSeeds.push_back(FixtureBytes(L"pack\\foundation\\three-frames.gif"));
        for (const auto& more : {MetafileSeeds(), TiffSeeds(), InkJpegSeeds()})
            FSeeds.insert(FSeeds.end(), more.begin(), more.end());
        Restore();
    }
    std::vector<std::string> Seeds() override { return FSeeds; }
    std::string Damage(const std::string& Bytes, TRandom& Random, std::string& Name) override
    {
        // Three in four inputs take the general mutations, as do files below 16 bytes.
        if (Random.Below(4) != 0 || Bytes.size() < 16)
            return Mutate(Bytes, Random, Name);
        // A 16-bit size of a GIF's screen or frame, a TIFF's entry or any
        // header's, set to a telling value.
        Name = "16-bit field";
        std::string s = Bytes;
        // Stays within the first 96 bytes and leaves room for the second byte: a file of 200 bytes
        // gives places 0 to 94, so the last byte written is at 95.
        const std::size_t at = Random.Below(static_cast<uint32_t>(std::min<std::size_t>(s.size(), 96) - 1));
        const uint32_t value = Sizes[Random.Below(std::size(Sizes))];
        // The value goes in low byte first, cut to 16 bits.
        s[at] = static_cast<char>(value & 0xFF);
        s[at + 1] = static_cast<char>((value >> 8) & 0xFF);
        return s;
    }
    bool Load(const std::string& Bytes, std::string& Outcome) override
    {
        testing_support::WriteBytes(FFile, Bytes);
        TOwned<THTMLPicture> picture(New<THTMLPicture>());
        picture->LoadFromURL(L"FILE://" + FFile);
        // After the call an empty picture is what marks a refusal. The new object is then dropped
        // and FPicture keeps the last good picture.
        if (picture->GetEmpty()) {
            Outcome = "refused";
            return false;
        }
        FPicture = std::move(picture);
        return true;
    }
    void Use() override
    {
        FCanvasBitmap->GetCanvas()->StretchDraw(TRect(0, 0, 48, 48), FPicture.get());
        FCanvasBitmap->GetCanvas()->Draw(0, 0, FPicture.get());
    }
    std::string Fingerprint() override
    {
        TOwned<TMemoryStream> saved(New<TMemoryStream>());
        FPicture->SaveToStream(saved.get());
        return std::to_string(FPicture->GetWidth()) + "x" + std::to_string(FPicture->GetHeight()) + " " +
               Hash(saved->Memory(), static_cast<std::size_t>(saved->GetSize()));
    }
    void Restore() override
    {
        // Reads the seed from a stream and not by address, so the file that Load wrote plays no
        // part.
        FPicture.reset(New<THTMLPicture>());
        TOwned<TMemoryStream> stream = StreamOf(FSeeds[0]);
        FPicture->LoadFromStream(stream.get());
    }

private:
    // One name serves for every input and has no extension, so the name says nothing about the
    // format.
    std::wstring FFile;
    std::vector<std::string> FSeeds;
    TOwned<TBitmap> FCanvasBitmap{New<TBitmap>()};
    TOwned<THTMLPicture> FPicture;
};

} // namespace

std::unique_ptr<TReader> MakeHTMLPictureReader(const std::wstring& Folder)
{
    return std::make_unique<THTMLPictureReader>(Folder);
}

std::unique_ptr<TReader> MakeSkinPngReader(const std::wstring&) { return MakePicture<TPNGGraphic>(PngSeeds()); }
// Also serves readers that bring their own seeds. The first one should be small, as it is loaded
// again at each Restore.
std::unique_ptr<TReader> MakeSkinPngReaderOf(std::vector<std::string> Seeds)
{
    return MakePicture<TPNGGraphic>(std::move(Seeds));
}
// Uses the same seeds as the skin library's class, so both PNG classes meet the same forms.
std::unique_ptr<TReader> MakePngReader(const std::wstring&) { return MakePicture<TPngImage>(PngSeeds()); }

std::unique_ptr<TReader> MakeBitmapReader(const std::wstring&)
{
    std::vector<std::string> seeds;
    for (const wchar_t* name : {L"quad24.bmp", L"quad8-rle.bmp", L"quad-os2.bmp", L"quad16.bmp", L"quad32.bmp"})
        seeds.push_back(FixtureBytes(std::wstring(L"vcl\\") + name));
    return MakePicture<TBitmap>(seeds);
}

std::unique_ptr<TReader> MakeIconReader(const std::wstring&)
{
    return MakePicture<TIcon>({FixtureBytes(L"vcl\\two-sizes.ico"), FixtureBytes(L"vcl\\core-headers.ico")});
}

std::unique_ptr<TReader> MakeJpegReader(const std::wstring&)
{
    // The fixtures come before the ink files, so Restore goes back to the ordinary photo.
    std::vector<std::string> seeds{FixtureBytes(L"vcl\\photo.jpg"), FixtureBytes(L"vcl\\photo-progressive.jpg")};
    const std::vector<std::string> inks = InkJpegSeeds();
    seeds.insert(seeds.end(), inks.begin(), inks.end());
    return MakePicture<TJPEGImage>(seeds);
}

} // namespace readfuzz
