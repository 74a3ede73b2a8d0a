// The available skins with their previews, and the manager's name lists.
#include "acSkinList.h"
#include "acMessageBox.h"
#include "acntTypes.h"
#include "sGraphUtils.h"
#include "sMessages.h"
#include "PixelLimit.h"
#include "sSkinLoaderParts.h"
#include "sSkinManager.h"
#include "sSkinText.h"
#include "sVclUtils.h"
#include <random>

// Gives the new image's index, or -1 with the list unchanged when the PNG cannot be decoded or is
// empty. Stored images are brought to Width by Height, whatever the size of the source.
int TacSkinPreviewList::AddPng(TStream* Data)
{
    TOwned<TBitmap> picture(New<TBitmap>());
    try {
        // The limit lives only as long as this block, so it covers the decoding and not the
        // scaling further down.
        TPixelLimitScope limit(skinload::MaxSkinImagePixels);
        Data->SetPosition(0);
        LoadPngStreamToBitmap(picture.get(), Data);
    } catch (const Exception&) {
        return -1;
    }
    if (picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return -1;
    // The target image is 32 bits deep, so the source is converted before it is copied or
    // resampled into it.
    picture->SetPixelFormat(pf32bit);
    TOwned<TBitmap> image(MakeBitmap32(Width, Height));
    if (picture->GetWidth() == Width && picture->GetHeight() == Height)
        DuplicateBitmap(image.get(), picture.get());
    else
        ResampleBitmap(picture.get(), image.get(), Width, Height, 6);
    FImages.push_back(std::move(image));
    return Count() - 1;
}

// Takes the bitmap without AddPng's scaling step; UpdateData uses it for images that another list
// has already prepared.
int TacSkinPreviewList::AddCopy(TBitmap* Bmp)
{
    TOwned<TBitmap> image(MakeBitmap32(Width, Height));
    DuplicateBitmap(image.get(), Bmp);
    FImages.push_back(std::move(image));
    return Count() - 1;
}

// ---------------------------------------------------------------------------
TacSkinListController::TacSkinListController(TsSkinManager* AOwner) : SkinManager(AOwner) {}

void TacSkinListController::AddControl(TControl* Ctrl)
{
    if (CtrlIndex(Ctrl) >= 0)
        return;
    // True only when no skins are listed and every earlier control has left. The new control is
    // added before ResetList, so it hears the notice and can ask for the names.
    bool wasEmpty = SkinList.empty();
    for (TControl* c : Controls)
        wasEmpty = wasEmpty && !c;
    Controls.push_back(Ctrl);
    if (wasEmpty)
        ResetList(true);
}

void TacSkinListController::DelControl(TControl* Ctrl)
{
    const int index = CtrlIndex(Ctrl);
    // The slot is cleared, not erased, so the other controls keep their indexes; code that goes
    // through Controls therefore has to skip nulls.
    if (index >= 0)
        Controls[index] = nullptr;
}

int TacSkinListController::CtrlIndex(TControl* Ctrl) const
{
    for (std::size_t i = 0; i < Controls.size(); ++i)
        if (Controls[i] && Controls[i] == Ctrl)
            return static_cast<int>(i);
    return -1;
}

void TacSkinListController::SendListChanged()
{
    // The loop runs over a copy because a control may register another one while it answers, and
    // the growing vector could move its storage under the loop.
    for (TControl* c : std::vector<TControl*>(Controls))
        if (c)
            SendControlCommand(c, SKC_SKIN_LIST_CHANGED, 0);
}

void TacSkinListController::SendSkinChanged()
{
    for (TControl* c : std::vector<TControl*>(Controls)) {
        if (!c)
            continue;
        auto* windowed = dynamic_cast<TWinControl*>(c);
        // A control with a window gets the notice posted and handles it later from its message
        // queue; one without a handle has no queue to post to and is told at once.
        if (windowed && windowed->HandleAllocated())
            PostOwnMessage(windowed->GetHandle(), SkinCommandMessage, SkinCommandWParam(SKC_SKIN_CHANGED_NOTIFY), 0);
        else
            SendControlCommand(c, SKC_SKIN_CHANGED_NOTIFY, 0);
    }
}

void TacSkinListController::ResetList(bool Notify)
{
    // Without Notify the list is only emptied, neither marked out of date nor announced:
    // UpdateData uses that form, fills the list and then sends a single notice itself.
    SkinList.clear();
    ImgList.Clear();
    if (Notify) {
        UpdateNeeded = true;
        SendListChanged();
    }
}

bool TacSkinListController::CanUpdate() const
{
    return !SkinManager->ManagerState.Contains(msSkinLoading) &&
           !SkinManager->ComponentState().Contains(csDestroying);
}

// A list that cannot be built now stays out of date for the next query.
void TacSkinListController::UpdateIfNeeded()
{
    if (UpdateNeeded && CanUpdate()) {
        // The flag is cleared before the list is built, because UpdateData ends with a notice. A
        // control that answers by asking for the names comes back here through GetSkinNames and
        // would otherwise start the build again.
        UpdateNeeded = false;
        UpdateData(true);
    }
}

void TacSkinListController::UpdateData(bool)
{
    TsSkinManager* m = SkinManager;
    if (!CanUpdate())
        return;
    TsSkinManager* def = DefaultManager;
    // When the default manager uses the same directory, its list is copied and the previews need
    // not be read and decoded again. For the default manager itself this stays null, so the update
    // below goes only one level deep.
    TacSkinListController* other = def && def != m && def->GetSkinDirectory() == m->GetSkinDirectory()
                                       ? def->SkinListController()
                                       : nullptr;
    if (other)
        other->UpdateIfNeeded();
    // Only a list that is up to date is copied; else this one is read itself.
    if (other && !other->UpdateNeeded) {
        ResetList(false);
        SkinList = other->SkinList;
        for (int i = 0; i < other->ImgList.Count(); ++i)
            ImgList.AddCopy(other->ImgList.Image(i));
        SendListChanged();
        return;
    }
    ResetList(false);
    if (m->GetSkinsFilter().Contains(sfiInternal))
        for (int i = 0; i < m->InternalSkins()->Count(); ++i) {
            TsStoredSkin* skin = m->InternalSkins()->Items(i);
            // An image index of -1 means no preview; the skin is listed all the same.
            TacSkinListData data{skin->Name, smInternal, -1};
            TOwned<TMemoryStream> preview(New<TMemoryStream>());
            if (ReadSkinPreview(preview.get(), skin->PackedData.get()))
                data.skImageIndex = ImgList.AddPng(preview.get());
            SkinList.push_back(data);
        }
    if (m->GetSkinsFilter().Contains(sfiExternal)) {
        const String dir = m->GetFullSkinDirectory();
        TSearchRec found;
        if (FindFirst(dir + L"*", faAnyFile, found) == 0) {
            do {
                const String& name = found.Name;
                // The leading dot rules out the entries for the directory itself and its parent.
                // In a do-while loop, continue still runs FindNext, so a skipped entry does not
                // stall the search.
                if (name.empty() || name[0] == L'.' || (found.Attr & faDirectory))
                    continue;
                // The extension is compared with case: "Blue.ASZ" is not listed.
                if (ExtractFileExt(name) != L".asz")
                    continue;
                // Only the final extension goes: "Two.asz.asz" is "Two.asz".
                TacSkinListData data{name.substr(0, name.size() - 4), smExtPacked, -1};
                TOwned<TMemoryStream> preview(New<TMemoryStream>());
                if (ReadSkinPreview(preview.get(), dir + name))
                    data.skImageIndex = ImgList.AddPng(preview.get());
                SkinList.push_back(data);
            } while (FindNext(found) == 0);
            FindClose(found);
        }
    }
    SendListChanged();
}

// ---------------------------------------------------------------------------
String TsSkinManager::GetSkinNames(TStrings* sl, bool CreateDataObject, int SkinType)
{
    sl->Clear();
    FSkinListController->UpdateIfNeeded();
    TOwned<TStringList> names(New<TStringList>());
    for (const TacSkinListData& data : FSkinListController->SkinList) {
        const bool internal = data.skSkinMode == smInternal;
        if ((SkinType == 0 && internal) || (SkinType == 1 && !internal))
            continue;
        TObject* item = nullptr;
        if (CreateDataObject) {
            // The data objects pass to sl together with their names and are not freed here, so
            // they are left to whoever holds that list.
            auto* drawData = New<TacItemDrawData>();
            drawData->ImageIndex = data.skImageIndex;
            item = drawData;
        }
        names->AddObject(data.skName, item);
    }
    names->Sort();
    for (int i = 0; i < names->Count(); ++i)
        sl->AddObject((*names)[i], names->GetObject(i));
    return names->Count() > 0 ? (*names)[0] : String();
}

String TsSkinManager::GetExternalSkinNames(TStrings* sl, bool CreateDataObject, int)
{
    return GetSkinNames(sl, CreateDataObject, 0);
}

String TsSkinManager::GetRandomSkin()
{
    TOwned<TStringList> names(New<TStringList>());
    // Type 2 matches neither filter, so internal and external skins are drawn from alike.
    GetSkinNames(names.get(), false, 2);
    if (names->Count() == 0)
        return String();
    static std::mt19937 generator;
    // Seeding anew on each call keeps the picks from following the fixed sequence of a
    // default-seeded generator. With 5 names, a draw of 13 gives index 3.
    generator.seed(std::random_device{}());
    return (*names)[static_cast<int>(generator() % static_cast<unsigned>(names->Count()))];
}

void TsSkinManager::ExtractByIndex(Integer Index, const String& DestDir)
{
    if (Index < 0 || Index >= FInternalSkins->Count())
        return;
    // The name is checked before the directory is created, so a refused skin leaves nothing on
    // disk. Two dots in a row are refused anywhere, so "v1..2" is not extracted either.
    TsStoredSkin* skin = FInternalSkins->Items(Index);
    // The name becomes a file name: no path of its own.
    if (skin->Name.find_first_of(L"\\/:") != String::npos || skin->Name.find(L"..") != String::npos)
        return;
    const String dir = IncludeTrailingPathDelimiter(DestDir);
    if (!DirectoryExists(dir) && !ForceDirectories(dir)) {
        ShowErrorMessage(dir + L" directory creation error.");
        return;
    }
    // A skin named "Blue" is written as "Blue extracted.asz"; one without packed data writes no
    // file and reports nothing.
    if (skin->PackedData && skin->PackedData->GetSize() > 0)
        skin->PackedData->SaveToFile(dir + skin->Name + L" extracted.asz");
}

void TsSkinManager::ExtractInternalSkin(const String& NameOfSkin, const String& DestDir)
{
    bool found = false;
    for (int i = 0; i < FInternalSkins->Count(); ++i) {
        if (FInternalSkins->Items(i)->Name != NameOfSkin)
            continue;
        found = true;
        // The directory must already exist here, although ExtractByIndex would create it when
        // called directly.
        if (DirectoryExists(DestDir))
            ExtractByIndex(i, DestDir);
        else
            ShowErrorMessage(L"Directory does not exists.");
    }
    if (!found)
        ShowErrorMessage(L"Skin does not exists.");
}
