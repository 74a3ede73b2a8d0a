// A class-library image list holding one 16 x 16 image of one colour whose
// top row is the fuchsia key, so the list's background is the key colour.
#pragma once
#include <gtest/gtest.h>
#include "Graphics.h"
#include "ImgList.h"
#include "sGraphUtils.h"

inline TImageList* KeyedList(TComponent* Owner, TColor Color, TColorDepth Depth = cd24Bit)
{
    auto* list = New<TImageList>(Owner);
    list->SetColorDepth(Depth);
    list->SetSize(16, 16);
    TOwned<TBitmap> image(New<TBitmap>());
    image->SetPixelFormat(pf24bit);
    image->SetSize(16, 16);
    PaintSolidRect(image->GetCanvas()->GetHandle(), TRect(0, 0, 16, 16), Color);
    PaintSolidRect(image->GetCanvas()->GetHandle(), TRect(0, 0, 16, 1), clFuchsia);
    EXPECT_EQ(list->AddMasked(image.get(), clFuchsia), 0);
    return list;
}
