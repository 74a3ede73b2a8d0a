// Plain labels on a skinned form take the skin's font colour while the skin
// is on and get their own back when it goes. The provider keeps each
// label's own colour until then; a label that is freed meanwhile leaves the
// list at once, so that a new label at its address starts clean.
#include "sSkinProvider.h"
#include "StdCtrls.h"
#include "sConst.h"
#include "sSkinManager.h"
#include <algorithm>

namespace {

bool SeeThroughLabel(TCustomLabel* Label, TsSkinManager* Manager)
{
    TacLabelsSupport* options = Manager ? dynamic_cast<TacLabelsSupport*>(Manager->LabelsOptions()) : nullptr;
    return Label->GetTransparent() || (options && options->TransparentAlways);
}

} // namespace

void TsSkinProvider::InitLabel(TControl* Control, bool Skinned)
{
    auto* label = dynamic_cast<TCustomLabel*>(Control);
    if (!label)
        return;
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    auto saved = std::find_if(SavedLabelColors.begin(), SavedLabelColors.end(),
                              [&](const TacLabelColor& Entry) { return Entry.Control == Control; });
    if (Skinned) {
        if ((label->GetTag() & NoSkinTag) == NoSkinTag)
            return;
        if (saved == SavedLabelColors.end()) {
            TacLabelColor entry;
            entry.Color = label->GetFont()->GetColor();
            entry.Control = Control;
            entry.ParentFont = label->GetParentFont();
            SavedLabelColors.push_back(entry);
            // Told when it goes, so that its entry goes too.
            Control->FreeNotification(this);
        }
        if (SeeThroughLabel(label, manager))
            label->ControlStyle >> csOpaque;
        if (DefaultManager)
            label->GetFont()->SetColor(DefaultManager->GetGlobalFontColor());
        return;
    }
    if (saved != SavedLabelColors.end()) {
        if (!saved->ParentFont)
            label->GetFont()->SetColor(saved->Color);
        else if (label->GetParentFont()) {
            if (label->GetParent())
                label->GetFont()->SetColor(label->GetParent()->GetFont()->GetColor());
        } else
            label->SetParentFont(true);
        // The last entry takes its place.
        *saved = SavedLabelColors.back();
        SavedLabelColors.pop_back();
        Control->RemoveFreeNotification(this);
    }
    if (SeeThroughLabel(label, manager))
        label->ControlStyle << csOpaque;
}

void TsSkinProvider::RemoveSavedLabel(TComponent* Component)
{
    auto saved = std::find_if(SavedLabelColors.begin(), SavedLabelColors.end(),
                              [&](const TacLabelColor& Entry) { return Entry.Control == Component; });
    if (saved == SavedLabelColors.end())
        return;
    *saved = SavedLabelColors.back();
    SavedLabelColors.pop_back();
}
