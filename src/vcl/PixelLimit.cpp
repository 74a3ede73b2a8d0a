/*
 * Keeps one number per thread, where 0 means no limit: a scope lowers it and puts the outer value
 * back when it ends, so scopes must end on their own thread in the reverse order of their making.
 * The pixel check and the file size derived from it read that number and throw when a picture is
 * over it.
 */
#include "PixelLimit.h"
#include <cstdint>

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

EPictureFileTooLarge::EPictureFileTooLarge(Int64 ASize, Int64 ALimit)
    : EInvalidGraphic(L"The picture file is " + IntToStr(ASize) + L" bytes; at most " + IntToStr(ALimit) +
                      L" bytes are accepted here"),
      Size(ASize), Limit(ALimit)
{
}

TPixelLimitScope::TPixelLimitScope(Int64 Limit) : outer_(pixelLimit)
{
    // A Limit of 0 or less leaves the outer one in force; inside 1000, a scope of 5000 changes
    // nothing and one of 200 gives 200.
    if (Limit > 0 && (outer_ <= 0 || Limit < outer_))
        pixelLimit = Limit;
}

TPixelLimitScope::~TPixelLimitScope() { pixelLimit = outer_; }

Int64 PixelLimit() { return pixelLimit; }

// With a limit of 100 and Width 30 the quotient is 3: Height 3 passes, 4 throws.
void CheckPixelLimit(Int64 Width, Int64 Height)
{
    // Divided rather than multiplied: headers state sizes up to 2^32 each.
    if (pixelLimit > 0 && Width > 0 && Height > pixelLimit / Width)
        throw EPictureTooLarge(Width, Height, pixelLimit);
}

Int64 PictureFileLimit()
{
    constexpr Int64 headers = 1 << 20;
    if (pixelLimit <= 0)
        return 0;
    // Limits too large for the sum to fit Int64 give INT64_MAX.
    return pixelLimit < (INT64_MAX - headers) / 8 ? pixelLimit * 8 + headers : INT64_MAX;
}

TOwned<TFileStream> OpenPictureFile(const String& FileName)
{
    TOwned<TFileStream> file(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
    const Int64 limit = PictureFileLimit();
    if (limit > 0 && file->GetSize() > limit)
        throw EPictureFileTooLarge(file->GetSize(), limit);
    return file;
}
