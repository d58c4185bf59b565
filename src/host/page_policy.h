#pragma once
// The response headers that keep the page to itself: no framing by other pages, no referrer, and
// a Content-Security-Policy that runs only the server's own scripts and the page's inline
// start-up scripts (allowed by their SHA-256, computed from the very bytes served).

#include <string>
#include <string_view>
#include <vector>

namespace pellory {

// The inline <script> elements of `html` (those without src) as CSP sources: "'sha256-…'".
std::vector<std::string> InlineScriptHashes(std::string_view html);

// The policy for the UI served at `origin` (http://127.0.0.1:PORT).
std::string ContentSecurityPolicy(std::string_view origin,
                                  const std::vector<std::string>& script_hashes);

}  // namespace pellory
