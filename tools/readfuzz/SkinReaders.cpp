// Skins under damage: packed skin files and skin folders, loaded by a skin
// manager that holds a good skin. A refused skin must leave the manager with
// the skin it had: its name, sections, images and master bitmap.
#include "ReadFuzz.h"
#include <cstring>
#include "SkinFiles.h"

namespace readfuzz {
namespace {

const char* const SeedSkins[] = {"Blocks", "Buttons", "Values", "Borders"};

// A folder as one input: per file its name, a zero, its size (4 bytes) and
// its bytes.
std::string FolderInput(const TSkinFiles& Files)
{
    std::string s;
    for (const auto& [name, bytes] : Files) {
        s += name;
        s += '\0';
        skinwriter::PutLE32(s, static_cast<int32_t>(bytes.size()));
        s += bytes;
    }
    return s;
}

bool ReadFolderInput(const std::string& Input, TSkinFiles& Files)
{
    std::size_t at = 0;
    while (at < Input.size()) {
        const std::size_t end = Input.find('\0', at);
        if (end == std::string::npos || end + 5 > Input.size())
            return false;
        uint32_t size = 0;
        std::memcpy(&size, Input.data() + end + 1, 4);
        if (size > Input.size() - end - 5)
            return false;
        Files.emplace_back(Input.substr(at, end - at), Input.substr(end + 5, size));
        at = end + 5 + size;
    }
    return true;
}

// Damage to one file of the skin: its option text half the time.
std::string DamageOneFile(TSkinFiles Files, TRandom& Random, std::string& Name)
{
    std::size_t target = Random.Below(static_cast<uint32_t>(Files.size()));
    if (Random.Below(2))
        for (std::size_t i = 0; i < Files.size(); ++i)
            if (Files[i].first == "Options.dat")
                target = i;
    Files[target].second = Mutate(Files[target].second, Random, Name);
    Name = Files[target].first + ": " + Name;
    return FolderInput(Files);
}

void RemoveFolder(const std::wstring& Folder)
{
    WIN32_FIND_DATAW found;
    {
        const TFindHandle search(FindFirstFileW((Folder + L"\\*").c_str(), &found));
        if (search) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileW((Folder + L"\\" + found.cFileName).c_str());
            } while (FindNextFileW(search.Get(), &found));
        }
    }
    RemoveDirectoryW(Folder.c_str());
}

class TSkinReader : public TReader {
public:
    TSkinReader(const std::wstring& Folder, bool Packed) : FFolder(Folder), FPacked(Packed)
    {
        for (const char* name : SeedSkins)
            FSkins.push_back(DescribedSkinFiles(name));
        WriteSkinFolder(FFolder + L"\\Good", FSkins[0]);
        FManager = NewManager();
        FManager->SetSkinDirectory(FFolder);
        Restore();
    }
    ~TSkinReader() override
    {
        FManager.reset();
        for (const wchar_t* name : {L"Good", L"FuzzA", L"FuzzB"})
            RemoveFolder(FFolder + L"\\" + name);
    }
    std::vector<std::string> Seeds() override
    {
        std::vector<std::string> seeds;
        for (const TSkinFiles& files : FSkins)
            seeds.push_back(FPacked ? skinwriter::PackedSkin(files) : FolderInput(files));
        return seeds;
    }
    std::string Damage(const std::string& Bytes, TRandom& Random, std::string& Name) override
    {
        if (!FPacked) {
            TSkinFiles files;
            if (ReadFolderInput(Bytes, files) && !files.empty())
                return DamageOneFile(files, Random, Name);
            return Mutate(Bytes, Random, Name);
        }
        // Packed: the bytes themselves, or one file of a seed skin damaged
        // and packed again (damage that the entries' compression would
        // otherwise hide).
        if (Random.Below(2))
            return Mutate(Bytes, Random, Name);
        TSkinFiles files = FSkins[Random.Below(static_cast<uint32_t>(FSkins.size()))];
        TSkinFiles damaged;
        ReadFolderInput(DamageOneFile(files, Random, Name), damaged);
        Name = "packed " + Name;
        return skinwriter::PackedSkin(damaged);
    }
    bool Load(const std::string& Bytes, std::string& Outcome) override
    {
        // Two names by turns: a skin of the name the manager holds would not load again.
        const String name = FManager->GetSkinName() == L"FuzzA" ? L"FuzzB" : L"FuzzA";
        RemoveFolder(FFolder + L"\\" + name);
        if (FPacked) {
            fuzz::Save(FFolder + L"\\" + name + L".asz", Bytes);
        } else {
            TSkinFiles files;
            if (!ReadFolderInput(Bytes, files)) {
                Outcome = "not a folder input";
                return false;
            }
            WriteSkinFolder(FFolder + L"\\" + name, files);
        }
        const std::wstring boxes = AnsweringBoxes([&] { FManager->SetSkinName(name); });
        if (FManager->GetSkinName() == name)
            return true;
        std::string text = Narrow(boxes.substr(0, boxes.find(L'\r')));
        for (char& c : text)
            if (c >= '0' && c <= '9')
                c = '#';
        Outcome = "box: " + text.substr(0, 70);
        return false;
    }
    std::string Fingerprint() override
    {
        std::string f = Narrow(FManager->GetSkinName()) + " " + std::to_string(FManager->gd.size()) + " sections " +
                        std::to_string(FManager->ma.size()) + " images";
        if (TBitmap* master = FManager->MasterBitmap)
            f += " master " + std::to_string(master->GetWidth()) + "x" + std::to_string(master->GetHeight());
        return f;
    }
    void Restore() override
    {
        AnsweringBoxes([&] { FManager->SetSkinName(L"Good"); });
    }

private:
    std::wstring FFolder;
    bool FPacked;
    std::vector<TSkinFiles> FSkins;
    TOwned<TsSkinManager> FManager;
};

} // namespace

std::unique_ptr<TReader> MakePackedSkinReader(const std::wstring& F) { return std::make_unique<TSkinReader>(F, true); }
std::unique_ptr<TReader> MakeSkinFolderReader(const std::wstring& F) { return std::make_unique<TSkinReader>(F, false); }

} // namespace readfuzz
