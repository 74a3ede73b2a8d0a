// Metafiles checked before the platform plays them. The platform's
// metafile code trusts every size and offset a record states, so bytes from
// outside are walked record by record first.
#pragma once
#include <cstddef>

// Whether Data begins as a metafile: enhanced, placeable or plain Windows.
bool IsMetafileData(const void* Data, std::size_t Size);

// Whether a metafile's records are whole. An enhanced metafile: a header
// whose file size and record count agree with its records, each record at
// least as long as its type's fixed part and within the file, the counts it
// states (points, characters, palette entries, region rectangles) within
// the record, each bitmap of a copy, brush or pen record (its header,
// colours and rows) within its record, and each object slot a record names
// within the table the header sizes; it ends with its end record. A Windows
// metafile (behind a placeable header or not) likewise: a header whose size
// holds its records, each record at least as long as its function's fixed
// part, no longer than the header's largest record and within the file, the
// counts and bitmaps it states within it, each object slot within the
// header's object count, and the end record last, where the header's size
// ends. False for anything else.
bool MetafileIntact(const void* Data, std::size_t Size);
