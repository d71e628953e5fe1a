// The fxb bank header that a VST3 build replacing its VST2 version reads and
// writes around the state chunk: big-endian 32-bit fields, 128 reserved
// bytes, then either the parameter values or the chunk size and its bytes.
// The layout is the documented fxb file format; JUCE's wrapper includes this
// inside its own namespace.
#pragma once

#include <cstdint>

struct fxBank
{
    int32_t chunkMagic;  // "CcnK"
    int32_t byteSize;    // size of this bank, not counting chunkMagic and byteSize
    int32_t fxMagic;     // "FxBk" for parameters, "FBCh" for a chunk
    int32_t version;
    int32_t fxID;        // the plug-in's unique ID
    int32_t fxVersion;
    int32_t numPrograms;
    char future[128];

    union
    {
        float params[1];

        struct
        {
            int32_t size;
            char chunk[1];
        } data;
    } content;
};

static_assert (sizeof (fxBank) == 160 + 4, "fxb bank header layout");
