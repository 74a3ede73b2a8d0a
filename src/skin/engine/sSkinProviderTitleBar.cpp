// The items of a form's title bar as the provider serves them: which skin
// section each one paints with, how one item is painted on the form image
// (or on any bitmap its fade asks for), the order they are painted in, and
// their hints.
//
// The provider never owns the title bar: it holds it under a free
// notification and lets go of it (and of the items' painter and fades)
// whichever of the two goes first.
#include "acTitleBar.h"
#include "ImgList.h"
#include "acLibraryGlobals.h"
#include "sAlphaGraph.h"
#include "sConst.h"
#include "sGraphUtils.h"
#include "sGraphUtilsRows.h"
#include "sSkinManager.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include <algorithm>

namespace {

// Stands for no blend colour chosen; the glyph painting below turns it into clNone.
constexpr TColor NoBlendColor = 0x1FFFFFFF;

// Brings a state into the range the section has, with 2 as the highest. For a section of two
// states, 2 becomes 1; a section with none, or a negative state, gives 0, so callers can index
// Props with the result.
int ClampState(const TsGeneralData& Section, int State)
{
    return std::max(0, std::min({State, static_cast<int>(Section.States) - 1, 2}));
}

// Transparent black over R of a 32-bit bitmap.
void ClearToTransparent(TBitmap* Bmp, const TRect& R)
{
    const TPixelRows rows = PixelRows32(Bmp);
    if (!rows)
        return;
    // GDI may still hold batched drawing for this bitmap; it has to land before the pixels are
    // written directly, or it could appear over the cleared area.
    GdiFlush();
    // The rectangle is cut to the bitmap. One that lies to the left of it gives a right below
    // left, which the max in the fill turns into an empty range.
    const int left = std::max<int>(0, R.left), right = std::min<int>(Bmp->GetWidth(), R.right);
    for (int y = std::max<int>(0, R.top); y < std::min<int>(Bmp->GetHeight(), R.bottom); ++y)
        std::fill(rows.Row(y) + left, rows.Row(y) + std::max(left, right), Cardinal{0});
}

// A section painted for an item: see-through sections through the DC
// painter on the bitmap's own background, the rest with their alpha.
void PaintItemSection(TsSkinManager* Manager, int Section, int State, const TRect& R, TBitmap* Bmp)
{
    // Callers pass -1 for an item without a section, and then nothing is painted.
    if (!Manager->IsValidSkinIndex(Section) || R.IsEmpty())
        return;
    const TsGeneralData& g = Manager->gd[Section];
    State = ClampState(g, State);
    const bool border = Manager->IsValidImgIndex(g.BorderIndex);
    // With full transparency and no border the DC painter is used in whatever state. A border with
    // bit 2 in its DrawMode goes that way at rest only: the same section in state 1 is painted
    // with its alpha.
    const bool viaDC = (g.Props[State].Transparency == 100 && !border) ||
                       (border && (Manager->ma[g.BorderIndex].DrawMode & 2) && State == 0);
    if (viaDC)
        PaintSkinItemToDC(Section, MakeCacheInfo(Bmp), State, R, TPoint(0, 0), Bmp->GetCanvas()->GetHandle(), Manager);
    else
        PaintSkinSectionOnBitmap32(Section, State, R, Bmp, Manager);
}

} // namespace

// ---------------------------------------------------------------------------
void TsSkinProvider::SetTitleBar(TComponent* Value)
{
    // Setting the same bar again neither registers a second notification nor repaints.
    if (Value == FTitleBar)
        return;
    // The old bar must be detached while FTitleBar still points to it, because DetachTitleBar
    // ignores any other component.
    if (FTitleBar)
        DetachTitleBar(FTitleBar);
    // A component that is not a TsTitleBar is stored as null, so assigning one just clears the
    // link.
    FTitleBar = dynamic_cast<TsTitleBar*>(Value) ? Value : nullptr;
    if (FTitleBar) {
        // The bar may be freed before the provider; Notification then hears of it and drops the
        // pointer.
        FTitleBar->FreeNotification(this);
        UpdateTitleBar();
    }
    // The items are painted into the cached form image, so it is marked as changed before the
    // frame is redrawn.
    if (FCommonData)
        FCommonData->BGChanged = true;
    RedrawNonClientArea();
}

// Lets go of a bar that stays alive: its items lose what ties them to this provider, then the
// notification, the pointer and the hint timer go. Null or a bar that is not the attached one is
// ignored.
void TsSkinProvider::DetachTitleBar(TComponent* Bar)
{
    if (!Bar || Bar != FTitleBar)
        return;
    // The items of a bar already being destroyed are not touched.
    if (TsTitleBar* bar = TitleBarOf(this); bar && !HasState(bar, csDestroying))
        for (int i = 0; i < bar->GetItems()->Count(); ++i) {
            TacTitleBarItem* item = bar->GetItems()->Items(i);
            // The handler holds this provider's pointer, so it must not stay behind on an item
            // that outlives the link.
            item->OnInternalDraw = nullptr;
            FreeAndNil(item->Timer);
        }
    FTitleBar->RemoveFreeNotification(this);
    FTitleBar = nullptr;
    // The timer's tag may still point to an item of this bar.
    FreeAndNil(FHintTimer);
    // A value of 2000 or more is dropped together with the bar; 1999 and below stay as they are.
    if (CurrentHT >= 2000)
        CurrentHT = 0;
}

// Clears the pointers to components that are going away, so that later calls find null and not a
// freed object.
void TsSkinProvider::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent)
        return;
    // Only the attached title bar detaches: a second one on the form is
    // none of ours. Its items are already gone with it.
    if (AComponent == FTitleBar) {
        // Unlike DetachTitleBar, this only clears the pointer: there are no items left to unhook.
        FTitleBar = nullptr;
        FreeAndNil(FHintTimer);
        if (CurrentHT >= 2000)
            CurrentHT = 0;
    }
    // The skin state's own manager going leaves it without one.
    if (FCommonData && AComponent == FCommonData->FSkinManager)
        FCommonData->FSkinManager = nullptr;
    // Runs for every removed component, whether or not it was the bar or the manager.
    RemoveSavedLabel(AComponent);
}

// Finds the skin section of each item again and hooks its painting. It runs when a bar is set and
// on each PrepareForm, because section indexes belong to the current skin; calling it repeatedly
// does no harm.
void TsSkinProvider::UpdateTitleBar()
{
    TsTitleBar* bar = TitleBarOf(this);
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (!bar)
        return;
    for (int i = 0; i < bar->GetItems()->Count(); ++i) {
        TacTitleBarItem* item = bar->GetItems()->Items(i);
        // Created once per item and reused by later calls, which only replace the index.
        if (!item->Data)
            item->Data = New<TacItemSkinData>();
        Integer index = -1;
        if (manager && !item->SkinSection.empty())
            index = manager->GetSkinIndex(item->SkinSection);
        // An item without a section name, or with one the skin does not know, falls back to the
        // section of its style. Styles without such a section keep -1.
        if (index < 0 && manager)
            switch (item->Style) {
            case bsButton: index = manager->ConstData.Sections[ssTBBtn]; break;
            case bsMenu: index = manager->ConstData.Sections[ssTBMenuBtn]; break;
            case bsTab: index = manager->ConstData.Sections[ssTBTab]; break;
            default: index = -1; break;
            }
        item->Data->SkinIndex = index;
        // The bitmap is a parameter because a fade may ask for the item on a bitmap other than the
        // form image. DetachTitleBar clears this handler.
        item->OnInternalDraw = [this](TacTitleBarItem* Item, const TRect& R, TBitmap* Bmp) {
            PaintTitleBarItem(Item, R, Bmp);
        };
    }
}

// ---------------------------------------------------------------------------
void TsSkinProvider::PaintTitleBarItems(int Width)
{
    TsTitleBar* bar = TitleBarOf(this);
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp : nullptr;
    if (!bar || !cache)
        return;
    // An item that UpdateTitleBar has not hooked yet is passed over.
    auto paint = [&](TacTitleBarItem* item) {
        if (item->OnInternalDraw)
            item->OnInternalDraw(item, item->Rect, cache);
    };
    std::vector<TacTitleBarItem*> downTabs;
    // Items go from last to first, so where two overlap the earlier one ends up on top.
    for (int i = bar->GetItems()->Count() - 1; i >= 0; --i) {
        TacTitleBarItem* item = bar->GetItems()->Items(i);
        // An item that does not fit whole is left out: with a Width of 300, a right edge of 300 is
        // painted and 301 is not.
        if (!item->Visible || item->Rect.left < 0 || item->Rect.right > Width)
            continue;
        if (item->Style == bsTab && item->GetDown())
            downTabs.push_back(item);
        else
            paint(item);
    }
    // A tab that is down overlaps its neighbours.
    for (TacTitleBarItem* item : downTabs)
        paint(item);
}

// Paints one item in stages: font and glow, then the background by style, then image, text and
// arrow, and the item's own drawing last. The background stage may change R, s, st and the colours
// that the later stages use.
void TsSkinProvider::PaintTitleBarItem(TacTitleBarItem* Item, const TRect& Rect, TBitmap* Bmp)
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    TsTitleBar* bar = TitleBarOf(this);
    // Data is null until UpdateTitleBar has seen the item.
    if (!Item || !Item->Data || !manager || !bar || !Bmp || Rect.IsEmpty())
        return;
    Integer s = Item->Data->SkinIndex;
    // Only an index past the end stops here; -1 goes on, since an item without a section still
    // shows its image and text.
    if (s >= static_cast<Integer>(manager->gd.size()))
        return;
    const bool formEnabled = Form && Form->GetEnabled();
    // Besides disabled items and forms, a menu item at rest is dimmed while the form is inactive.
    const bool dim = !Item->Enabled || !formEnabled || (Item->Style == bsMenu && Item->GetState() == 0 && !FormActive);
    // A dimmed item is drawn on a copy and blended back halfway.
    TOwned<TBitmap> copy;
    TBitmap* target = Bmp;
    if (dim) {
        // The copy has the full size of the bitmap, so the same coordinates serve for both.
        copy.reset(MakeBitmap32(Bmp->GetWidth(), Bmp->GetHeight()));
        BitBlt(copy->GetCanvas()->GetHandle(), 0, 0, Bmp->GetWidth(), Bmp->GetHeight(), Bmp->GetCanvas()->GetHandle(),
               0, 0, SRCCOPY);
        target = copy.get();
    }
    // A content width of zero is taken as not measured yet; tabs are centred by this width further
    // down.
    if (Item->FContentSize.cx == 0)
        Item->UpdateSize(!Item->AutoSize);
    TacFontData* fd = Item->FontData;
    Item->InitFont();
    TCanvas* canvas = target->GetCanvas();
    canvas->GetFont()->Assign(fd->UsedFont);
    const int state = Item->GetState();
    // The raw state picks images and button frames, while st is clamped for reading the section's
    // properties.
    int st = manager->IsValidSkinIndex(s) ? ClampState(manager->gd[s], state) : 0;
    TColor color = fd->GetFont()->GetColor();
    if (fd->UseSysColor && manager->IsValidSkinIndex(s))
        color = manager->gd[s].Props[st].FontColor.Color;
    // The canvas starts from UsedFont; name, height and style are each replaced only where the
    // item does not follow the system's.
    if (!fd->UseSysFontName)
        canvas->GetFont()->SetName(fd->GetFont()->GetName());
    if (!fd->UseSysSize)
        canvas->GetFont()->SetHeight(fd->GetFont()->GetHeight());
    if (!fd->UseSysStyle)
        canvas->GetFont()->SetStyle(fd->GetFont()->GetStyle());
    int glowSize = 0;
    TColor glowColor = 0;
    auto sectionGlow = [&](int Section, int State) {
        if (!manager->IsValidSkinIndex(Section))
            return;
        const TsGenState& g = manager->gd[Section].Props[ClampState(manager->gd[Section], State)];
        // A section's glow is capped, so 60 becomes 48. A section that is not valid leaves the
        // earlier values alone.
        glowSize = std::min(48, static_cast<int>(g.GlowSize));
        glowColor = g.GlowColor;
    };
    if (!fd->UseSysGlowing) {
        glowSize = fd->GlowSize;
        glowColor = fd->GlowColor;
    } else
        sectionGlow(s, st);
    canvas->GetFont()->SetCharset(UseDefaultCharset ? static_cast<TFontCharset>(DEFAULT_CHARSET)
                                                    : Form->GetFont()->GetCharset());
    // On a bitmap other than the form image the item's area starts transparent, so it holds the
    // item without the title behind it.
    if (Bmp != FCommonData->FCacheBmp)
        ClearToTransparent(target, Rect);

    // The styles below shrink or move R; Rect stays whole for the text's right limit, OnDrawItem
    // and the final blend.
    TRect R = Rect;
    int textSection = manager->IsValidSkinIndex(s) && fd->UseSysColor ? s : -1;
    const int barHeight = bar->FBarRect.Height();
    switch (Item->Style) {
    case bsButton:
    case bsInfo:
        PaintItemSection(manager, s, state, R, target);
        if (Item->SkinSection.empty() && state == 0 && manager->IsValidSkinIndex(FTitleSkinIndex)) {
            // Resting buttons read as part of the title.
            st = FormActive ? 1 : 0;
            const TsGeneralData& title = manager->gd[FTitleSkinIndex];
            color = fd->UseSysColor ? title.Props[ClampState(title, st)].FontColor.Color : fd->GetFont()->GetColor();
            glowSize = 0;
            if (fd->UseSysGlowing)
                sectionGlow(FTitleSkinIndex, st);
            // From here on the text and arrow take the title's section; the index stored in the
            // item is unchanged.
            s = FTitleSkinIndex;
            textSection = fd->UseSysColor ? s : -1;
            st = ClampState(title, st);
        }
        break;
    case bsMenu:
        if (!manager->IsValidSkinIndex(s)) {
            if (R.Height() > barHeight - 2)
                R.bottom = R.top + std::max(0, barHeight - 2);
            TBitmap* image = bar->FDefaultMenuBtn;
            if (image && image->GetWidth() >= 3) {
                // The image is a strip of three equal frames: at a width of 90, state 1 takes the
                // pixels from 30 to 60.
                const int frame = image->GetWidth() / 3;
                const int f = std::max(0, std::min(state, 2));
                DrawMenuButtonImage(target, image, R, TRect(8, 2, 8, 4),
                                    TRect(f * frame, 0, (f + 1) * frame, image->GetHeight()));
            }
            if (fd->UseSysColor)
                color = 0xFFFFFF;
            if (fd->UseSysGlowing) {
                glowSize = 2;
                glowColor = 0x0E5A8D;
            }
        } else
            PaintItemSection(manager, s, state, Item->Rect, target);
        break;
    case bsTab:
        // Too tall a tab is cut at its top, so its bottom edge stays in place.
        if (R.Height() > barHeight - 2)
            R.top = R.bottom - std::max(0, barHeight - 2);
        if (manager->IsValidSkinIndex(s)) {
            // For a tab that is not down the two calls lower the top by two pixels and keep the
            // bottom: 2 to 28 becomes 3 to 27, then 4 to 28.
            if (!Item->GetDown()) {
                InflateRect(&R, 0, -1);
                OffsetRect(&R, 0, 1);
            }
            PaintItemSection(manager, s, state, R, target);
            if (fd->UseSysGlowing) {
                glowSize = 0;
                sectionGlow(s, std::min(st, 2));
            }
        }
        // The section is already painted at full width; R now narrows to the centred content. In a
        // tab 100 wide, content of 60 runs from 20 to 80.
        R.left = R.left + (R.Width() - Item->FContentSize.cx) / 2;
        R.right = R.left + Item->FContentSize.cx;
        break;
    case bsSpacing:
        st = FormActive ? 1 : 0;
        break;
    }

    // Content: image or glyph, text, drop-down arrow.
    TSize text{0, 0};
    if (!Item->Caption.empty())
        GetTextSize(canvas->GetHandle(), Item->Caption, text, nullptr);
    const bool arrow = (Item->Style == bsButton || Item->Style == bsMenu) && Item->DropdownMenu;
    const int m4 = TitleBarMargin4(), m5 = TitleBarMargin5();
    // The zone is the arrow's own width and extra adds the gap before it: margins of 4 and 5 give
    // 10 and 14.
    const int zoneWidth = arrow ? 2 * m5 : 0, extra = arrow ? m4 + 2 * m5 : 0;
    TColor blendColor = NoBlendColor;
    int imageIndex = Item->ImageIndex;
    if (Item->Enabled && formEnabled) {
        if (state == 1)
            imageIndex = Item->HotImageIndex;
        else if (state == 2)
            imageIndex = Item->PressedImageIndex;
        else if (manager->Effects() && manager->Effects()->GetBoolProp(1)) {
            const int section = manager->IsValidSkinIndex(Item->Data->SkinIndex) ? Item->Data->SkinIndex : FTitleSkinIndex;
            blendColor = manager->IsValidSkinIndex(section) ? manager->gd[section].Props[0].Color : TColor(0xFFFFFF);
        }
    } else
        imageIndex = Item->DisabledImageIndex;
    // A missing hot, pressed or disabled image falls back to the normal one.
    if (imageIndex < 0)
        imageIndex = Item->ImageIndex;
    // The image list comes before the glyph, which also steps in when the index is outside the
    // list.
    const bool useImages = bar->Images && imageIndex >= 0 && imageIndex < bar->Images->Count();
    const bool useGlyph = !useImages && Item->Glyph && !Item->Glyph->GetEmpty();
    int imageWidth = 0, imageHeight = 0;
    if (useImages) {
        imageWidth = bar->Images->GetWidth();
        imageHeight = bar->Images->GetHeight();
    } else if (useGlyph) {
        // The glyph may be a strip of several pictures, of which the first is drawn: 64 wide with
        // two gives 32. The max keeps a count of zero from dividing.
        imageWidth = Item->Glyph->GetWidth() / std::max(1, static_cast<int>(Item->NumGlyphs));
        imageHeight = Item->Glyph->GetHeight();
    }
    // Spacing counts only between an image and a text, not beside one alone.
    const int imagePart = imageWidth > 0 ? imageWidth + (text.cx > 0 ? Item->Spacing : 0) : 0;
    int x;
    switch (Item->Alignment) {
    case taRightJustify:
        x = R.left + Item->Width - imagePart - text.cx - zoneWidth - 2 * m4;
        break;
    case taCenter:
        // In an R 100 wide, an image part of 20 and a text of 40 without an arrow leave 20 on the
        // left.
        x = R.left + (R.Width() - imagePart - text.cx - extra) / 2;
        break;
    default:
        x = R.left + Item->IntXMargin() + bar->ItemsMargin;
        break;
    }
    // See-through items on the title show the title's text colour.
    const Integer formTitle = manager->ConstData.Sections[ssFormTitle];
    const bool seeThrough = st == 0 && s >= 0 && manager->IsValidSkinIndex(s) && fd->UseSysColor &&
                            !manager->IsValidImgIndex(manager->gd[s].BorderIndex) &&
                            manager->gd[s].Props[0].Transparency > 50 && manager->IsValidSkinIndex(formTitle);
    if (seeThrough) {
        const TsGeneralData& title = manager->gd[formTitle];
        color = title.Props[ClampState(title, FormActive ? 1 : 0)].FontColor.Color;
        textSection = formTitle;
        st = ClampState(title, FormActive ? 1 : 0);
    }
    const int imageTop = R.top + (Item->Height - imageHeight) / 2;
    if (useImages) {
        bar->Images->Draw(canvas, x, imageTop, imageIndex, Item->Enabled && formEnabled);
        x += imagePart;
    } else if (useGlyph) {
        TBitmap* glyph = Item->Glyph;
        if (glyph->GetPixelFormat() == pf32bit) {
            CopyRectWithAlpha(TRect(x, imageTop, x + imageWidth, imageTop + imageHeight),
                              TRect(0, 0, imageWidth, imageHeight), target, false, 0,
                              blendColor == NoBlendColor ? clNone : blendColor, false, TCacheInfo(), glyph);
        } else {
            // A glyph without alpha names its transparent colour by its top left pixel; pixels of
            // that colour are skipped wherever they are.
            HDC src = glyph->GetCanvas()->GetHandle();
            TransparentBlt(canvas->GetHandle(), x, imageTop, imageWidth, imageHeight, src, 0, 0, imageWidth,
                           imageHeight, GetPixel(src, 0, 0));
        }
        x += imagePart;
    }
    const UINT flags = DT_SINGLELINE | DT_END_ELLIPSIS;
    if (text.cx > 0) {
        // The text may run up to the item's right edge, and DT_END_ELLIPSIS shortens what does not
        // fit.
        TRect textRect(x, R.top + (Item->Height - text.cy) / 2, Rect.right, 0);
        textRect.bottom = textRect.top + text.cy;
        // The glow goes down first so that the text lies over it.
        if (glowSize > 0)
            DrawTextGlow(target, Item->Caption, textRect, fd->GlowMask, glowColor, glowSize, 15, flags);
        canvas->GetFont()->SetColor(color);
        DrawSkinTextOnBitmap32(target, Item->Caption, true, textRect, flags, textSection, st, manager);
    }
    if (arrow) {
        const int left = x + text.cx + m4;
        const TRect arrowRect(left, R.top, left + zoneWidth, R.top + Item->Height);
        TColor arrowColor = canvas->GetFont()->GetColor();
        if (seeThrough)
            arrowColor = color;
        else if (fd->UseSysColor && manager->IsValidSkinIndex(s))
            arrowColor = manager->gd[s].Props[ClampState(manager->gd[s], st)].FontColor.Color;
        PaintArrowGlyph(target, arrowColor, arrowColor, arrowRect, 3, 0, 0, 0);
    }
    // Called after all other content but before the blend, so what it draws on a dimmed item is
    // dimmed too.
    if (Item->OnDrawItem) {
        TacTitleItemDrawData data;
        data.ARect = Rect;
        data.Bmp = target;
        Item->OnDrawItem(Item, data);
    }
    if (dim) {
        // Right and bottom are the last pixels inside: an item from 10 to 40 blends 10 to 39. One
        // wholly outside the bitmap fails the test below.
        const int right = std::min<int>(Rect.right, Bmp->GetWidth()) - 1;
        const int bottom = std::min<int>(Rect.bottom, Bmp->GetHeight()) - 1;
        const int left = std::max<int>(0, Rect.left), top = std::max<int>(0, Rect.top);
        if (right >= left && bottom >= top)
            BlendRectUniform(Bmp, copy.get(), 127, TPoint(left, top), TRect(left, top, right, bottom));
    }
}

// ---------------------------------------------------------------------------
void TsSkinProvider::ScheduleItemHint(TacTitleBarItem* Item)
{
    if (!Item || !Item->ShowHint || Item->Hint.empty() || !Form || !Form->HandleAllocated())
        return;
    // Made once, switched off until its tag and interval are set, and without an owner; detaching
    // or losing the bar frees it.
    if (!FHintTimer) {
        auto* timer = New<TTimer>(nullptr);
        timer->SetEnabled(false);
        timer->OnTimer = [this](TObject*) { HintTimerFired(); };
        FHintTimer = timer;
    }
    auto* timer = static_cast<TTimer*>(FHintTimer);
    RECT w{};
    HWND wnd = BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated() ? BorderForm->AForm->GetHandle()
                                                                                        : Form->GetHandle();
    GetWindowRect(wnd, &w);
    // Moved to screen coordinates for the later comparison with the cursor: 100 in a window at 300
    // becomes 400.
    FHintRect = Item->Rect;
    OffsetRect(&FHintRect, w.left, w.top);
    // The tag is a bare pointer that keeps nothing alive, so HintTimerFired looks for the item in
    // the bar before using it.
    timer->SetTag(reinterpret_cast<intptr_t>(Item));
    const int pause = Application ? Application->GetHintPause() : 500;
    // Without a pause the hint is tried at once, within this call.
    if (pause <= 0) {
        HintTimerFired();
        return;
    }
    // Switching off and on starts the wait anew, so each newly scheduled item gets the full pause.
    timer->SetEnabled(false);
    timer->SetInterval(static_cast<Cardinal>(pause));
    timer->SetEnabled(true);
}

// Ends the wait and shows the hint if the item is still in the bar and the cursor still over it.
void TsSkinProvider::HintTimerFired()
{
    auto* timer = static_cast<TTimer*>(FHintTimer);
    if (!timer)
        return;
    // One tick per schedule: the timer stays off until ScheduleItemHint starts it again.
    timer->SetEnabled(false);
    // The item may have gone since: only one still in the bar shows its hint.
    auto* wanted = reinterpret_cast<TacTitleBarItem*>(timer->GetTag());
    TsTitleBar* bar = TitleBarOf(this);
    if (!bar || !wanted)
        return;
    bool present = false;
    // Only the addresses are compared here; the wanted item is not read until it has been found.
    for (int i = 0; i < bar->GetItems()->Count() && !present; ++i)
        present = bar->GetItems()->Items(i) == wanted;
    if (!present)
        return;
    // The cursor may have moved during the pause. The right and bottom edges count as outside.
    POINT p{};
    GetCursorPos(&p);
    if (p.x >= FHintRect.left && p.x < FHintRect.right && p.y >= FHintRect.top && p.y < FHintRect.bottom)
        ShowTitleItemHint(wanted);
}
