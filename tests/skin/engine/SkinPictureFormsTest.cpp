// Pictures and names a skin brings: each image in every header form its
// reader meets, held to the skin image limit by that reader; previews
// likewise; a name that leaves the skin's folder, which is damage of the
// skin and never reaches the file system; and an image file larger than any
// picture within the limit, which is not read.
#include <gtest/gtest.h>
#include "FileCallWatch.h"
#include "LargeFile.h"
#include "MemorySupport.h"
#include "PictureForms.h"
#include "SkinFiles.h"
#include "StreamBytes.h"
#include "TestSupport.h"
#include "acSkinList.h"
#include "sSkinLoader.h"
#include <algorithm>
#include <cwctype>

namespace {

using pictureforms::BaseHeight;
using pictureforms::BaseWidth;
using testing_support::TempDir;

struct Skins {
    TempDir dir;
    TOwned<TsSkinManager> m = NewManager();
    Skins()
    {
        m->SetSkinDirectory(dir.Path());
        WriteSkinFolder(dir.File(L"Blocks"), DescribedSkinFiles("Blocks"));
        EXPECT_EQ(Load(L"Blocks"), L"");
    }
    // Loads the skin; the texts of the message boxes it shows (answered with OK).
    std::wstring Load(const std::wstring& Name)
    {
        return AnsweringBoxes([&] { m->SetSkinName(Name); });
    }
    // The skin "Bad": Blocks with File added and Value under PANEL's key PATTERN2.
    std::wstring LoadWith(const std::string& File, const std::string& Bytes, const std::string& Value)
    {
        TSkinFiles files = DescribedSkinFiles("Blocks");
        if (!File.empty())
            FileOf(files, File) = Bytes;
        SetOption(files, "PANEL", "PATTERN2", Value);
        WriteSkinFolder(dir.File(L"Bad"), files);
        return Load(L"Bad");
    }
    // The previous skin is in force after a refused load.
    void ExpectBlocks(const char* What)
    {
        EXPECT_EQ(m->GetSkinName(), L"Blocks") << What;
        EXPECT_TRUE(m->CommonSkinData.Active) << What;
        ExpectTablesOfDescription(*m, "Blocks");
    }
};

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

} // namespace

// A skin image in each header form: at its own size it loads; stating more
// than 4096 x 4096 pixels where its decoder reads the size, the skin is
// refused with the usual box and the previous one stays.
TEST(SkinPictureForms, EveryImageFormOverTheLimitIsDamageOfTheSkin)
{
    std::vector<pictureforms::TForm> forms;
    for (auto part : {pictureforms::JpegForms(), pictureforms::PngForms(), pictureforms::BmpForms()})
        forms.insert(forms.end(), part.begin(), part.end());
    Skins s;
    for (const pictureforms::TForm& form : forms) {
        SCOPED_TRACE(form.What);
        std::string file = "TEX" + Narrow(form.Extension);
        for (char& c : file)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A PNG file is an image only in a "!" entry.
        const std::string value = form.Extension == std::wstring(L".png") ? "!" + file : file;
        EXPECT_EQ(s.LoadWith(file, form.Make(BaseWidth, BaseHeight), value), L"");
        EXPECT_EQ(s.m->GetSkinName(), L"Bad");
        const TsMaskData* image = FindImage(*s.m, L"PANEL", L"PATTERN2");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->R.Width(), int(BaseWidth));
        EXPECT_EQ(image->R.Height(), int(BaseHeight));
        ASSERT_EQ(s.Load(L"Blocks"), L"");
        for (const auto& [w, h] : {std::pair{4097u, 4096u}, std::pair{65535u, 65535u}}) {
            const std::wstring box = s.LoadWith(file, form.Make(w, h), value);
            // The JPEG decoder refuses sides over 65500 pixels itself, before it
            // tells the size; the bitmap reader finds rows missing for the size
            // before it makes anything of it.
            if (w < 65500 && form.Extension != std::wstring(L".bmp"))
                EXPECT_NE(box.find(L"The image is " + std::to_wstring(w) + L" x " + std::to_wstring(h)),
                          std::wstring::npos)
                    << box;
            EXPECT_NE(box.find(L"\"Bad\" was not loaded"), std::wstring::npos) << box;
            s.ExpectBlocks(form.What.c_str());
        }
    }
}

// A packed skin's preview: a PNG in each form is shown at its own size and
// refused over the limit.
TEST(SkinPictureForms, APreviewOverTheLimitIsNotShownInAnyForm)
{
    for (const pictureforms::TForm& form : pictureforms::PngForms()) {
        TacSkinPreviewList previews;
        TOwned<TMemoryStream> kept = testing_support::StreamOf(form.Make(BaseWidth, BaseHeight));
        EXPECT_EQ(previews.AddPng(kept.get()), 0) << form.What;
        for (const auto& [w, h] : {std::pair{4097u, 4096u}, std::pair{4096u, 4097u}, std::pair{65535u, 65535u}}) {
            TOwned<TMemoryStream> refused = testing_support::StreamOf(form.Make(w, h));
            EXPECT_EQ(previews.AddPng(refused.get()), -1) << form.What << ": " << w << " x " << h;
        }
        EXPECT_EQ(previews.Count(), 1) << form.What;
    }
}

// A skin's file names resolve in its own folder only: one that names a
// drive, a server, a device, a stream or a folder above is damage of the
// skin, said in the usual box, and the name never reaches the platform's
// file calls. Every kind of entry that names a file holds to it.
TEST(SkinPictureForms, ANameThatLeavesTheSkinsFolderIsDamageAndIsNeverOpened)
{
    const char* names[] = {
        "\\\\TAVELIN-SERVER\\SHARE\\X.BMP:S",
        "\\\\TAVELIN-SERVER\\SHARE\\X.BMP",
        "//TAVELIN-SERVER/SHARE/X.BMP",
        "\\\\?\\UNC\\TAVELIN-SERVER\\SHARE\\X.BMP",
        "\\\\.\\PIPE\\TAVELIN-SKIN",
        "\\\\?\\GLOBALROOT\\DEVICE\\TAVELIN",
        "C:\\TAVELIN-SKIN.BMP",
        "C:TAVELIN-SKIN.BMP",
        "\\TAVELIN-SKIN.BMP",
        "GRIP.PNG:TAVELIN",
        "..\\BLOCKS\\GRIP.PNG",
        "SUB\\..\\..\\BLOCKS\\GRIP.PNG",
        "CONIN$",
        "COM1.BMP",
        "LPT1.PNG",
        "NUL.JPG",
    };
    Skins s;
    const auto expectRefused = [&](const std::string& what, const std::string& name, const std::wstring& box,
                                   const testing_support::TFileCallWatch& watch) {
        EXPECT_NE(box.find(L"The skin names a file outside its folder: \"" + std::wstring(name.begin(), name.end())),
                  std::wstring::npos)
            << what << ": " << box;
        EXPECT_NE(box.find(L"\"Bad\" was not loaded"), std::wstring::npos) << what << ": " << box;
        // Every name the load gave the platform, past the skins' folder, holds
        // nothing of the name that leaves it.
        const std::wstring folder = s.dir.Path() + L"\\";
        for (const std::wstring& call : watch.Seen()) {
            std::wstring given = call.substr(call.find(L": ") + 2);
            if (CompareStringOrdinal(given.c_str(), static_cast<int>(std::min(given.size(), folder.size())),
                                     folder.c_str(), static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL)
                given = given.substr(folder.size());
            for (wchar_t& c : given)
                c = static_cast<wchar_t>(std::towupper(c));
            for (const wchar_t* part : {L"TAVELIN", L"BLOCKS\\GRIP", L"CONIN", L"COM1", L"LPT1", L"NUL."})
                EXPECT_EQ(given.find(part), std::wstring::npos) << what << ": " << Narrow(call);
        }
        s.ExpectBlocks(what.c_str());
    };
    for (const char* name : names) {
        testing_support::TFileCallWatch watch;
        ASSERT_TRUE(watch.Watches("GetFileAttributesW"));
        ASSERT_TRUE(watch.Watches("CreateFileW"));
        expectRefused(std::string("an image entry naming ") + name, name, s.LoadWith("", "", std::string("!") + name),
                      watch);
    }
    // The other entries that name files: a file name as the whole value, a
    // texture's own file, the master bitmap and a font.
    const std::string unc = names[0];
    const struct {
        const char* What;
        std::function<void(TSkinFiles&)> Name;
    } kinds[] = {
        {"a file name value", [&](TSkinFiles& f) { SetOption(f, "PANEL", "PATTERN2", unc); }},
        {"a texture's file",
         [&](TSkinFiles& f) { SetOption(f, "PANEL", "PATTERN2", "~0000,0000,0010,0010,01,0,~~~~~" + unc); }},
        {"the master bitmap", [&](TSkinFiles& f) { SetOption(f, "GLOBALINFO", "MASTERBITMAP", unc); }},
        {"a font",
         [&](TSkinFiles& f) {
             SetOption(f, "GLOBALINFO", "FontCount", "1");
             SetOption(f, "GLOBALINFO", "FontFile0", unc);
         }},
    };
    for (const auto& kind : kinds) {
        TSkinFiles files = DescribedSkinFiles("Blocks");
        kind.Name(files);
        WriteSkinFolder(s.dir.File(L"Bad"), files);
        testing_support::TFileCallWatch watch;
        expectRefused(kind.What, unc, s.Load(L"Bad"), watch);
    }
    // A name inside the folder, through a folder of its own, still loads.
    TSkinFiles files = DescribedSkinFiles("Blocks");
    FileOf(files, "TEX.PNG") = pictureforms::PngStating(6, 8, 0, BaseWidth, BaseHeight);
    SetOption(files, "PANEL", "PATTERN2", "!SUB\\..\\TEX.PNG");
    WriteSkinFolder(s.dir.File(L"Bad"), files);
    CreateDirectoryW(s.dir.File(L"Bad\\SUB").c_str(), nullptr);
    EXPECT_EQ(s.Load(L"Bad"), L"");
    EXPECT_NE(FindImage(*s.m, L"PANEL", L"PATTERN2"), nullptr);
    RemoveDirectoryW(s.dir.File(L"Bad\\SUB").c_str());
}

// An image file of 512 MB in a skin's folder is refused from its size,
// without being read, and the previous skin stays.
TEST(SkinPictureForms, AnImageFileLargerThanAnyWithinTheLimitIsNotRead)
{
    Skins s;
    TSkinFiles files = DescribedSkinFiles("Blocks");
    SetOption(files, "PANEL", "PATTERN2", "!TEX.PNG");
    WriteSkinFolder(s.dir.File(L"Bad"), files);
    testing_support::WriteLargeFile(s.dir.File(L"Bad\\TEX.PNG"),
                                    pictureforms::PngStating(6, 8, 0, BaseWidth, BaseHeight), 512ull << 20);
    std::wstring box;
    const SIZE_T grown = testing_support::PeakMemoryRise([&] { box = s.Load(L"Bad"); });
    EXPECT_NE(box.find(L"The picture file is 536870912 bytes"), std::wstring::npos) << box;
    EXPECT_NE(box.find(L"TEX.PNG"), std::wstring::npos) << box;
    EXPECT_LT(grown, SIZE_T(32) << 20);
    s.ExpectBlocks("a large file");
}
