/*
 * Decodes an image held in memory into a 32-bit bitmap through WIC. The bytes are wrapped in a
 * stream and opened with the codec of the stated container, frame sizes are checked, and the first
 * frame is converted and copied row by row. Codec failures and an empty result end in
 * EInvalidGraphic with the caller's text.
 */
#include "WicCodec.h"
#include "PixelLimit.h"
#include "TiffDirectories.h"

TComPtr<IWICImagingFactory> ImagingFactory()
{
    // The calling thread must have COM initialised already; a failed creation goes to OleCheck.
    TComPtr<IWICImagingFactory> factory;
    OleCheck(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf())));
    return factory;
}

TOwned<TBitmap> DecodeWithCodec(const std::vector<Byte>& Bytes, const GUID& Container, const wchar_t* Invalid)
{
    // A TIFF codec finds each frame by walking the directory chain from its
    // start and trusts the tile sizes it states: the directories are walked
    // once here, each held to the limit, and the codec is asked for the
    // first frame only.
    const bool tiff = IsEqualGUID(Container, GUID_ContainerFormatTiff);
    if (tiff)
        CheckTiffDirectories(Bytes, Invalid);
    // Declared before the COM pointers so that it is destroyed after they have released their
    // objects.
    TComInitializer com; // WIC needs COM on this thread
    TComPtr<IWICImagingFactory> factory = ImagingFactory();
    TComPtr<IWICStream> stream;
    TComPtr<IWICBitmapDecoder> decoder;
    UINT frames = 0;
    // The chain stops at the first failure, so empty input never reaches the codec. The stream
    // does not copy the bytes, so Bytes must outlive it.
    const bool opened = !Bytes.empty() && SUCCEEDED(factory->CreateStream(stream.ReleaseAndGetAddressOf())) &&
                        SUCCEEDED(stream->InitializeFromMemory(const_cast<Byte*>(Bytes.data()),
                                                               static_cast<DWORD>(Bytes.size()))) &&
                        SUCCEEDED(factory->CreateDecoder(Container, nullptr, decoder.ReleaseAndGetAddressOf())) &&
                        SUCCEEDED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) &&
                        SUCCEEDED(decoder->GetFrameCount(&frames)) && frames > 0;
    if (!opened)
        throw EInvalidGraphic(Invalid);
    TComPtr<IWICBitmapFrameDecode> frame;
    const auto checkFrame = [&](UINT i) {
        UINT width = 0, height = 0;
        if (FAILED(decoder->GetFrame(i, frame.ReleaseAndGetAddressOf())) || FAILED(frame->GetSize(&width, &height)))
            throw EInvalidGraphic(Invalid);
        CheckPixelLimit(width, height);
    };
    // Frame 0 comes last because each check replaces what frame holds, and the conversion below
    // reads it. Three frames are checked as 1, 2, 0; a TIFF has only 0 checked here.
    for (UINT i = 1; !tiff && i < frames; ++i)
        checkFrame(i);
    checkFrame(0);

    TComPtr<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    const bool converted = SUCCEEDED(factory->CreateFormatConverter(converter.ReleaseAndGetAddressOf())) &&
                           SUCCEEDED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                                           WICBitmapDitherTypeNone, nullptr, 0,
                                                           WICBitmapPaletteTypeCustom)) &&
                           SUCCEEDED(converter->GetSize(&width, &height)) && width > 0 && height > 0;
    if (!converted)
        throw EInvalidGraphic(Invalid);
    CheckPixelLimit(width, height);

    TOwned<TBitmap> image(New<TBitmap>());
    image->SetPixelFormat(pf32bit);
    image->SetSize(static_cast<int>(width), static_cast<int>(height));
    // Four bytes per BGRA pixel, so a width of 100 gives rows of 400 bytes.
    const UINT stride = width * 4;
    // Asking for each row's address avoids relying on the order in which the bitmap stores its
    // rows.
    for (UINT y = 0; y < height; ++y) {
        WICRect row{0, static_cast<INT>(y), static_cast<INT>(width), 1};
        if (FAILED(converter->CopyPixels(&row, stride, stride, static_cast<BYTE*>(image->GetScanLine(static_cast<int>(y))))))
            throw EInvalidGraphic(Invalid);
    }
    image->SetAlphaFormat(afDefined);
    return image;
}
