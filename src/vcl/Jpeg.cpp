// TJPEGImage over libjpeg.
#include "Jpeg.h"
#include "PixelLimit.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jconfig.h takes "boolean" from the platform headers when they came first.
extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace {

// libjpeg reports fatal errors through error_exit, which must not return.
// It jumps back to the caller's setjmp, so no C++ object may live between
// the setjmp and the library calls; the helpers below keep to plain data.
struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    // Set while the picture's rows are still to come.
    bool RowsDue;
    // Arithmetic coding reads past the data's end as zeros without a word:
    // there running out while rows are due is itself the error.
    bool EndMustBeMarked;
    // The data ended without its end marker while rows were due.
    bool RanOut;
};

void ErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    info->err->format_message(info, error->Message);
    std::longjmp(error->Jump, 1);
}

// While rows are due libjpeg reads what is missing as filler, at the cost of
// every missing row. A marker met mid-scan is an error, and so is data that
// runs out while coefficients are still due: libjpeg puts an end marker in
// its place, which the next coefficient read meets. Data that runs out after
// the last coefficient is whole but for its end marker (cut-off downloads,
// some cameras) and reads. Scans that send coefficients out of order, which
// no encoder writes, are damage: each would cost a pass over the whole
// picture's coefficients for a few bytes. Other warnings leave a usable
// image and stay quiet.
void EmitMessage(j_common_ptr info, int level)
{
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    const int code = info->err->msg_code;
    if (level < 0 && error->RowsDue) {
        if (code == JWRN_JPEG_EOF) {
            error->RanOut = true;
            if (error->EndMustBeMarked)
                ErrorExit(info);
        } else if (code == JWRN_HIT_MARKER) {
            // The end marker put in place of the missing data.
            if (error->RanOut)
                info->err->msg_code = JWRN_JPEG_EOF;
            ErrorExit(info);
        } else if (code == JWRN_BOGUS_PROGRESSION) {
            ErrorExit(info);
        }
    }
    if (level < 0)
        ++info->err->num_warnings;
}

void OutputMessage(j_common_ptr) {}

void InstallErrors(j_common_ptr info, TJpegError* error)
{
    info->err = jpeg_std_error(&error->Manager);
    error->Manager.error_exit = ErrorExit;
    error->Manager.emit_message = EmitMessage;
    error->Manager.output_message = OutputMessage;
    error->RowsDue = false;
    error->EndMustBeMarked = false;
    error->RanOut = false;
}

String WideMessage(const char* message)
{
    return L"JPEG error: " + String(message, message + std::strlen(message));
}

struct THeader {
    int Width;
    int Height;
};

// Reads the header only; false with a message when the data is no JPEG.
bool ReadJpegHeader(const Byte* data, size_t size, THeader* header, TJpegError* error)
{
    jpeg_decompress_struct info{};
    InstallErrors(reinterpret_cast<j_common_ptr>(&info), error);
    if (setjmp(error->Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, const_cast<Byte*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    header->Width = static_cast<int>(info.image_width);
    header->Height = static_cast<int>(info.image_height);
    jpeg_destroy_decompress(&info);
    return true;
}

// libjpeg's own memory, tied to the size the header states rather than to
// how well the data compresses: a file of several scans (every progressive
// one) keeps all its coefficients, 128 bytes for each 8 x 8 block of each
// component, and the rest is buffers of a few rows. The store is touched
// only as the data reaches it. Past the bound libjpeg would want a backing
// store, which it does not have here.
constexpr double WorkingMemory = 16 << 20;

long DecoderMemory(const jpeg_decompress_struct& info)
{
    double bytes = WorkingMemory;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& c = info.comp_info[i];
        auto roundUp = [](double value, int step) { return std::ceil(value / step) * step; };
        bytes += roundUp(c.width_in_blocks, c.h_samp_factor) * roundUp(c.height_in_blocks, c.v_samp_factor) *
                 sizeof(JBLOCK);
    }
    return static_cast<long>(std::min<double>(bytes, LONG_MAX));
}

// Whether data of several scans ends before its last scan, at its end or
// at an end-of-image marker: its scan headers leave a coefficient of a
// component unsent (progressive) or a component without a scan (several
// sequential scans). Such data costs the whole store of coefficients and
// the picture for what its first scans hold. A walk over the markers as
// libjpeg finds them, each segment skipped by its length and each scan's
// coded data up to the marker that ends it, reading nothing but the scan
// headers. A cut inside the last scan is found by the decoder, where the
// data runs out while rows are due.
bool EndsBeforeItsLastScan(const Byte* data, size_t size, const jpeg_decompress_struct& info)
{
    // The precision each coefficient of each frame component was last sent
    // at (0 is full); -1 not sent.
    signed char sent[MAX_COMPONENTS][DCTSIZE2];
    std::memset(sent, -1, sizeof sent);
    auto recordScan = [&](const Byte* header, size_t length) {
        const size_t count = header[0];
        if (length < 1 + 2 * count + 3)
            return;
        const Byte* band = header + 1 + 2 * count;
        const int first = info.progressive_mode ? band[0] : 0;
        const int last = info.progressive_mode ? std::min<int>(band[1], DCTSIZE2 - 1) : DCTSIZE2 - 1;
        const auto precision = static_cast<signed char>(info.progressive_mode ? band[2] & 0x0F : 0);
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < info.num_components; ++c)
                if (info.comp_info[c].component_id == header[1 + 2 * i]) {
                    for (int k = first; k <= last; ++k)
                        sent[c][k] = precision;
                    break;
                }
    };
    size_t at = 2; // past the start-of-image marker
    while (at + 1 < size) {
        const Byte marker = data[at + 1];
        if (data[at] != 0xFF || marker == 0xFF) {
            ++at; // coded data, or fill before a marker
        } else if (marker == 0xD9) {
            break;
        } else if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2; // a stuffed byte or a restart inside a scan
        } else {
            if (at + 3 >= size)
                break;
            const size_t length = std::max<size_t>(2, static_cast<size_t>(data[at + 2] << 8 | data[at + 3]));
            if (marker == 0xDA && length > 2 && length <= size - at - 2)
                recordScan(data + at + 4, length - 2);
            at += 2 + length;
        }
    }
    for (int c = 0; c < info.num_components; ++c)
        for (const signed char precision : sent[c])
            if (precision != 0)
                return true;
    return false;
}

// Where decoded rows go, one BGR row of Width x 3 bytes per output line, top
// first. Plain functions: they run between libjpeg's calls, where nothing may
// throw.
struct TRowSink {
    // Once the output size is known; false when there is no room for it.
    bool (*Begin)(void* Context, int Width, int Height) noexcept;
    Byte* (*Row)(void* Context, int Y) noexcept;
    void* Context;
};

struct TDecodeTarget {
    int Denominator;   // 1, 2, 4 or 8
    bool Grayscale;
    bool Fast;
    TRowSink Sink;
};

// The failure a user can make sense of, for errors that come of the size the
// header states rather than of damage.
bool SizeError(int code) { return code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY; }

// A row of inks (CMYK) as BGR, or grey. Files that carry an Adobe marker
// store each ink inverted (255 is no ink), as the programs that write most
// CMYK files do; the others store the ink itself.
void InksToBgr(const Byte* inks, Byte* row, JDIMENSION width, bool inverted, bool grey) noexcept
{
    for (JDIMENSION x = 0; x < width; ++x) {
        const Byte* ink = inks + 4 * x;
        unsigned light[4];
        for (int i = 0; i < 4; ++i)
            light[i] = inverted ? ink[i] : 255u - ink[i];
        const unsigned red = light[0] * light[3] / 255, green = light[1] * light[3] / 255;
        const unsigned blue = light[2] * light[3] / 255;
        Byte* out = row + 3 * x;
        if (grey) {
            out[0] = out[1] = out[2] = static_cast<Byte>((red * 299 + green * 587 + blue * 114) / 1000);
        } else {
            out[0] = static_cast<Byte>(blue);
            out[1] = static_cast<Byte>(green);
            out[2] = static_cast<Byte>(red);
        }
    }
}

bool DecodeJpeg(const Byte* data, size_t size, TDecodeTarget* target, TJpegError* error)
{
    jpeg_decompress_struct info{};
    InstallErrors(reinterpret_cast<j_common_ptr>(&info), error);
    // volatile: it changes between setjmp and a possible longjmp.
    Byte* volatile workRow = nullptr;
    if (setjmp(error->Jump)) {
        std::free(workRow);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, const_cast<Byte*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // A file of several scans is read whole before its first row, into a
    // store of the size its header states: data that ends before its last
    // scan is refused here, at the cost of a walk over it.
    if ((info.progressive_mode || info.comps_in_scan < info.num_components) &&
        EndsBeforeItsLastScan(data, size, info))
        ERREXIT(&info, JWRN_JPEG_EOF);
    error->EndMustBeMarked = info.arith_code;
    info.mem->max_memory_to_use = DecoderMemory(info);
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(target->Denominator);
    // libjpeg makes no BGR nor grey of inks: those rows come as CMYK and are
    // turned into BGR here.
    const bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = inks ? JCS_CMYK : target->Grayscale ? JCS_GRAYSCALE : JCS_EXT_BGR;
    if (target->Fast) {
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
    }
    error->RowsDue = true;
    jpeg_start_decompress(&info);
    if (!target->Sink.Begin(target->Sink.Context, static_cast<int>(info.output_width),
                            static_cast<int>(info.output_height)))
        ERREXIT(&info, JERR_OUT_OF_MEMORY);
    if (target->Grayscale || inks) {
        workRow = static_cast<Byte*>(std::malloc(static_cast<size_t>(info.output_width) * (inks ? 4 : 1)));
        if (!workRow)
            ERREXIT(&info, JERR_OUT_OF_MEMORY);
    }
    while (info.output_scanline < info.output_height) {
        Byte* row = target->Sink.Row(target->Sink.Context, static_cast<int>(info.output_scanline));
        JSAMPROW into = target->Grayscale || inks ? workRow : row;
        jpeg_read_scanlines(&info, &into, 1);
        if (inks)
            InksToBgr(workRow, row, info.output_width, info.saw_Adobe_marker, target->Grayscale);
        else if (target->Grayscale)
            for (JDIMENSION x = 0; x < info.output_width; ++x)
                row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = workRow[x];
    }
    error->RowsDue = false;
    jpeg_finish_decompress(&info);
    std::free(workRow);
    jpeg_destroy_decompress(&info);
    return true;
}

struct TEncodeSource {
    int Width;
    int Height;
    Byte** Rows; // BGR, top first
    int Quality;
    bool Grayscale;
    bool Progressive;
    // The result, allocated by libjpeg with malloc.
    unsigned char* Output;
    unsigned long OutputSize;
};

bool EncodeJpeg(TEncodeSource* source, TJpegError* error)
{
    jpeg_compress_struct info{};
    InstallErrors(reinterpret_cast<j_common_ptr>(&info), error);
    if (setjmp(error->Jump)) {
        jpeg_destroy_compress(&info);
        std::free(source->Output);
        source->Output = nullptr;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &source->Output, &source->OutputSize);
    info.image_width = static_cast<JDIMENSION>(source->Width);
    info.image_height = static_cast<JDIMENSION>(source->Height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, source->Quality, TRUE);
    if (source->Grayscale)
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    if (source->Progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = source->Rows[info.next_scanline];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

int Denominator(TJPEGScale scale) { return 1 << static_cast<int>(scale); }

[[noreturn]] void RaiseDecodeError(const TJpegError& error, int width, int height)
{
    if (SizeError(error.Manager.msg_code))
        throw EInvalidGraphic(L"The JPEG picture is " + IntToStr(width) + L" x " + IntToStr(height) +
                              L" pixels, more than there is memory for");
    throw EInvalidGraphic(WideMessage(error.Message));
}

// The whole of JPEG data read through at an eighth of its size into one row
// that is dropped: every coefficient is decoded, so data that is damaged or
// ends before the picture does fails here, while nothing of the picture's
// size is kept. EInvalidGraphic when it fails.
void CheckDecodes(const std::vector<Byte>& Data, bool Grayscale, int Width, int Height)
{
    std::vector<Byte> row;
    TRowSink sink{[](void* context, int width, int) noexcept {
                      try {
                          static_cast<std::vector<Byte>*>(context)->resize(static_cast<size_t>(width) * 3);
                          return true;
                      } catch (...) {
                          return false;
                      }
                  },
                  [](void* context, int) noexcept { return static_cast<std::vector<Byte>*>(context)->data(); },
                  &row};
    TDecodeTarget target{8, Grayscale, true, sink};
    TJpegError error{};
    if (!DecodeJpeg(Data.data(), Data.size(), &target, &error))
        RaiseDecodeError(error, Width, Height);
}

// The bitmap of JPEG data that has read through before, with the image's
// settings: the rows go straight into its scanlines.
TOwned<TBitmap> DecodedBitmap(const std::vector<Byte>& Data, TJPEGScale Scale, bool Grayscale,
                              TJPEGPerformance Performance, int Width, int Height)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetPixelFormat(pf24bit);
    TRowSink sink{[](void* context, int width, int height) noexcept {
                      try {
                          static_cast<TBitmap*>(context)->SetSize(width, height);
                          return true;
                      } catch (...) {
                          return false;
                      }
                  },
                  [](void* context, int y) noexcept {
                      return static_cast<Byte*>(static_cast<TBitmap*>(context)->GetScanLine(y));
                  },
                  bitmap.get()};
    TDecodeTarget target{Denominator(Scale), Grayscale, Performance == jpBestSpeed, sink};
    TJpegError error{};
    if (!DecodeJpeg(Data.data(), Data.size(), &target, &error))
        RaiseDecodeError(error, Width, Height);
    return bitmap;
}

} // namespace

// ---------------------------------------------------------------------------
TJPEGImage::TJPEGImage() = default;

TJPEGImage::~TJPEGImage() = default;

bool TJPEGImage::GetEmpty() const { return data_.empty() && (!bitmap_ || bitmap_->GetEmpty()); }

int TJPEGImage::GetWidth() const
{
    if (bitmap_)
        return bitmap_->GetWidth();
    return (storedWidth_ + Denominator(scale_) - 1) / Denominator(scale_);
}

int TJPEGImage::GetHeight() const
{
    if (bitmap_)
        return bitmap_->GetHeight();
    return (storedHeight_ + Denominator(scale_) - 1) / Denominator(scale_);
}

void TJPEGImage::SetWidth(int) { throw EInvalidGraphicOperation(L"Cannot change the size of a JPEG image"); }

void TJPEGImage::SetHeight(int) { throw EInvalidGraphicOperation(L"Cannot change the size of a JPEG image"); }

void TJPEGImage::DropBitmap()
{
    // Only a bitmap decoded from the bytes can be made again; one that the
    // image came from is all there is until it has been encoded.
    if (!data_.empty())
        bitmap_.reset();
}

void TJPEGImage::SetCompressionQuality(TJPEGQualityRange Value)
{
    quality_ = std::clamp(Value, 1, 100);
}

void TJPEGImage::SetGrayscale(bool Value)
{
    if (!StoreChanged(grayscale_, Value))
        return;
    DropBitmap();
    Changed(this);
}

void TJPEGImage::SetPerformance(TJPEGPerformance Value)
{
    if (!StoreChanged(performance_, Value))
        return;
    DropBitmap();
    Changed(this);
}

void TJPEGImage::SetScale(TJPEGScale Value)
{
    if (!StoreChanged(scale_, Value))
        return;
    DropBitmap();
    Changed(this);
}

void TJPEGImage::ReadHeader()
{
    THeader header{};
    TJpegError error{};
    if (!ReadJpegHeader(data_.data(), data_.size(), &header, &error))
        throw EInvalidGraphic(WideMessage(error.Message));
    storedWidth_ = header.Width;
    storedHeight_ = header.Height;
}

void TJPEGImage::LoadFromStream(TStream* Stream)
{
    Int64 size = Stream->GetSize() - Stream->GetPosition();
    std::vector<Byte> bytes(static_cast<size_t>(std::max<Int64>(size, 0)));
    if (!bytes.empty())
        Stream->ReadBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    THeader header{};
    TJpegError error{};
    if (bytes.empty() || !ReadJpegHeader(bytes.data(), bytes.size(), &header, &error))
        throw EInvalidGraphic(bytes.empty() ? String(L"JPEG image is empty") : WideMessage(error.Message));
    CheckPixelLimit(header.Width, header.Height);
    // Read through now, so that data ending before the picture does is
    // refused by the load, which keeps the image held until then; the
    // bitmap is made when the picture is first drawn or asked for, at the
    // scale of then.
    CheckDecodes(bytes, grayscale_, header.Width, header.Height);
    data_ = std::move(bytes);
    storedWidth_ = header.Width;
    storedHeight_ = header.Height;
    bitmap_.reset();
    Changed(this);
}

void TJPEGImage::SaveToStream(TStream* Stream)
{
    JPEGNeeded();
    if (!data_.empty())
        Stream->WriteBuffer(data_.data(), static_cast<Int64>(data_.size()));
}

void TJPEGImage::DIBNeeded()
{
    if (bitmap_ || data_.empty())
        return;
    bitmap_ = DecodedBitmap(data_, scale_, grayscale_, performance_, storedWidth_, storedHeight_);
}

TOwned<TBitmap> TJPEGImage::ReleaseBitmap()
{
    DIBNeeded();
    return std::move(bitmap_);
}

void TJPEGImage::Compress()
{
    if (!bitmap_ || bitmap_->GetEmpty())
        return;
    TOwned<TBitmap> rgb(New<TBitmap>());
    rgb->Assign(bitmap_.get());
    rgb->SetPixelFormat(pf24bit);
    std::vector<Byte*> rows(static_cast<size_t>(rgb->GetHeight()));
    for (int y = 0; y < rgb->GetHeight(); ++y)
        rows[static_cast<size_t>(y)] = static_cast<Byte*>(rgb->GetScanLine(y));
    TEncodeSource source{rgb->GetWidth(), rgb->GetHeight(), rows.data(), quality_, grayscale_,
                         progressive_, nullptr, 0};
    TJpegError error{};
    if (!EncodeJpeg(&source, &error))
        throw EInvalidGraphic(WideMessage(error.Message));
    data_.assign(source.Output, source.Output + source.OutputSize);
    std::free(source.Output);
    ReadHeader();
}

void TJPEGImage::JPEGNeeded()
{
    if (data_.empty())
        Compress();
}

void TJPEGImage::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    DIBNeeded();
    if (bitmap_)
        ACanvas->StretchDraw(Rect, bitmap_.get());
}

void TJPEGImage::Assign(TPersistent* Source)
{
    if (!Source) {
        data_.clear();
        bitmap_.reset();
        storedWidth_ = storedHeight_ = 0;
        Changed(this);
    } else if (auto* jpeg = dynamic_cast<TJPEGImage*>(Source)) {
        if (jpeg == this)
            return;
        data_ = jpeg->data_;
        storedWidth_ = jpeg->storedWidth_;
        storedHeight_ = jpeg->storedHeight_;
        quality_ = jpeg->quality_;
        grayscale_ = jpeg->grayscale_;
        progressive_ = jpeg->progressive_;
        performance_ = jpeg->performance_;
        scale_ = jpeg->scale_;
        bitmap_.reset();
        if (jpeg->bitmap_) {
            bitmap_.reset(New<TBitmap>());
            bitmap_->Assign(jpeg->bitmap_.get());
        }
        Changed(this);
    } else if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
        // Encoded when the bytes are first needed, with the settings of then.
        TOwned<TBitmap> copy(New<TBitmap>());
        copy->Assign(bitmap);
        copy->SetPixelFormat(pf24bit);
        data_.clear();
        storedWidth_ = copy->GetWidth();
        storedHeight_ = copy->GetHeight();
        bitmap_ = std::move(copy);
        Changed(this);
    } else {
        TGraphic::Assign(Source);
    }
}

void TJPEGImage::AssignTo(TPersistent* Dest)
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
        DIBNeeded();
        bitmap->Assign(bitmap_.get());
    } else {
        TGraphic::AssignTo(Dest);
    }
}

// ---------------------------------------------------------------------------
void Jpeg_Initialize()
{
    for (const wchar_t* ext : {L"jpeg", L"jpg", L"jpe", L"jfif"})
        TPicture::RegisterFileFormat(ext, L"JPEG Image File", GraphicClass<TJPEGImage>());
}

void Jpeg_Finalize() { TPicture::UnregisterGraphicClass(GraphicClass<TJPEGImage>()); }
