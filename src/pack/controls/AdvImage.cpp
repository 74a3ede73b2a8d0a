// The OLE picture graphic: bytes kept as loaded, decoded by oleaut32.
#include "AdvImage.h"
#include "ExtCtrls.h"
#include "GdiHandles.h"
#include "MetafileCheck.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include <cstring>

// Keeps an encoded picture's bytes in a memory stream and, beside it, the IPicture decoded from
// them. Loading runs through TakeBytes, which replaces the bytes, then Decode, which rebuilds the
// picture object from them, and then Changed, which ReadData leaves out. The order matters: Decode
// reads what TakeBytes stored, and if it fails it empties both again. Size and drawing use the
// decoded object, while saving writes the stored bytes, so a picture is not re-encoded on its way
// through.
TAdvImage::TAdvImage() : FDatastream(New<TMemoryStream>()) {}

TAdvImage::~TAdvImage() = default;

// Drops flag, picture and bytes together so that none outlives the others. It fires no OnChange,
// so a failed load is not announced by that event.
void TAdvImage::MakeEmpty()
{
    FIsEmpty = true;
    gpPicture.Release();
    FDatastream->Clear();
}

// Copying starts at the stream's current position, so a caller that wants the whole stream has to
// rewind it first. A Count of zero or less copies nothing.
void TAdvImage::TakeBytes(TStream* Stream, Int64 Count)
{
    FDatastream->Clear();
    if (Count > 0)
        FDatastream->CopyFrom(Stream, Count);
    FIsEmpty = false;
}

void TAdvImage::Decode()
{
    // Whatever fails below, bytes that cannot be drawn are not kept as a picture.
    bool decoded = false;
    // The guard runs on every way out, including each throw below. The flag is set only on the
    // last line, so a picture that loads but fails the metafile size check is dropped too.
    const TScopeExit emptyOnFailure([this, &decoded] {
        if (!decoded)
            MakeEmpty();
    });
    SIZE_T size = static_cast<SIZE_T>(FDatastream->GetSize());
    const void* bytes = FDatastream->Memory();
    // The platform plays a metafile's records as they state themselves: it
    // is given what the walk over them lets through.
    const bool metafile = IsMetafileData(bytes, size);
    std::vector<unsigned char> playable;
    if (metafile) {
        playable = PlayableMetafile(bytes, size);
        if (playable.empty())
            throw Exception(L"Could not load image. Invalid format");
        // From here bytes and size describe the filtered copy, which is why playable is declared
        // outside this block: it must live until the memcpy below. FDatastream keeps the original,
        // and SaveToStream writes that.
        bytes = playable.data();
        size = playable.size();
    }
    TGlobalMemory block(GMEM_MOVEABLE, size);
    if (!block)
        throw Exception(L"Could not allocate memory for image");
    if (size > 0) {
        const TGlobalLock target(block.Get());
        if (target.Data())
            std::memcpy(target.Data(), bytes, size);
    }
    TComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(block.Get(), TRUE, stream.ReleaseAndGetAddressOf())))
        throw Exception(L"Could not create image stream");
    // TRUE above made the stream the owner of the memory. Ownership is given up only once the
    // stream exists; before the call succeeds the block still has to free it, and afterwards a
    // second free would hit the same handle.
    block.Release(); // the stream frees it when released
    if (!stream)
        throw Exception(L"Empty image stream created");
    gpPicture.Release();
    // The exact byte count is passed because GlobalAlloc may round a block up, so the block's own
    // size can exceed the picture data.
    const HRESULT hr = OleLoadPicture(stream.Get(), static_cast<LONG>(size), FALSE, IID_IPicture,
                                      reinterpret_cast<void**>(gpPicture.ReleaseAndGetAddressOf()));
    if (FAILED(hr))
        throw Exception(L"Could not load image. Invalid format");
    if (!gpPicture)
        throw Exception(L"Could not load image");
    // A metafile's size is what its header states, held as any picture's.
    if (metafile)
        CheckMetafileSize(GetWidth(), GetHeight());
    decoded = true;
}

void TAdvImage::Assign(TPersistent* Source)
{
    FIsEmpty = true;
    gpPicture.Release();
    TGraphic* graphic = nullptr;
    if (!Source) {
        FDatastream->Clear();
        Changed(this);
        return;
    }
    // Another TAdvImage is copied as bytes and decoded afresh, so the two images share no picture
    // object. The source's stream position is moved by the copy.
    if (auto* image = dynamic_cast<TAdvImage*>(Source)) {
        if (image == this)
            return;
        if (image->FIsEmpty) {
            FDatastream->Clear();
        } else {
            image->FDatastream->SetPosition(0);
            TakeBytes(image->FDatastream.get(), image->FDatastream->GetSize());
            Decode();
        }
        Changed(this);
        return;
    }
    if (auto* control = dynamic_cast<TImage*>(Source))
        graphic = control->GetPicture()->GetGraphic();
    else if (auto* picture = dynamic_cast<TPicture*>(Source))
        graphic = picture->GetGraphic();
    else if (auto* other = dynamic_cast<TGraphic*>(Source))
        graphic = other;
    else {
        TGraphic::Assign(Source);
        return;
    }
    FDatastream->Clear();
    if (graphic && !graphic->GetEmpty()) {
        // The graphic's file form passes through a temporary stream, which must be rewound because
        // SaveToStream leaves its position at the end.
        TOwned<TMemoryStream> bytes(New<TMemoryStream>());
        graphic->SaveToStream(bytes.get());
        bytes->SetPosition(0);
        TakeBytes(bytes.get(), bytes->GetSize());
        Decode();
    }
    Changed(this);
}

int TAdvImage::GetWidth() const
{
    OLE_XSIZE_HIMETRIC width = 0;
    if (!gpPicture || FAILED(gpPicture->get_Width(&width)))
        return 0;
    // There are 2540 HIMETRIC units to the inch, so at 96 dpi a width of 2646 gives 2646 * 96 /
    // 2540, rounded to 100 pixels.
    return MulDiv(width, FLogPixX, 2540);
}

int TAdvImage::GetHeight() const
{
    OLE_YSIZE_HIMETRIC height = 0;
    if (!gpPicture || FAILED(gpPicture->get_Height(&height)))
        return 0;
    return MulDiv(height, fLogPixY, 2540);
}

void TAdvImage::LoadFromStream(TStream* Stream)
{
    if (!Stream)
        return;
    Stream->SetPosition(0);
    TakeBytes(Stream, Stream->GetSize());
    Decode();
    Changed(this);
}

void TAdvImage::LoadFromFile(const String& FileName)
{
    try {
        TOwned<TMemoryStream> bytes(New<TMemoryStream>());
        bytes->LoadFromFile(FileName);
        LoadFromStream(bytes.get());
    } catch (const Exception&) {
        // Decode has already emptied the image if the bytes were bad. This call matters when the
        // file cannot be read, since the previous picture would otherwise stay.
        MakeEmpty();
    }
}

void TAdvImage::SaveToStream(TStream* Stream)
{
    if (Stream && FDatastream->GetSize() > 0)
        Stream->WriteBuffer(FDatastream->Memory(), FDatastream->GetSize());
}

void TAdvImage::LoadFromResourceName(HINSTANCE Instance, const String& ResName)
{
    TOwned<TResourceStream> resource(New<TResourceStream>(Instance, ResName, RT_RCDATA));
    LoadFromStream(resource.get());
}

void TAdvImage::LoadFromResourceID(HINSTANCE Instance, int ResID)
{
    TOwned<TResourceStream> resource(New<TResourceStream>(Instance, ResID, RT_RCDATA));
    LoadFromStream(resource.get());
}

void TAdvImage::ReadData(TStream* Stream)
{
    if (!Stream)
        return;
    // Only the rest of the stream is taken, without rewinding: with a size of 100 and a position
    // of 4, 96 bytes are copied.
    TakeBytes(Stream, Stream->GetSize() - Stream->GetPosition());
    Decode();
}

void TAdvImage::WriteData(TStream* Stream)
{
    SaveToStream(Stream);
}

void TAdvImage::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (FIsEmpty || !gpPicture)
        return;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    gpPicture->get_Width(&width);
    gpPicture->get_Height(&height);
    // HIMETRIC runs upwards: the source starts at its bottom edge with a
    // negative height, which puts the picture upright in Rect.
    gpPicture->Render(ACanvas->GetHandle(), Rect.left, Rect.top, Rect.right - Rect.left,
                      Rect.bottom - Rect.top, 0, height, width, -height, &Rect);
}
