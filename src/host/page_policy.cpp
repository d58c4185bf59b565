/*
 * Builds the Content-Security-Policy text for a page. InlineScriptHashes finds script elements by
 * text search, not by parsing HTML, and hashes the bytes inside those without src.
 * ContentSecurityPolicy joins these hashes to 'self' in script-src and adds the WebSocket form of
 * the origin to connect-src.
 */
#include "host/page_policy.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>

#include <fmt/format.h>

#include "util/crypto.h"

namespace pellory {
namespace {

// Position of `needle` in `text` from `from` on, ignoring ASCII case.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  // Clamping from to the text's size keeps the start iterator valid; a start past the end finds
  // nothing.
  auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())),
                        text.end(), needle.begin(), needle.end(),
                        [&](char a, char b) { return lower(a) == lower(b); });
  return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

// Gives an empty string when hashing fails; the caller then leaves that script out of the list.
std::string Sha256Base64(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
    return {};
  }
  return crypto::Base64Encode(std::string_view(reinterpret_cast<const char*>(digest.data()), size));
}

}  // namespace

std::vector<std::string> InlineScriptHashes(std::string_view html) {
  std::vector<std::string> hashes;
  std::size_t at = 0;
  while ((at = FindNoCase(html, "<script", at)) != std::string_view::npos) {
    std::size_t tag_end = html.find('>', at);
    if (tag_end == std::string_view::npos) break;
    std::string_view tag = html.substr(at, tag_end - at);
    std::size_t close = FindNoCase(html, "</script", tag_end + 1);
    if (close == std::string_view::npos) break;
    if (FindNoCase(tag, " src=", 0) == std::string_view::npos) {
      // With tag_end 7 and close 10, substr(8, 2) takes just the two bytes between the tags.
      // Whitespace counts: one changed newline gives another hash.
      std::string digest = Sha256Base64(html.substr(tag_end + 1, close - tag_end - 1));
      if (!digest.empty()) hashes.push_back(fmt::format("'sha256-{}'", digest));
    }
    at = close + 1;
  }
  return hashes;
}

// origin must contain a colon, or substr throws. The scheme before it is replaced by ws and the
// rest, port included, is kept.
std::string ContentSecurityPolicy(std::string_view origin,
                                  const std::vector<std::string>& script_hashes) {
  std::string scripts = "'self'";
  for (const auto& hash : script_hashes) scripts += " " + hash;
  // The socket's origin is named as well: not every engine counts ws: under 'self'.
  std::string socket_origin = "ws" + std::string(origin.substr(origin.find(':')));
  return fmt::format(
      "default-src 'self'; script-src {}; style-src 'self' 'unsafe-inline'; "
      "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' {}; "
      "worker-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
      "frame-ancestors 'none'",
      scripts, socket_origin);
}

}  // namespace pellory
