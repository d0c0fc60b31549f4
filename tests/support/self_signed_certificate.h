#pragma once

#include <string>

// Writes a fresh self-signed certificate for 127.0.0.1 and its private key as PEM files, as a stranger's
// server, or a loopback service of the tests, would present. False when either cannot be written.
bool write_self_signed_certificate(const std::string& cert_path, const std::string& key_path);
