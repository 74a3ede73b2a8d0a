// Metafiles as the platform records them (shapes, text, copied bitmaps,
// pattern brushes, styled pens, regions) and as damaged files state them.
#pragma once
#include "GdiHandles.h"
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace metafileforms {

inline void Put(std::string& s, uint32_t v, int bytes = 4)
{
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline uint32_t At32(const std::string& s, std::size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(s[at + i]);
    return v;
}

inline void Set32(std::string& s, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 4 x 4 24-bit bitmap of red, its header and rows.
struct TRedDib {
    BITMAPINFO Info{};
    uint8_t Rows[4 * 12]{};
    TRedDib()
    {
        Info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        for (int i = 0; i < 16; ++i)
            Rows[3 * i + 2] = 0xFF;
    }
    std::string Packed() const
    {
        return std::string(reinterpret_cast<const char*>(&Info.bmiHeader), sizeof Info.bmiHeader) +
               std::string(reinterpret_cast<const char*>(Rows), sizeof Rows);
    }
};

// What a recording draws: each kind of record whose contents state counts,
// bitmaps or objects, by what it makes.
enum class TDrawn { Shapes, Text, Bitmaps, Brushes, Pens, Regions };
constexpr TDrawn AllDrawn[] = {TDrawn::Shapes,  TDrawn::Text, TDrawn::Bitmaps,
                               TDrawn::Brushes, TDrawn::Pens, TDrawn::Regions};

inline const char* NameOf(TDrawn What)
{
    constexpr const char* names[] = {"shapes", "text", "bitmaps", "brushes", "pens", "regions"};
    return names[static_cast<int>(What)];
}

// Draws one kind on a recording DC. Enhanced adds what only enhanced
// metafiles record.
inline void Draw(HDC dc, TDrawn What, bool Enhanced)
{
    const TRedDib dib;
    const TBrushHandle red(CreateSolidBrush(RGB(255, 0, 0)));
    switch (What) {
    case TDrawn::Shapes: {
        const TSelectObject brush(dc, red.Get());
        Rectangle(dc, 2, 2, 40, 30);
        Ellipse(dc, 4, 4, 20, 20);
        const POINT points[] = {{1, 1}, {30, 5}, {20, 25}, {5, 20}, {40, 40}, {50, 45}, {45, 60}};
        Polyline(dc, points, 4);
        Polygon(dc, points, 4);
        const INT counts[] = {3, 4};
        PolyPolygon(dc, points, counts, 2);
        if (Enhanced)
            PolyBezier(dc, points, 4);
        break;
    }
    case TDrawn::Text: {
        TextOutW(dc, 5, 5, L"Abc", 3);
        const RECT box{0, 16, 60, 40};
        const INT spacing[] = {7, 7, 7};
        ExtTextOutW(dc, 5, 20, ETO_OPAQUE | ETO_CLIPPED, &box, L"xyz", 3, spacing);
        const TFontHandle font(CreateFontW(14, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                                           L"Tahoma"));
        const TSelectObject selected(dc, font.Get());
        TextOutW(dc, 5, 40, L"Tahoma", 6);
        break;
    }
    case TDrawn::Bitmaps: {
        StretchDIBits(dc, 50, 2, 20, 20, 0, 0, 4, 4, dib.Rows, &dib.Info, DIB_RGB_COLORS, SRCCOPY);
        SetDIBitsToDevice(dc, 50, 30, 4, 4, 0, 0, 0, 4, dib.Rows, &dib.Info, DIB_RGB_COLORS);
        const TMemoryDC memory;
        void* pixels = nullptr;
        const TBitmapHandle bitmap(CreateDIBSection(memory.Get(), &dib.Info, DIB_RGB_COLORS, &pixels, nullptr, 0));
        const TSelectObject source(memory.Get(), bitmap.Get());
        BitBlt(dc, 80, 2, 4, 4, memory.Get(), 0, 0, SRCCOPY);
        StretchBlt(dc, 80, 20, 16, 16, memory.Get(), 0, 0, 4, 4, SRCCOPY);
        PatBlt(dc, 100, 2, 8, 8, PATCOPY);
        if (Enhanced) {
            const POINT corners[] = {{110, 10}, {130, 12}, {108, 30}};
            PlgBlt(dc, corners, memory.Get(), 0, 0, 4, 4, nullptr, 0, 0);
            TransparentBlt(dc, 110, 40, 8, 8, memory.Get(), 0, 0, 4, 4, RGB(0, 0, 0));
            const BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
            AlphaBlend(dc, 120, 40, 8, 8, memory.Get(), 0, 0, 4, 4, half);
        }
        break;
    }
    case TDrawn::Brushes: {
        const std::string packed = dib.Packed();
        const TBrushHandle pattern(CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS));
        const TSelectObject brush(dc, pattern.Get());
        Rectangle(dc, 60, 60, 90, 90);
        const TBrushHandle hatch(CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0)));
        const TSelectObject hatched(dc, hatch.Get());
        Ellipse(dc, 60, 90, 90, 120);
        break;
    }
    case TDrawn::Pens: {
        const TPenHandle dashed(CreatePen(PS_DASH, 1, RGB(0, 0, 255)));
        {
            const TSelectObject pen(dc, dashed.Get());
            MoveToEx(dc, 0, 60, nullptr);
            LineTo(dc, 50, 80);
        }
        if (Enhanced) {
            const LOGBRUSH solid{BS_SOLID, RGB(0, 0, 255), 0};
            const DWORD dashes[] = {4, 2, 1, 2};
            const TPenHandle styled(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &solid, 4, dashes));
            const TSelectObject pen(dc, styled.Get());
            MoveToEx(dc, 0, 70, nullptr);
            LineTo(dc, 50, 90);
            TRIVERTEX vertices[] = {{0, 90, 0xFF00, 0, 0, 0}, {40, 110, 0, 0, 0xFF00, 0}};
            GRADIENT_RECT rect{0, 1};
            GradientFill(dc, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_H);
        }
        break;
    }
    case TDrawn::Regions: {
        const TRegionHandle region(CreateRectRgn(5, 95, 30, 120));
        const TRegionHandle other(CreateEllipticRgn(10, 100, 40, 125));
        CombineRgn(region.Get(), region.Get(), other.Get(), RGN_OR);
        FillRgn(dc, region.Get(), red.Get());
        FrameRgn(dc, region.Get(), red.Get(), 1, 1);
        InvertRgn(dc, region.Get());
        PaintRgn(dc, region.Get());
        SelectClipRgn(dc, region.Get());
        Rectangle(dc, 0, 0, 200, 200);
        SelectClipRgn(dc, nullptr);
        break;
    }
    }
}

// Every kind, in the order of AllDrawn.
inline void DrawEverything(HDC dc, bool Enhanced)
{
    for (const TDrawn what : AllDrawn)
        Draw(dc, what, Enhanced);
}

// The bytes of an enhanced metafile of 200 x 130 units recorded from Drawing.
template <class TDrawing>
std::string RecordedEmfOf(TDrawing Drawing)
{
    const RECT frame{0, 0, 5292, 3440}; // 0.01 mm
    TEnhMetaRecording recording(CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr));
    Drawing(recording.Get(), true);
    const TEnhMetaFileHandle metafile(CloseEnhMetaFile(recording.Release()));
    std::string bytes(GetEnhMetaFileBits(metafile.Get(), 0, nullptr), '\0');
    GetEnhMetaFileBits(metafile.Get(), static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
    return bytes;
}

inline std::string RecordedEmf() { return RecordedEmfOf(DrawEverything); }

inline std::string RecordedEmf(TDrawn What)
{
    return RecordedEmfOf([What](HDC dc, bool Enhanced) { Draw(dc, What, Enhanced); });
}

// The bytes of a Windows metafile recorded from Drawing, behind a placeable
// header when asked.
template <class TDrawing>
std::string RecordedWmfOf(TDrawing Drawing, bool Placeable)
{
    TMetaRecording recording(CreateMetaFileW(nullptr));
    SetWindowExtEx(recording.Get(), 200, 130, nullptr);
    Drawing(recording.Get(), false);
    const TMetaFileHandle metafile(CloseMetaFile(recording.Release()));
    std::string bytes(GetMetaFileBitsEx(metafile.Get(), 0, nullptr), '\0');
    GetMetaFileBitsEx(metafile.Get(), static_cast<UINT>(bytes.size()), bytes.data());
    if (!Placeable)
        return bytes;
    std::string header;
    Put(header, 0x9AC6CDD7);
    Put(header, 0, 2);
    for (const uint32_t bound : {0u, 0u, 200u, 130u})
        Put(header, bound, 2);
    Put(header, 96, 2);
    Put(header, 0);
    uint32_t sum = 0;
    for (std::size_t i = 0; i < header.size(); i += 2)
        sum ^= static_cast<uint8_t>(header[i]) | static_cast<uint8_t>(header[i + 1]) << 8;
    Put(header, sum, 2);
    return header + bytes;
}

inline std::string RecordedWmf(bool Placeable) { return RecordedWmfOf(DrawEverything, Placeable); }

inline std::string RecordedWmf(TDrawn What, bool Placeable)
{
    return RecordedWmfOf([What](HDC dc, bool Enhanced) { Draw(dc, What, Enhanced); }, Placeable);
}

// An enhanced metafile header of HeaderBytes + Records, stating Bytes and
// Count (the real ones when 0).
inline std::string EmfOf(const std::string& Records, uint32_t Count, uint32_t Bytes = 0)
{
    std::string s;
    Put(s, 1);
    Put(s, 88);
    for (const uint32_t v : {0u, 0u, 95u, 94u, 0u, 0u, 2514u, 2487u}) // bounds, frame (0.01 mm)
        Put(s, v);
    s += " EMF";
    Put(s, 0x10000);
    Put(s, Bytes ? Bytes : static_cast<uint32_t>(88 + Records.size()));
    Put(s, Count);
    Put(s, 1, 2); // handles
    Put(s, 0, 2);
    Put(s, 0); // description
    Put(s, 0);
    Put(s, 0); // palette entries
    for (const uint32_t v : {1024u, 768u, 320u, 240u}) // device pixels, millimetres
        Put(s, v);
    return s + Records;
}

// An enhanced metafile of a 108-byte header (its millimetres also in
// micrometres), framed 0..FrameRight x 0..FrameBottom hundredths of a
// millimetre on a reference device of 1024 x 768 pixels and MmX x MmY
// millimetres (169 x 110 pixels as framed by default), of Records and the
// end record: Count records with the header. Handles: its object table.
inline std::string EmfFramed(const std::string& Records, uint32_t Count, int32_t FrameRight = 5292,
                             int32_t FrameBottom = 3440, int32_t MmX = 320, int32_t MmY = 240, uint32_t Handles = 1);

inline std::string EmfRecord(uint32_t Type, const std::string& Body, uint32_t StatedSize = 0)
{
    std::string s;
    Put(s, Type);
    Put(s, StatedSize ? StatedSize : static_cast<uint32_t>(8 + Body.size()));
    return s + Body;
}

inline std::string EmfEnd()
{
    std::string body;
    Put(body, 0);
    Put(body, 16);
    Put(body, 20);
    return EmfRecord(14, body);
}

inline std::string EmfFramed(const std::string& Records, uint32_t Count, int32_t FrameRight, int32_t FrameBottom,
                             int32_t MmX, int32_t MmY, uint32_t Handles)
{
    const std::string end = EmfEnd();
    std::string s;
    Put(s, 1);
    Put(s, 108);
    for (const int32_t v : {0, 0, 168, 109, 0, 0, FrameRight, FrameBottom}) // bounds, frame
        Put(s, static_cast<uint32_t>(v));
    s += " EMF";
    Put(s, 0x10000);
    Put(s, static_cast<uint32_t>(108 + Records.size() + end.size()));
    Put(s, Count);
    Put(s, Handles, 2);
    Put(s, 0, 2);
    for (const int32_t v : {0, 0, 0, 1024, 768, MmX, MmY, 0, 0, 0, MmX * 1000, MmY * 1000})
        Put(s, static_cast<uint32_t>(v));
    return s + Records + end;
}

// A record's body of 32-bit values.
inline std::string Values(std::initializer_list<int32_t> Items)
{
    std::string s;
    for (const int32_t v : Items)
        Put(s, static_cast<uint32_t>(v));
    return s;
}

// 128 bytes: a copy record (SETDIBITSTODEVICE, whose fixed part is 76
// bytes) stating 20, and the end record.
inline std::string ShortCopyRecordEmf()
{
    return EmfOf(EmfRecord(80, std::string(12, '\0')) + EmfEnd(), 3);
}

// A record of the platform's extended form: type, flags, size (header
// included) and data size, as stated (the real ones when 0).
inline std::string EmfPlusRecord(uint32_t Type, uint32_t Flags, const std::string& Data, uint32_t StatedSize = 0,
                                 uint32_t StatedDataSize = 0)
{
    std::string s;
    Put(s, Type, 2);
    Put(s, Flags, 2);
    Put(s, StatedSize ? StatedSize : static_cast<uint32_t>(12 + Data.size()));
    Put(s, StatedDataSize ? StatedDataSize : static_cast<uint32_t>(Data.size()));
    return s + Data;
}

// A comment record carrying extended records.
inline std::string EmfPlusComment(const std::string& Records)
{
    std::string body;
    Put(body, static_cast<uint32_t>(4 + Records.size()));
    body += "EMF+";
    return EmfRecord(70, body + Records);
}

// The extended form's header record (version, display, 96 dpi) and its
// end. Flags 1: the file carries its picture in its own records too.
inline std::string EmfPlusHeader(uint32_t Flags = 0)
{
    std::string data;
    for (const uint32_t v : {0xDBC01002u, 1u, 96u, 96u})
        Put(data, v);
    return EmfPlusRecord(0x4001, Flags, data);
}

inline std::string EmfPlusEnd() { return EmfPlusRecord(0x4002, 0, ""); }

// A rectangle of 0-40 x 0-30 filled in solid red, in the extended form.
inline std::string EmfPlusRedRectangle()
{
    std::string data;
    Put(data, 0xFFFF0000); // the colour, as the flags say
    Put(data, 1);
    for (const float v : {0.0f, 0.0f, 40.0f, 30.0f}) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        Put(data, bits);
    }
    return EmfPlusRecord(0x400A, 0x8000, data);
}

// An enhanced metafile in the extended form alone: its header comment, a
// comment of Records, and the end comment before the end record.
inline std::string EmfPlusFile(const std::string& Records)
{
    return EmfOf(EmfPlusComment(EmfPlusHeader()) + EmfPlusComment(Records) + EmfPlusComment(EmfPlusEnd()) + EmfEnd(),
                 5);
}

struct TPlace {
    std::size_t At;
    uint32_t Type; // an enhanced record's type, a Windows record's function
    uint32_t Size; // in bytes
};

// The records of an enhanced metafile, header included.
inline std::vector<TPlace> EmfRecords(const std::string& Bytes)
{
    std::vector<TPlace> places;
    for (std::size_t at = 0; at + 8 <= Bytes.size() && At32(Bytes, at + 4) >= 8;) {
        places.push_back({at, At32(Bytes, at), At32(Bytes, at + 4)});
        at += At32(Bytes, at + 4);
    }
    return places;
}

// The records of a Windows metafile after its header (Base: 22 when placeable).
inline std::vector<TPlace> WmfRecords(const std::string& Bytes, std::size_t Base)
{
    std::vector<TPlace> places;
    for (std::size_t at = Base + 18; at + 6 <= Bytes.size() && At32(Bytes, at) >= 3;) {
        const uint32_t function = static_cast<uint8_t>(Bytes[at + 4]) | static_cast<uint8_t>(Bytes[at + 5]) << 8;
        places.push_back({at, function, 2 * At32(Bytes, at)});
        at += 2 * At32(Bytes, at);
    }
    return places;
}

// ---------------------------------------------------------------------------
// Files the review built, byte for byte as it describes them.

// A comment of one extended record of Type and no data (156 bytes for
// Save), after the extended header (of HeaderFlags) when asked.
inline std::string ShortExtendedRecordEmf(uint32_t Type, bool AfterHeader = false, uint32_t HeaderFlags = 0)
{
    const std::string header = AfterHeader ? EmfPlusHeader(HeaderFlags) : std::string();
    return EmfFramed(EmfPlusComment(header + EmfPlusRecord(Type, 0, "")), 3);
}

// One ellipse from -30,000,000 to 30,000,000 (152 bytes).
inline std::string HugeEllipseEmf()
{
    return EmfFramed(EmfRecord(42, Values({-30000000, -30000000, 30000000, 30000000})), 3);
}

// One EMR_ARCTO of box (0, 22784, 46341, 872436480) (168 bytes).
inline std::string HugeArcToEmf()
{
    return EmfFramed(EmfRecord(55, Values({0, 22784, 46341, 872436480, 0, 0, 46341, 22784})), 3);
}

// A letter in a Tahoma font of Height units (328 bytes).
inline std::string FontEmf(int32_t Height)
{
    std::string font = Values({1, Height, 0, 0, 0, 400}) + std::string(8, '\0');
    std::string face(64, '\0');
    const char name[] = "Tahoma";
    for (std::size_t i = 0; i + 1 < sizeof name; ++i)
        face[2 * i] = name[i];
    font += face;
    const std::string text = Values({0, 0, 168, 109, 1, 0, 0, 10, 10, 1, 76, 0, 0, 0, -1, -1, 80}) + "A" +
                             std::string(3, '\0') + Values({10});
    return EmfFramed(EmfRecord(82, font) + EmfRecord(37, Values({1})) + EmfRecord(84, text), 5, 5292, 3440, 320, 240, 2);
}

// A polyline of one point (32 bytes), framed FrameRight x FrameBottom on a
// device of MmX x MmY millimetres (160 bytes).
inline std::string OnePointEmf(int32_t FrameRight, int32_t FrameBottom, int32_t MmX = 320, int32_t MmY = 240)
{
    return EmfFramed(EmfRecord(87, Values({0, 0, 0, 0, 1, 0})), 3, FrameRight, FrameBottom, MmX, MmY);
}

// A Windows metafile record of Function and its parameters.
inline std::string WmfRecord(uint32_t Function, std::initializer_list<int32_t> Parms)
{
    std::string s;
    Put(s, static_cast<uint32_t>(3 + Parms.size()));
    Put(s, Function, 2);
    for (const int32_t p : Parms)
        Put(s, static_cast<uint32_t>(p), 2);
    return s;
}

// A placeable Windows metafile bounded 0..Right x 0..Bottom, Inch units an
// inch, of Records (the end record added).
inline std::string PlaceableWmf(int32_t Right, int32_t Bottom, uint32_t Inch, const std::string& Records)
{
    std::string header;
    Put(header, 0x9AC6CDD7);
    Put(header, 0, 2);
    for (const int32_t bound : {0, 0, Right, Bottom})
        Put(header, static_cast<uint32_t>(bound), 2);
    Put(header, Inch, 2);
    Put(header, 0);
    uint32_t sum = 0;
    for (std::size_t i = 0; i < header.size(); i += 2)
        sum ^= static_cast<uint8_t>(header[i]) | static_cast<uint8_t>(header[i + 1]) << 8;
    Put(header, sum, 2);
    const std::string records = Records + WmfRecord(0, {});
    uint32_t largest = 3;
    for (std::size_t at = 0; at < records.size(); at += 2 * At32(records, at))
        largest = std::max(largest, At32(records, at));
    std::string wmf;
    for (const uint32_t v : {1u, 9u, 0x300u})
        Put(wmf, v, 2);
    Put(wmf, static_cast<uint32_t>(9 + records.size() / 2));
    Put(wmf, 0, 2);
    Put(wmf, largest);
    Put(wmf, 0, 2);
    return header + wmf + records;
}

// 66 bytes: bounds of 32,767, one unit an inch, its window the same.
inline std::string WideWmf()
{
    return PlaceableWmf(32767, 32767, 1, WmfRecord(0x020B, {0, 0}) + WmfRecord(0x020C, {32767, 32767}));
}

} // namespace metafileforms
