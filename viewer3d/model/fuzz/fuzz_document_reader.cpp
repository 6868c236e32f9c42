// libFuzzer entry: any bytes as a document text. A successful read, written
// and read again, must give the same text; every object must be given back.
#include "draw3d/document.h"
#include "draw3d/json.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int live = QVEDraw3dBaseObject::liveObjects();
    {
        QVEDraw3dDocument first;
        if (first.fromJson(reinterpret_cast<const char *>(data), size)) {
            std::string a, b;
            const QVEDraw3dJsonWriteOptions options;
            if (!first.toJson(a, options))
                std::abort();
            QVEDraw3dDocument second;
            if (!second.fromJson(a.data(), a.size()) || !second.toJson(b, options) || a != b)
                std::abort();
        }
    }
    if (QVEDraw3dBaseObject::liveObjects() != live)
        std::abort();
    return 0;
}
