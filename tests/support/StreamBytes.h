// Memory streams made from bytes and bytes read back from them, for the
// tests and the read fuzzer.
#pragma once
#include "Classes.h"
#include <string>
#include <vector>

namespace testing_support {

// A memory stream holding Bytes (a std::string or a std::vector<Byte>),
// positioned at its start.
template <class TBytes>
TOwned<TMemoryStream> StreamOf(const TBytes& Bytes)
{
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    if (!Bytes.empty())
        stream->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    stream->SetPosition(0);
    return stream;
}

// A memory stream's bytes, whole: text by default, BytesOf<std::vector<Byte>>
// for numbers.
template <class TBytes = std::string>
TBytes BytesOf(TMemoryStream* Stream)
{
    const auto* bytes = static_cast<const typename TBytes::value_type*>(Stream->Memory());
    return TBytes(bytes, bytes + Stream->GetSize());
}

} // namespace testing_support
