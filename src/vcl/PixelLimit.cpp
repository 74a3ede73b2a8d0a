#include "PixelLimit.h"

namespace {

// Plain data: this toolchain's thread_local objects with destructors are not
// safe with several threads.
thread_local Int64 pixelLimit = 0;

} // namespace

EPictureTooLarge::EPictureTooLarge(Int64 AWidth, Int64 AHeight, Int64 ALimit)
    : EInvalidGraphic(L"The picture is " + IntToStr(AWidth) + L" x " + IntToStr(AHeight) + L" pixels; at most " +
                      IntToStr(ALimit) + L" pixels are accepted here"),
      Width(AWidth), Height(AHeight), Limit(ALimit)
{
}

TPixelLimitScope::TPixelLimitScope(Int64 Limit) : outer_(pixelLimit)
{
    if (Limit > 0 && (outer_ <= 0 || Limit < outer_))
        pixelLimit = Limit;
}

TPixelLimitScope::~TPixelLimitScope() { pixelLimit = outer_; }

Int64 PixelLimit() { return pixelLimit; }

void CheckPixelLimit(Int64 Width, Int64 Height)
{
    // Divided rather than multiplied: headers state sizes up to 2^32 each.
    if (pixelLimit > 0 && Width > 0 && Height > pixelLimit / Width)
        throw EPictureTooLarge(Width, Height, pixelLimit);
}
