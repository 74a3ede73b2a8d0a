// Metafiles checked before the platform plays them. The platform's
// metafile code trusts every size and offset a record states, so bytes from
// outside are walked record by record first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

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
//
// What records state is held too: the header's frame and reference sizes
// positive, and every coordinate a drawing record places, every pen width
// and font size it draws with, within the picture's extent and a margin of
// half its larger side, as the records' mapping (map modes, extents,
// origins, transforms, saved states) places them. The comments of the
// platform's extended form are played only when every record in them is of
// a kind whose fixed part and statements are checked; otherwise a file
// that carries its picture in its own records too is played without them,
// and one that has only the extended form is not intact.
bool MetafileIntact(const void* Data, std::size_t Size);

// The bytes the platform is to play of a metafile: the file itself, or the
// file without its extended comments (see MetafileIntact); empty when it
// is not intact.
std::vector<unsigned char> PlayableMetafile(const void* Data, std::size_t Size);

// Holds a metafile's size as the platform reads it, as every picture's size
// is held: EInvalidGraphic when it is not positive, EPictureTooLarge when it
// is over the pixel limit in force.
void CheckMetafileSize(int64_t Width, int64_t Height);
