// Every damage of a file at every byte place, numbered so that a run can
// take all of them, a seeded sample or one part of many: at each byte the
// values 0, 0xFF, one more, one less and the high bit flipped; at each
// field place (every Align bytes) the 4-byte and 2-byte sizes that mislead
// a reader (huge, negative); and the file cut to every length from 1 byte.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace bytesweep {

struct TDamage {
    std::string Bytes;
    std::string What;
};

class TByteSweep {
public:
    TByteSweep(std::string Bytes, std::size_t Align) : FBytes(std::move(Bytes)), FAlign(Align ? Align : 1) {}

    std::size_t Count() const { return ByteCount() + WideCount() + FBytes.size(); }

    TDamage operator[](std::size_t Index) const
    {
        TDamage d{FBytes, {}};
        char what[96];
        if (Index < ByteCount()) {
            const std::size_t at = Index / ByteValues;
            const auto old = static_cast<uint8_t>(FBytes[at]);
            const uint8_t values[ByteValues] = {0, 0xFF, uint8_t(old + 1), uint8_t(old - 1), uint8_t(old ^ 0x80)};
            d.Bytes[at] = static_cast<char>(values[Index % ByteValues]);
            std::snprintf(what, sizeof what, "byte %zu: %02X -> %02X", at, old, values[Index % ByteValues]);
        } else if (Index -= ByteCount(); Index < WideCount()) {
            const std::size_t at = Index / WideValues * FAlign;
            const std::size_t value = Index % WideValues;
            const bool quad = value < QuadValues;
            const uint32_t v = quad ? Quads[value] : Words[value - QuadValues];
            const int bytes = quad ? 4 : 2;
            for (int i = 0; i < bytes && at + i < FBytes.size(); ++i)
                d.Bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
            std::snprintf(what, sizeof what, "%d bytes at %zu: %08X", bytes, at, v);
        } else {
            Index -= WideCount();
            d.Bytes.resize(Index);
            std::snprintf(what, sizeof what, "cut to %zu bytes of %zu", Index, FBytes.size());
        }
        d.What = what;
        return d;
    }

private:
    static constexpr std::size_t ByteValues = 5;
    static constexpr uint32_t Quads[] = {0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 0xFFFFFF00, 0x40000000, 0x00010000,
                                         0x01000000};
    static constexpr uint32_t Words[] = {0xFFFF, 0x7FFF, 0x8000, 0xFF00};
    static constexpr std::size_t QuadValues = sizeof Quads / sizeof Quads[0];
    static constexpr std::size_t WideValues = QuadValues + sizeof Words / sizeof Words[0];

    std::size_t ByteCount() const { return FBytes.size() * ByteValues; }
    std::size_t WideCount() const { return (FBytes.size() + FAlign - 1) / FAlign * WideValues; }

    std::string FBytes;
    std::size_t FAlign;
};

} // namespace bytesweep
