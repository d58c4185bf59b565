#pragma once
// Ed25519 check of a downloaded installer before it is started: Linux has no platform
// code-signing check, so the manifest signs each installer and the build carries the key.

#include <string>

#include "util/result.h"

namespace pellory {

// `publicKey`: Base64 of the raw 32-byte key or of its DER (the body of a PEM file).
// `signature`: Base64 of the 64-byte signature. Fails when either is missing or the check fails.
Status VerifyInstallerSignature(const std::string& filePath, const std::string& publicKey,
                                const std::string& signature);

}  // namespace pellory
