// The pixel limit of pictures read from outside: a cell stream or a skin
// names the most pixels a picture it reads may have, for the loads it makes
// on its thread, and every picture reader holds the size its own header
// states against it before it makes anything of that size.
#pragma once

#include "Classes.h"
#include "SysUtils.h"

// A picture whose header states more pixels than the limit in force.
class EPictureTooLarge : public EInvalidGraphic {
public:
    EPictureTooLarge(Int64 AWidth, Int64 AHeight, Int64 ALimit);
    Int64 Width, Height, Limit;
};

// A picture file larger than any picture within the limit in force can be.
class EPictureFileTooLarge : public EInvalidGraphic {
public:
    EPictureFileTooLarge(Int64 ASize, Int64 ALimit);
    Int64 Size, Limit;
};

// The limit for the loads this thread makes while the scope lives. Scopes
// nest, and the smallest limit in force counts: a reader that names its own
// limit never raises the one its caller set.
class TPixelLimitScope {
public:
    explicit TPixelLimitScope(Int64 Limit);
    ~TPixelLimitScope();
    TPixelLimitScope(const TPixelLimitScope&) = delete;
    TPixelLimitScope& operator=(const TPixelLimitScope&) = delete;

private:
    Int64 outer_;
};

// The limit in force on this thread; 0 without a scope.
Int64 PixelLimit();

// EPictureTooLarge when a picture of Width x Height is over the limit in
// force; without a scope nothing is over it.
void CheckPixelLimit(Int64 Width, Int64 Height);

// The most bytes a picture file read under the limit in force may have: 8 a
// pixel, as many as any format stores a pixel in unpacked (16-bit RGBA), and
// 1 MB for headers and tables; 0 without a limit.
Int64 PictureFileLimit();

// A picture file opened for reading. Under a limit, one larger than
// PictureFileLimit is refused with EPictureFileTooLarge before a byte of it
// is read.
TOwned<TFileStream> OpenPictureFile(const String& FileName);
