// A mail as the desktop saves it (.eml, a MIME message with base64 parts),
// read back by the tests.
#pragma once
#include "base64_test_util.h"

#include <string>

// The base64 body of the part whose headers hold `marker` (from the blank
// line after it up to the next boundary), decoded; "<marker fehlt>" when
// the mail has no such part.
inline std::string mime_part(const std::string& eml, const std::string& marker) {
    const size_t at = eml.find(marker);
    const size_t body = at == std::string::npos ? at : eml.find("\r\n\r\n", at);
    if (body == std::string::npos) return "<" + marker + " fehlt>";
    const size_t end = eml.find("\r\n--", body + 4);
    return base64_decoded(eml.substr(body + 4, end == std::string::npos ? end : end - body - 4));
}
